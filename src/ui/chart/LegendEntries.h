#pragma once

#include "model/Comparison.h"
#include "model/ComparisonList.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// One chip of the ticker legend.
struct LegendEntry {
    QString ticker;
    std::optional<int> rank = {};     // 1-based among the list's tickers with a return
    std::optional<double> value = {}; // total return as a fraction; the benchmark's for its chip
    bool isBenchmark = false;

    // A benchmark chip never shares its id with an ordinary chip of the symbol.
    QString id() const { return isBenchmark ? QStringLiteral("benchmark:") + ticker : ticker; }
    bool operator==(const LegendEntry &) const = default;
};

namespace legend {

// The chips of a list: ranked tickers by return (highest first, ties in list
// order), then the tickers without a return, with the benchmark's chip where
// its return falls. Without a comparison: list order, the benchmark last.
// A return that is not a finite number counts as missing.
QList<LegendEntry> entries(const ComparisonList &list, const std::optional<Comparison> &comparison);

// How many tickers the legend stands for: the list's, plus the benchmark
// when the list does not hold it.
qsizetype tickerCount(const ComparisonList &list);

// Per entry, the position of its ticker in the list (first occurrence),
// which picks its series colour; none for a ticker outside the list.
QList<std::optional<qsizetype>> colorPositions(const QList<LegendEntry> &entries, const QStringList &tickers);

} // namespace legend
} // namespace kv
