#include "model/Comparison.h"
#include "model/MarketTime.h"
#include "model/TimeAxis.h"

#include <QDateTime>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

// Every allocation of the program is counted, so that the look-ups can show
// they allocate nothing.
static std::atomic<long long> g_allocations{0};

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kDates = 100000;

// 100,000 quarter-hour bars of regular sessions (about fifteen years of
// trading days): one overnight or weekend cut per day.
const std::vector<qint64> &intradayDates()
{
    static const std::vector<qint64> dates = [] {
        std::vector<qint64> out;
        out.reserve(kDates);
        QDate day(2010, 1, 4);
        while (out.size() < size_t(kDates)) {
            if (day.dayOfWeek() <= 5) {
                const qint64 open =
                    QDateTime(day, QTime(9, 30), kv::MarketTime::eastern()).toMSecsSinceEpoch();
                for (int i = 0; i < 26 && out.size() < size_t(kDates); ++i)
                    out.push_back(open + qint64(i) * 900000);
            }
            day = day.addDays(1);
        }
        return out;
    }();
    return dates;
}

const kv::TimeAxis &axis()
{
    static const kv::TimeAxis a(intradayDates(), u"15min");
    return a;
}

void BM_AxisBuildSorted(benchmark::State &state)
{
    for (auto _ : state) {
        kv::TimeAxis a(intradayDates(), u"15min");
        benchmark::DoNotOptimize(a.span());
    }
    state.SetItemsProcessed(state.iterations() * kDates);
    state.counters["cuts"] = double(axis().breakStarts().size());
}
BENCHMARK(BM_AxisBuildSorted)->Unit(benchmark::kMillisecond);

// A 201-ticker comparison as the chart gets it: 201 sampled series of about
// 500 points each (100,000 in all), most on the same dates, some starting late.
void BM_AxisBuildFromSeries(benchmark::State &state)
{
    const auto &dates = intradayDates();
    QList<kv::ChartSeries> series;
    for (int t = 0; t < 201; ++t) {
        kv::ChartSeries line;
        line.ticker = QString::number(t);
        const size_t first = t % 10 == 9 ? size_t(t) * 200 : 0; // every tenth starts late
        for (size_t i = first; i < dates.size() && line.points.size() < 498; i += 201)
            line.points.append(kv::ChartPoint{dates[i], 0.0, std::nullopt});
        series.append(line);
    }
    qint64 points = 0;
    for (const auto &line : series)
        points += line.points.size();
    for (auto _ : state) {
        kv::TimeAxis a(series, u"15min");
        benchmark::DoNotOptimize(a.span());
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.counters["points"] = double(points);
    state.counters["dates"] = double(kv::TimeAxis(series, u"15min").dates().size());
}
BENCHMARK(BM_AxisBuildFromSeries)->Unit(benchmark::kMillisecond);

// Runs `lookUp` over 4,096 values drawn evenly from [low, high] and fails
// the benchmark when any call allocates.
template <class LookUp>
void lookUps(benchmark::State &state, double low, double high, LookUp lookUp)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> pick(low, high);
    std::vector<double> probes(4096);
    for (double &x : probes)
        x = pick(random);
    size_t i = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookUp(probes[i]));
        i = (i + 1) & 4095;
    }
    const long long allocations = g_allocations.load() - before;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0)
        state.SkipWithError("a look-up allocated");
}

// Instants over the whole axis, inside and outside the cuts.
void BM_AxisPosition(benchmark::State &state)
{
    const kv::TimeAxis &a = axis();
    lookUps(state, double(a.dates().front()), double(a.dates().back()),
            [&](double ms) { return a.position(ms); });
}
BENCHMARK(BM_AxisPosition);

// Positions over the whole axis and a little beyond its ends.
void BM_AxisNearestDate(benchmark::State &state)
{
    const kv::TimeAxis &a = axis();
    lookUps(state, -1000, a.span() + 1000, [&](double x) { return a.nearestDate(x); });
}
BENCHMARK(BM_AxisNearestDate);

// Ticks for a main-chart width: calendar fields of every date, then labels.
void BM_AxisTicks(benchmark::State &state)
{
    const kv::TimeAxis &a = axis();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.ticks(1000, 70));
    state.counters["ticks"] = double(a.ticks(1000, 70).size());
}
BENCHMARK(BM_AxisTicks)->Unit(benchmark::kMillisecond);

} // namespace

// Tick labels are measured with real fonts: run with a GUI application.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
