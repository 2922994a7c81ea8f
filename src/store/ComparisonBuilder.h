#pragma once

#include "model/Comparison.h"
#include "model/MarketRecords.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kv {

// How many sampled points each series of a comparison of `distinctTickers`
// tickers may keep (one last point may come on top): 100000 shared out,
// at least 150 and at most 600 per series.
qsizetype comparisonPointBudget(qsizetype distinctTickers);

// Turns a prices reply into the comparison the views read: series of the
// compared tickers and the benchmark, sampled at the same dates to the
// point budget (at each, a series' last bar at or before it), which are the
// comparison's readout dates; rank
// rows of `tickers` by return, highest first, rows without a return last;
// the benchmark's row and return; tickers whose data start more than 30 days
// into the range. `names` (the ticker universe, possibly empty) gives
// display names and missing market caps.
//
// Never fails: gaps in the reply shrink the result. A pure function of its
// arguments (apart from the new id and the freshness of the last quote), so
// it may run on a worker thread.
Comparison buildComparison(const PricesResponse &reply, const QStringList &tickers, const QString &benchmark,
                           const QHash<QString, TickerInfo> &names);

// Gives rows still named by their ticker the universe's name and, where
// the reply had none, its market cap: for a comparison built before the
// universe arrived. Says whether anything changed.
bool fillNames(Comparison &comparison, const QHash<QString, TickerInfo> &names);

// The same on a worker thread, so that a 201-ticker reply never holds up the
// GUI thread. The arguments are taken by value: the task owns them.
QCoro::Task<Comparison> buildComparisonInBackground(PricesResponse reply, QStringList tickers, QString benchmark,
                                                    QHash<QString, TickerInfo> names);

} // namespace kv
