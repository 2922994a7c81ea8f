#include "store/ComparisonBuilder.h"

#include <QCoroFuture>

#include "model/DateLabel.h"
#include "model/OptionalNumber.h"
#include "platform/WorkerPool.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace kv {

namespace {

constexpr qint64 kIncompleteAfterMs = 4 * 86400 * 1000LL; // four days
constexpr qint64 kLateAfterMs = 30 * 86400 * 1000LL;      // thirty days

std::optional<qint64> dayMs(QStringView text)
{
    const auto day = DateLabel::dayAt(text);
    return day ? std::optional<qint64>(day->toMSecsSinceEpoch()) : std::nullopt;
}

OptionalNumber at(const std::vector<OptionalNumber> &values, size_t i)
{
    return i < values.size() ? values[i] : OptionalNumber();
}

// The index of the series' first bar that carries a value.
std::optional<size_t> firstBar(const TickerSeries &series)
{
    for (size_t i = 0; i < series.dates.size(); ++i)
        if (at(series.performance, i))
            return i;
    return std::nullopt;
}

// For each of the ascending `dates` from the series' first bar on, the
// series' last bar with a value at or before it: the bar a readout at that
// date shows. One walk through the series, allocating only the result.
std::vector<size_t> barsAt(const TickerSeries &series, const std::vector<qint64> &dates)
{
    std::vector<size_t> out;
    const size_t count = series.dates.size();
    size_t k = 0;
    std::optional<size_t> last;
    for (const qint64 date : dates) {
        for (; k < count && series.dates[k] <= date; ++k)
            if (at(series.performance, k))
                last = k;
        if (last && (out.empty() || out.back() != *last))
            out.push_back(*last);
    }
    return out;
}

ChartSeries chartSeries(const TickerSeries &series, const std::vector<size_t> &indices)
{
    ChartSeries out;
    out.ticker = series.ticker;
    out.points.reserve(qsizetype(indices.size()));
    for (const size_t i : indices) {
        ChartPoint point;
        point.date = series.dates[i];
        point.value = *at(series.performance, i);
        if (series.adjClose)
            point.price = at(*series.adjClose, i);
        out.points.append(point);
    }
    return out;
}

// The dates every series is sampled at: a stride through the trading
// calendar of about `strideDates` dates, its last date and each series'
// first bar, ascending.
std::vector<qint64> sharedDates(const QList<qint64> &calendar, const std::vector<qint64> &firsts,
                                qsizetype strideDates)
{
    std::vector<qint64> dates = firsts;
    const size_t count = size_t(calendar.size());
    if (count > 0) {
        const size_t step = std::max<size_t>(1, size_t(std::ceil(double(count) / double(strideDates))));
        for (size_t i = 0; i < count; i += step)
            dates.push_back(calendar[qsizetype(i)]);
        if ((count - 1) % step != 0)
            dates.push_back(calendar.last());
    }
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

struct Sampled {
    QList<ChartSeries> series;
    QList<qint64> dates;
};

// Samples every series at the same dates, within the budget per series and
// in all. At each date a series keeps its last bar at or before it (null
// values are skipped, never filled in), so a readout at any of these dates
// finds every series' bar of that day, or its last before it. Such a bar
// from before a date lies off the shared dates; it is drawn but never
// hovered, so a missing bar costs no other series a point and never
// thins the stride. The late starters' first bars come on top of the
// stride; where they take the sampling over budget the stride thins out and
// the dates are chosen again.
Sampled sampledAlike(const std::vector<const TickerSeries *> &series, const QList<qint64> &calendar, qsizetype budget)
{
    std::vector<qint64> firsts;
    for (const TickerSeries *s : series)
        if (const std::optional<size_t> first = firstBar(*s))
            firsts.push_back(s->dates[*first]);
    std::sort(firsts.begin(), firsts.end());
    firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
    const bool startsTheCalendar = !firsts.empty() && !calendar.isEmpty() && firsts.front() == calendar.first();
    const qsizetype late = qsizetype(firsts.size()) - (startsTheCalendar ? 1 : 0);

    // One last point per series may come on top of the budget.
    const qsizetype perSeries = budget + 1;
    const qsizetype total = perSeries * qsizetype(series.size());
    qsizetype strideDates = std::max(budget / 2, budget - late);
    std::vector<qint64> dates;
    std::vector<std::vector<size_t>> kept(series.size());
    for (;;) {
        dates = sharedDates(calendar, firsts, strideDates);
        qsizetype points = 0, most = 0;
        for (size_t s = 0; s < series.size(); ++s) {
            kept[s] = barsAt(*series[s], dates);
            points += qsizetype(kept[s].size());
            most = std::max(most, qsizetype(kept[s].size()));
        }
        if ((points <= total && most <= perSeries) || strideDates <= 1)
            break;
        // Fewer stride dates by the share the sampling is over, and at
        // least by what one series is over, so that few rounds reach it.
        const qsizetype scaled = qsizetype(double(strideDates) * double(total) / double(std::max(points, total)));
        strideDates = std::max<qsizetype>(1, std::min({strideDates - 1, scaled, strideDates - (most - perSeries)}));
    }

    Sampled out;
    out.series.reserve(qsizetype(series.size()));
    for (size_t s = 0; s < series.size(); ++s)
        out.series.append(chartSeries(*series[s], kept[s]));
    out.dates = QList<qint64>(dates.begin(), dates.end());
    return out;
}

// Every distinct date of the series, ascending: the union of runs that are
// each ascending already (a run that is not is sorted first).
QList<qint64> tradingDates(const std::vector<const TickerSeries *> &series)
{
    std::vector<qint64> all, merged, sorted;
    for (const TickerSeries *s : series) {
        const std::vector<qint64> *dates = &s->dates;
        if (!std::is_sorted(dates->begin(), dates->end())) {
            sorted = *dates;
            std::sort(sorted.begin(), sorted.end());
            dates = &sorted;
        }
        merged.clear();
        merged.reserve(all.size() + dates->size());
        std::set_union(all.begin(), all.end(), dates->begin(), dates->end(), std::back_inserter(merged));
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
        all.swap(merged);
    }
    return QList<qint64>(all.begin(), all.end());
}

struct RowContext {
    const QHash<QString, TickerInfo> &names;
    const QHash<QString, qint64> &startDates;
    std::optional<qint64> earliestStart;
    std::optional<double> benchmarkReturn;
};

RankRow makeRow(const TickerRanking &ranking, const RowContext &context)
{
    RankRow row;
    row.ticker = ranking.ticker;
    const auto info = context.names.constFind(ranking.ticker);
    const bool known = info != context.names.cend();
    row.name = known ? info->name : ranking.ticker;
    row.netReturn = ranking.netReturn;
    if (ranking.netReturn && context.benchmarkReturn)
        row.vsBenchmark = *ranking.netReturn - *context.benchmarkReturn;
    row.cagr = ranking.cagr;
    row.volatility = ranking.volatility;
    row.sharpe = ranking.sharpeRatio;
    row.maxDrawdown = ranking.periodMaxDrawdown;
    row.price = ranking.endValue;
    row.marketCap = ranking.marketCap ? ranking.marketCap : known ? info->marketCap : std::nullopt;
    if (const auto start = context.startDates.constFind(ranking.ticker); start != context.startDates.cend())
        row.startDate = *start;
    if (ranking.presetReturns) {
        for (auto it = ranking.presetReturns->cbegin(); it != ranking.presetReturns->cend(); ++it)
            if (it.value())
                row.presetReturns.insert(it.key(), *it.value());
    }
    row.incomplete =
        row.startDate && context.earliestStart && *row.startDate - *context.earliestStart > kIncompleteAfterMs;
    return row;
}

} // namespace

bool fillNames(Comparison &comparison, const QHash<QString, TickerInfo> &names)
{
    bool changed = false;
    const auto fill = [&](RankRow &row) {
        const auto info = names.constFind(row.ticker);
        if (info == names.cend() || row.name != row.ticker)
            return;
        if (row.name != info->name) {
            row.name = info->name;
            changed = true;
        }
        if (!row.marketCap && info->marketCap) {
            row.marketCap = info->marketCap;
            changed = true;
        }
    };
    if (names.isEmpty())
        return false;
    for (RankRow &row : comparison.rows)
        fill(row);
    if (comparison.benchmarkRow)
        fill(*comparison.benchmarkRow);
    return changed;
}

qsizetype comparisonPointBudget(qsizetype distinctTickers)
{
    return std::clamp<qsizetype>(100000 / std::max<qsizetype>(1, distinctTickers), 150, 600);
}

Comparison buildComparison(const PricesResponse &reply, const QStringList &tickers, const QString &benchmark,
                           const QHash<QString, TickerInfo> &names)
{
    const QSet<QString> listed(tickers.cbegin(), tickers.cend());
    QSet<QString> compared = listed;
    compared.insert(benchmark);
    const qsizetype budget = comparisonPointBudget(compared.size());
    const bool benchmarkListed = listed.contains(benchmark);

    Comparison out;
    out.start = reply.range.actualStart;
    out.end = reply.range.actualEnd;
    out.interval = reply.range.interval;
    out.skipped = reply.skippedTickers.value_or(QStringList{});
    if (reply.dataFreshness)
        out.lastQuote = reply.dataFreshness->lastQuote();

    std::vector<const TickerSeries *> comparedSeries;
    for (const TickerSeries &series : reply.series)
        if (compared.contains(series.ticker))
            comparedSeries.push_back(&series);
    out.tradingDates = tradingDates(comparedSeries);
    Sampled sampled = sampledAlike(comparedSeries, out.tradingDates, budget);
    out.series = std::move(sampled.series);
    out.readoutDates = std::move(sampled.dates);
    for (ChartSeries &line : out.series)
        line.isBenchmark = line.ticker == benchmark && !benchmarkListed;

    // A ticker ranked twice keeps its first readable start date; the dropped
    // one counts nowhere, the earliest start included.
    QHash<QString, qint64> startDates;
    for (const TickerRanking &ranking : reply.rankings) {
        if (!ranking.startDate || startDates.contains(ranking.ticker))
            continue;
        if (const auto start = dayMs(*ranking.startDate))
            startDates.insert(ranking.ticker, *start);
    }
    std::optional<qint64> earliestStart;
    for (const qint64 start : std::as_const(startDates))
        earliestStart = earliestStart ? std::min(*earliestStart, start) : start;

    const auto benchmarkRanking = std::find_if(reply.rankings.cbegin(), reply.rankings.cend(),
                                               [&](const TickerRanking &r) { return r.ticker == benchmark; });
    RowContext context{names, startDates, earliestStart, std::nullopt};
    if (benchmarkRanking != reply.rankings.cend()) {
        out.benchmarkReturn = benchmarkRanking->netReturn;
        context.benchmarkReturn = out.benchmarkReturn;
        out.benchmarkRow = makeRow(*benchmarkRanking, context);
    }

    for (const TickerRanking &ranking : reply.rankings)
        if (listed.contains(ranking.ticker))
            out.rows.append(makeRow(ranking, context));
    // No return ranks lowest; a NaN would break the sort's ordering, so it
    // counts as none.
    const auto returnKey = [](const RankRow &row) {
        return row.netReturn && !std::isnan(*row.netReturn) ? *row.netReturn
                                                             : -std::numeric_limits<double>::infinity();
    };
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [&](const RankRow &a, const RankRow &b) { return returnKey(a) > returnKey(b); });

