/*
 * Answers chart-line lookups, hashes the comparison's row types and counts its tickers. indexAt
 * finds a line's point for a time by binary search over the date-ordered points, and point wraps
 * it. The hash functions fold every field through hashCombine, so an absent value and a present
 * one differ.
 */
#include "model/Comparison.h"

#include "model/Hashing.h"

namespace kv {

std::optional<ChartPoint> ChartSeries::point(double epochMs) const
{
    const qsizetype index = indexAt(epochMs);
    if (index < 0)
        return std::nullopt;
    return points[index];
}

qsizetype ChartSeries::indexAt(double epochMs) const
{
    if (points.isEmpty())
        return -1;
    qsizetype low = 0, high = points.size() - 1;
    while (low < high) {
        // Rounding the midpoint up keeps `low = mid` moving: with low 2 and high 3, mid is 3, not
        // 2, so the loop cannot stall.
        const qsizetype mid = (low + high + 1) / 2;
        if (epochMs < double(points[mid].date))
            high = mid - 1;
        else
            low = mid;
    }
    // The loop ends on the last point not later than epochMs, or on index 0 when every point is
    // later; this check tells those apart.
    if (epochMs < double(points[low].date))
        return -1;
    return low;
}

size_t qHash(const RankRow &row, size_t seed) noexcept
{
    seed = hashCombine(seed, row.ticker);
    seed = hashCombine(seed, row.name);
    for (const auto *metric : {&row.netReturn, &row.vsBenchmark, &row.cagr, &row.volatility, &row.sharpe,
                               &row.maxDrawdown, &row.price, &row.marketCap})
        seed = hashCombine(seed, *metric);
    seed = hashCombine(seed, row.startDate);
    for (auto it = row.presetReturns.cbegin(); it != row.presetReturns.cend(); ++it) {
        seed = hashCombine(seed, it.key());
        seed = hashCombine(seed, it.value());
    }
    return hashCombine(seed, row.incomplete);
}

size_t qHash(const Comparison::LateStarter &starter, size_t seed) noexcept
{
    return qHashMulti(seed, starter.ticker, starter.start);
}

qsizetype Comparison::tickerCount() const
{
    if (!benchmarkRow)
        return rows.size();
    // The benchmark counts once, whether or not it is also among the rows.
    const bool listed = std::any_of(rows.cbegin(), rows.cend(),
                                    [&](const RankRow &row) { return row.ticker == benchmarkRow->ticker; });
    return rows.size() + (listed ? 0 : 1);
}

} // namespace kv
