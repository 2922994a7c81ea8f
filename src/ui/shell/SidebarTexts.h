#pragma once

#include "model/ComparisonList.h"
#include "model/FeaturedCatalog.h"

#include <QString>
#include <QStringList>

// The texts the sidebar shows for a list or a curated collection.
namespace kv::sidebar {

// How many tickers a list compares: its own plus its benchmark when that is
// not one of them.
qsizetype comparedCount(const QStringList &tickers, const QString &benchmark);
// "1 ticker", "3 tickers".
QString tickerCountText(qsizetype count);
// A list row's second line: "Empty", or the count and the period ("3 tickers · 1Y").
QString listDetail(const ComparisonList &list);
// A curated row's second line; "SPY" is the benchmark of every collection.
QString collectionDetail(const FeaturedCatalog::Collection &collection);

} // namespace kv::sidebar
