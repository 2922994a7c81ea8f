// The hover readout for one pointer position over 201 series of 2,500 daily
// bars: one binary search per series and one sort (goal: under 0.5 ms).
#include "ui/chart/ChartHover.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

using namespace kv;

namespace {

constexpr qint64 day = 24 * 3600 * 1000LL;
constexpr qint64 start = 1420070400000LL; // 1 January 2015

struct Fixture {
    QList<ChartSeries> series;
    ChartHover::Colors colors;
    kv::ChartHover::Caps caps;
    QSet<QString> pinned;

    Fixture()
    {
        QRandomGenerator random(7);
        for (int s = 0; s < 201; ++s) {
            ChartSeries line{QStringLiteral("T%1").arg(s), {}, s == 200};
            double value = 0;
            for (int i = 0; i < 2500; ++i) {
                value += (random.generateDouble() - 0.5) * 0.02;
                line.points.append({start + i * day, value, 100 * (1 + value)});
            }
            colors.insert(line.ticker, QColor::fromHsv(s % 360, 200, 200));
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
    const ChartMapper g{QRectF(40, 10, 1000, 560), std::make_shared<const TimeAxis>(dates, u"1D"), {-1, 1}, false};
    int step = 0;
    for (auto _ : state) {
        const qint64 date = start + qint64((step++ * 37) % 2500) * day;
        auto near = ChartHover::nearby(f.series, f.colors, g, QPointF(500, 290), date, QStringLiteral("T5"));
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(nearbyAtOnePosition)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
