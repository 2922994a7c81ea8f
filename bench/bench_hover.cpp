// The hover readout for one pointer position over 201 series of 2,500 daily
// bars: one binary search per series and one sort (goal: under 0.5 ms).
#include "store/ComparisonBuilder.h"
#include "support/GappyReplies.h"
#include "ui/chart/ChartHover.h"
#include "ui/chart/ChartScene.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <array>

using namespace kv;

namespace {

// Milliseconds in one day; the fixture's points carry epoch-millisecond dates one day apart.
constexpr qint64 day = 24 * 3600 * 1000LL;
constexpr qint64 start = 1420070400000LL; // 1 January 2015

// Shared input for the two single-position benchmarks: 201 random walks of 2,500 daily points,
// with colours and caps keyed by ticker name and two pinned tickers.
struct Fixture {
    QList<ChartSeries> series;
    ChartHover::Colors colors;
    kv::ChartHover::Caps caps;
    QSet<QString> pinned;

    Fixture()
    {
        // The fixed seed makes every run hover over identical walks, so timings from different
        // runs can be compared.
        QRandomGenerator random(7);
        for (int s = 0; s < 201; ++s) {
            // The third field is true only for T200, the ticker that readout is also given as its
            // third argument.
            ChartSeries line{QStringLiteral("T%1").arg(s), {}, s == 200};
            double value = 0;
            for (int i = 0; i < 2500; ++i) {
                // Each step moves the value by at most ±0.01; for example, a draw of 0.75 adds
                // 0.005. The third field is 100 × (1 + value), so a value of 0.05 gives 105.
                value += (random.generateDouble() - 0.5) * 0.02;
                line.points.append({start + i * day, value, 100 * (1 + value)});
            }
            colors.insert(line.ticker, QColor::fromHsv(s % 360, 200, 200));
            // Caps grow with the index: T0 gets 1e9 and T200 gets 2.01e11.
            caps.insert(line.ticker, 1e9 * (s + 1));
            series.append(std::move(line));
        }
        pinned = {QStringLiteral("T3"), QStringLiteral("T77")};
    }
};

void readoutAtOnePosition(benchmark::State &state)
{
    static const Fixture f;
    int step = 0;
    for (auto _ : state) {
        // Steps of 37 days modulo 2500 spread the dates over the whole range: step 1 gives day 37,
        // and step 68 gives 2516 mod 2500 = day 16. Because 37 and 2500 share no factor, all 2,500
        // days come up before any date repeats.
        const qint64 date = start + qint64((step++ * 37) % 2500) * day;
        auto rows = ChartHover::readout(f.series, f.colors, QStringLiteral("T200"), f.pinned, f.caps, 560, date,
                                        QStringLiteral("T150"));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(readoutAtOnePosition)->Unit(benchmark::kMicrosecond);

void nearbyAtOnePosition(benchmark::State &state)
{
    static const Fixture f;
    std::vector<qint64> dates;
    for (int i = 0; i < 2500; ++i)
        dates.push_back(start + i * day);
    // The axis uses the fixture's own 2,500 dates. The pointer stays at (500, 290) while only the
    // date changes, so each iteration differs only in the bars it looks up.
    const ChartMapper g{QRectF(40, 10, 1000, 560), std::make_shared<const TimeAxis>(dates, u"1D"), {-1, 1}, false};
    int step = 0;
    for (auto _ : state) {
        const qint64 date = start + qint64((step++ * 37) % 2500) * day;
        auto near = ChartHover::nearby(f.series, f.colors, g, QPointF(500, 290), date, QStringLiteral("T5"));
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(nearbyAtOnePosition)->Unit(benchmark::kMicrosecond);

// One pointer move over the chart of a built 201-ticker, 10-year
// comparison, its tickers' bars all there (argument 0) or missing on days of
// each ticker's own (1): the date under the pointer, the readout there and
// the lines near the pointer.
void hoverOverBuiltComparison(benchmark::State &state)
{
    // Both charts are built once, outside any timing. The bool indexes the array, so slot 0 is the
    // complete reply and slot 1 is the reply with staggered gaps.
    static const std::array<std::shared_ptr<const ChartData>, 2> charts = [] {
        std::array<std::shared_ptr<const ChartData>, 2> out;
        QStringList listed;
        for (int k = 0; k < 200; ++k)
            listed << QStringLiteral("T%1").arg(k);
        for (const bool gaps : {false, true}) {
            PricesResponse reply = test::completeWalks(200, 2520, 3);
            if (gaps)
                test::staggerGaps(reply, 5);
            out[gaps] = ChartData::build(buildComparison(reply, listed, QStringLiteral("SPY"), {}));
        }
        return out;
    }();
    // Arg(0) and Arg(1) select the two array slots directly.
    const std::shared_ptr<const ChartData> &data = charts[size_t(state.range(0))];
    const ChartMapper g{QRectF(40, 10, 1000, 560), data->axis, {-1, 3}, false};
    int step = 0;
    for (auto _ : state) {
        // x steps across the plot's 1000-pixel width from its left edge at 40; for example, step 3
        // gives x = 151.
        const qreal x = 40 + (step++ * 37) % 1000;
        const std::optional<qint64> date = ChartHover::dateAt(g, x);
        auto rows = ChartHover::readout(data->comparison.series, {}, QStringLiteral("SPY"), {}, {}, 560, *date,
                                        QStringLiteral("T150"));
        auto near = ChartHover::nearby(data->comparison.series, {}, g, QPointF(x, 290), *date, QStringLiteral("T5"));
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(hoverOverBuiltComparison)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
