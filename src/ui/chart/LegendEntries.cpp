/*
 * Orders a list's tickers into legend entries and maps each entry to a colour position. Without a
 * comparison the order is the list's, with the benchmark last. With one, tickers with a finite
 * return are ranked from highest to lowest, the others follow in list order, and the benchmark's
 * chip, unless the list holds it, is placed before the first entry whose value is lower than its
 * own.
 */
#include "ui/chart/LegendEntries.h"

#include "model/StringMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::legend {

namespace {

std::optional<double> finite(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

} // namespace

QList<LegendEntry> entries(const ComparisonList &list, const std::optional<Comparison> &comparison)
{
    QList<LegendEntry> out;
    if (!comparison) {
        for (const QString &ticker : list.tickers)
            out.append(LegendEntry{.ticker = ticker});
        out.append(LegendEntry{.ticker = list.benchmark, .isBenchmark = true});
        return out;
    }

    // When a ticker has several rows, its first row's return is the one kept.
    StringMap<std::optional<double>> returns;
    returns.reserve(comparison->rows.size());
    for (const RankRow &row : comparison->rows)
        if (!returns.contains(row.ticker))
            returns.insert(row.ticker, row.netReturn);

    struct Ranked {
        QString ticker;
        double value;
    };
    QList<Ranked> ranked;
    QStringList unranked;
    for (const QString &ticker : list.tickers) {
        // NaN would break the sort's ordering: it counts as no return.
        if (const std::optional<double> value = finite(returns.value(ticker)))
            ranked.append({ticker, *value});
        else
            unranked.append(ticker);
    }
    // The stable sort keeps tied returns in list order, and ranks count from 1 in the sorted
    // order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) { return a.value > b.value; });
    for (qsizetype i = 0; i < ranked.size(); ++i)
        out.append(LegendEntry{.ticker = ranked[i].ticker, .rank = int(i + 1), .value = ranked[i].value});
    for (const QString &ticker : unranked)
        out.append(LegendEntry{.ticker = ticker});

    // A benchmark that is also in the list keeps its ordinary chip and gets no second one.
    if (list.tickers.contains(list.benchmark))
        return out;
    const LegendEntry chip{.ticker = list.benchmark, .value = comparison->benchmarkReturn, .isBenchmark = true};
    qsizetype at = out.size();
    // Entries with no value count as minus infinity. For values 0.2, 0.1, none and a benchmark at
    // 0.15, the chip goes in at index 1. A benchmark return that is not finite puts the chip last.
    if (const std::optional<double> value = finite(comparison->benchmarkReturn)) {
        const auto lower = std::find_if(out.cbegin(), out.cend(), [&](const LegendEntry &entry) {
            return entry.value.value_or(-std::numeric_limits<double>::infinity()) < *value;
        });
        at = lower - out.cbegin();
    }
    out.insert(at, chip);
    return out;
}

qsizetype tickerCount(const ComparisonList &list)
{
    return list.tickers.size() + (list.tickers.contains(list.benchmark) ? 0 : 1);
}

QList<std::optional<qsizetype>> colorPositions(const QList<LegendEntry> &entries, const QStringList &tickers)
{
    const StringMap<qsizetype> first = firstPlaces(tickers);
    QList<std::optional<qsizetype>> out;
    out.reserve(entries.size());
    for (const LegendEntry &entry : entries) {
        const qsizetype *found = first.find(entry.ticker);
        out.append(found ? std::optional(*found) : std::nullopt);
    }
    return out;
}

} // namespace kv::legend