    if (const auto rangeStart = dayMs(reply.range.actualStart)) {
        for (const TickerSeries &series : reply.series) {
            if (series.dates.empty() || !compared.contains(series.ticker))
                continue;
            if (series.dates.front() - *rangeStart > kLateAfterMs)
                out.lateStarters.append({series.ticker, series.dates.front()});
        }
        std::stable_sort(out.lateStarters.begin(), out.lateStarters.end(),
                         [](const auto &a, const auto &b) { return a.start < b.start; });
    }
    return out;
}

QCoro::Task<Comparison> buildComparisonInBackground(PricesResponse reply, QStringList tickers, QString benchmark,
                                                    QHash<QString, TickerInfo> names)
{
    // The future is made outside the co_await: GCC 12 frees an owning lambda
    // temporary twice inside a co_await expression.
    // The reply goes with the job alone, so that it is freed on the worker,
    // not here.
    QFuture<std::shared_ptr<Comparison>> building =
        runInBackground([input = std::make_shared<PricesResponse>(std::move(reply)), tickers = std::move(tickers),
                         benchmark = std::move(benchmark), names = std::move(names)]() mutable {
            const std::shared_ptr<const PricesResponse> held = std::move(input);
            return std::make_shared<Comparison>(buildComparison(*held, tickers, benchmark, names));
        });
    const std::shared_ptr<Comparison> built = co_await building;
    co_return std::move(*built);
}

} // namespace kv
