#pragma once

#include "model/MarketRecords.h"
#include "model/RelatedResponse.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv {

// What the related-tickers strip shows, apart from drawing it.
namespace RelatedStrip {

// How many related tickers one request asks for.
inline constexpr int requestLimit = 15;
// Gap between the items of the strip, across and between lines.
inline constexpr qreal spacing = 6;

// The reply's entries in reply order without the list's own tickers and
// benchmark and, once the universe is loaded, without tickers it does not
// hold. Symbols are compared exactly.
QList<RelatedTicker> shown(const std::optional<RelatedResponse> &response, const QStringList &tickers,
                           const QString &benchmark, const QHash<QString, TickerInfo> &universe);

// The strip's title before upper-casing: the reply's label, else "Related".
QString label(const std::optional<RelatedResponse> &response);

// The title of the pill that counts hidden entries: "+3 more".
QString moreTitle(qsizetype hidden);

// How many of the pills fit on one line after the title, followed by a pill
// counting the rest when some are left out: the most that fit `available`,
// or 0 when not even the title and the counting pill do.
qsizetype collapsedCount(qreal available, qreal titleWidth, const QList<qreal> &pillWidths,
                         const std::function<qreal(qsizetype hidden)> &morePillWidth);

} // namespace RelatedStrip
} // namespace kv
