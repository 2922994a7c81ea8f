/*
 * Tests buildComparison, which turns a PricesResponse (series, rankings, range, freshness), the
 * listed tickers, a benchmark and a ticker-info map into a Comparison: sampled chart lines, rows
 * ranked by return, a benchmark row and return, late starters, and range fields passed through. It
 * also tests comparisonPointBudget, the cap on points per line that falls as the ticker count
 * grows. The helpers in the anonymous namespace build daily series, rankings and a reply with a
 * fixed range, so each test sets only the fields it checks. Every test calls buildComparison on
 * its own inputs and shares no state with the others.
 */
#include "store/ComparisonBuilder.h"
#include "support/GappyReplies.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

using Values = std::vector<OptionalNumber>;

// One day in milliseconds; all test dates are UTC midnights, so a day step adds exactly this much.
constexpr qint64 kDayMs = 86400000;

// Midnight UTC of the given day as milliseconds since the epoch, the unit the series' dates and
// the expected points use.
qint64 dayMs(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Daily bars from 2020-01-02 with return i / 1000 and price 100 + i.
TickerSeries daily(const QString &ticker, size_t count, qint64 first = dayMs(2020, 1, 2))
{
    TickerSeries s;
    s.ticker = ticker;
    // adjClose is optional; it is made present here so the prices can be pushed alongside the
    // returns.
    s.adjClose.emplace();
    for (size_t i = 0; i < count; ++i) {
        s.dates.push_back(first + qint64(i) * kDayMs);
        s.performance.push_back(double(i) / 1000);
        s.adjClose->push_back(100.0 + double(i));
    }
    return s;
}

// A ranking carrying only a ticker, and optionally a net return and a start date as text; all
// other fields stay unset, which later tests rely on as "absent".
TickerRanking ranking(const QString &ticker, std::optional<double> netReturn = std::nullopt,
                      std::optional<QString> startDate = std::nullopt)
{
    TickerRanking r;
    r.ticker = ticker;
    r.netReturn = netReturn;
    r.startDate = std::move(startDate);
    return r;
}

// The range is always actualStart 2020-01-02, end 2020-12-31, interval 1D, so tests that check
// pass-through or late starters know the start without setting it.
PricesResponse reply(std::vector<TickerSeries> series = {}, std::vector<TickerRanking> rankings = {})
{
    PricesResponse r;
    r.range = {u"2020-01-02"_s, u"2020-12-31"_s, u"1D"_s};
    r.series = std::move(series);
    r.rankings = std::move(rankings);
    return r;
}

// Tickers in order, for any list of items with a ticker field: used on both chart series and rank
// rows.
QStringList tickersOf(const auto &items)
{
    QStringList out;
    for (const auto &item : items)
        out << item.ticker;
    return out;
}

// Tickers named T0, T1, ... so none collides with the benchmark SPY.
QStringList manyTickers(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << u"T%1"_s.arg(i);
    return out;
}

} // namespace

class TestComparisonBuilder : public QObject {
    Q_OBJECT

private slots:
    // Up to 166 tickers the budget stays at 600, from 666 it stays at 150, and between it falls;
    // the rows agree with 100,000 divided by the count, rounded down, kept within 150 and 600 (167
    // gives 598, 201 gives 497).
    void pointBudget_data()
    {
        QTest::addColumn<int>("tickers");
        QTest::addColumn<int>("budget");
        QTest::newRow("none counts as one") << 0 << 600;
        QTest::newRow("1") << 1 << 600;
        QTest::newRow("166") << 166 << 600;
        QTest::newRow("167") << 167 << 598;
        QTest::newRow("200") << 200 << 500;
        QTest::newRow("201") << 201 << 497;
        QTest::newRow("666") << 666 << 150;
        QTest::newRow("667") << 667 << 150;
        QTest::newRow("5000") << 5000 << 150;
    }

    void pointBudget()
    {
        QFETCH(int, tickers);
        QFETCH(int, budget);
        QCOMPARE(comparisonPointBudget(tickers), qsizetype(budget));
    }

    void budgetCountsTheBenchmarkOnce_data()
    {
        QTest::addColumn<bool>("benchmarkListed");
        QTest::addColumn<int>("points");
        // 5,000 bars: budget 497 (201 tickers) gives step 11, 455 strided
        // points plus the last; budget 500 (200 tickers) step 10, 500 plus the last.
        QTest::newRow("benchmark added") << false << 456;
        QTest::newRow("benchmark listed") << true << 501;
    }

    void budgetCountsTheBenchmarkOnce()
    {
        QFETCH(bool, benchmarkListed);
        QFETCH(int, points);
        QStringList tickers = manyTickers(200);
        if (benchmarkListed)
            tickers.last() = u"SPY"_s;
        // Only T0 has bars, so one line comes back; the 200 listed tickers plus the benchmark,
        // when not already listed, set the budget.
        const auto c = buildComparison(reply({daily(u"T0"_s, 5000)}), tickers, u"SPY"_s, {});
        QCOMPARE(c.series.size(), 1);
        QCOMPARE(c.series[0].points.size(), qsizetype(points));
        QCOMPARE(c.series[0].points.last().date, dayMs(2020, 1, 2) + 4999 * kDayMs);
    }

    // The step is the bar count divided by the budget, rounded up: 601 bars at 600 give step 2,
    // keeping indexes 0 to 600, whose last is already the final bar, so 301; 10,000 bars give step
    // 17, indexes 0 to 9,996 (589 points) plus the final bar, 590.
    void sampling_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("points");
        QTest::newRow("one bar") << 1 << 1 << 1;
        QTest::newRow("600 bars keep all") << 600 << 1 << 600;
        QTest::newRow("601 bars: last already visited") << 601 << 2 << 301;
        QTest::newRow("602 bars: last added") << 602 << 2 << 302;
        QTest::newRow("ten years") << 2520 << 5 << 505;
        QTest::newRow("10,000 bars") << 10000 << 17 << 590;
    }

    void sampling()
    {
        // Two tickers and a benchmark: budget 600.
        QFETCH(int, count);
        QFETCH(int, step);
        QFETCH(int, points);
        const auto c = buildComparison(reply({daily(u"A"_s, size_t(count))}), {u"A"_s, u"B"_s}, u"SPY"_s, {});
        const auto &line = c.series.at(0).points;
        QCOMPARE(line.size(), qsizetype(points));
        QVERIFY(line.size() <= 601);
        // Every point but the last is bar k times step, with that bar's date, return and price.
        for (qsizetype k = 0; k + 1 < line.size(); ++k) {
            const qint64 i = qint64(k) * step;
            QCOMPARE(line[k], (ChartPoint{dayMs(2020, 1, 2) + i * kDayMs, double(i) / 1000, 100.0 + double(i)}));
        }
        // The final bar always closes the line, whether or not the stride landed on it.
        QCOMPARE(line.last().date, dayMs(2020, 1, 2) + qint64(count - 1) * kDayMs);
        QCOMPARE(line.last().value, double(count - 1) / 1000);
    }

    // Every series is sampled at the same dates, the late starters' first
    // bars among them, and all of them together still keep to the budget.
    void lateStartersShareTheDatesWithinTheBudget()
    {
        std::vector<TickerSeries> series;
        const QStringList tickers = manyTickers(201);
        for (int i = 0; i < 201; ++i)
            series.push_back(i == 0 ? daily(tickers[i], 10000) : daily(tickers[i], size_t(10000 - 37 * i),
                                                                        dayMs(2020, 1, 2) + 37 * i * kDayMs));
        // The benchmark is T0 and listed, so the count is 201 and the budget 497; T0 spans all
        // 10,000 days and every other ticker starts 37 days later per index, all ending on the
        // same day.
        const auto c = buildComparison(reply(series), tickers, tickers[0], {});
        const qsizetype budget = comparisonPointBudget(201);
        QSet<qint64> first;
        for (const ChartPoint &p : c.series[0].points)
            first.insert(p.date);
        for (const ChartSeries &s : c.series) {
            QVERIFY2(s.points.size() <= budget + 1, qPrintable(s.ticker + u" "_s + QString::number(s.points.size())));
            // The line's index in the result is used as the series' index in the input, so lines
            // come back in the reply's order here.
            QCOMPARE(s.points.first().date, series[size_t(&s - c.series.data())].dates.front());
            for (const ChartPoint &p : s.points)
                QVERIFY(first.contains(p.date));
        }
    }

    // Forty years of 201 tickers, some starting late and each missing bars
    // on days of its own: the lines stay within the budget in all, and at
    // every readout date each line's point is its series' bar of that day
    // or its last before it.
    void sharedDatesKeepTheBudget_data()
    {
        QTest::addColumn<int>("lateEvery"); // every n-th ticker starts late
        QTest::addColumn<int>("gapPeriod"); // 0: no missing bars
        QTest::newRow("late starters") << 1 << 0;
        QTest::newRow("late starters, gaps every week") << 1 << 101;
        QTest::newRow("some late, gaps most weeks") << 3 << 400;
        QTest::newRow("some late, a few gaps") << 4 << 2000;
    }

    void sharedDatesKeepTheBudget()
    {
        QFETCH(int, lateEvery);
        QFETCH(int, gapPeriod);
        constexpr int kTickers = 201;
        constexpr int kDays = 10080;
        const QStringList tickers = manyTickers(kTickers);
        std::vector<TickerSeries> series;
        for (int i = 0; i < kTickers; ++i) {
            // Ticker 0 always starts on day 0; with lateEvery 1 every other ticker starts 41 days
            // per index later, with larger values only every n-th does.
            const int start = i % lateEvery == 0 ? 41 * i : 0;
            TickerSeries s;
            s.ticker = tickers[i];
            s.adjClose.emplace();
            for (int d = start; d < kDays; ++d) {
                // A gap is a weekday-like slot (day mod 7 from 1 to 3) that also falls on the
                // ticker's own gap period; a ticker's first bar is never skipped, and gapPeriod 0
                // skips nothing.
                if (gapPeriod > 0 && d > start && d % 7 >= 1 && d % 7 <= 3 && (d + i) % gapPeriod == 0)
                    continue;
                s.dates.push_back(dayMs(1985, 6, 18) + qint64(d) * kDayMs);
                s.performance.push_back(double(d - start) / 1000);
                s.adjClose->push_back(100.0 + d);
            }
            series.push_back(std::move(s));
        }
        const auto c = buildComparison(reply(series), tickers, tickers[0], {});
        QCOMPARE(c.series.size(), kTickers);

        const qsizetype budget = comparisonPointBudget(kTickers);
        qsizetype total = 0;
        for (const ChartSeries &line : c.series)
            total += line.points.size();
        // The whole chart must fit within one budget-plus-last per line, on top of each line
        // fitting on its own.
        QVERIFY2(total <= (budget + 1) * kTickers, qPrintable(QString::number(total)));
        for (const ChartSeries &line : c.series)
            QVERIFY2(line.points.size() <= budget + 1, qPrintable(line.ticker));
        QVERIFY(std::is_sorted(c.readoutDates.begin(), c.readoutDates.end()));
        // The shared readout dates are sorted and no fewer than half the budget, so sharing dates
        // does not starve the lines.
        QVERIFY(c.readoutDates.size() >= budget / 2 && c.readoutDates.size() <= budget + 1);

        for (size_t i = 0; i < series.size(); ++i) {
            const std::vector<qint64> &bars = series[i].dates;
            const ChartSeries &line = c.series[qsizetype(i)];
            QCOMPARE(line.points.first().date, bars.front());
            QCOMPARE(line.points.last().date, bars.back());
            for (const qint64 date : c.readoutDates) {
                // The expected bar is the last one at or before the readout date; if the date
                // precedes the series' first bar, the line must give no point there.
                const auto after = std::upper_bound(bars.begin(), bars.end(), date);
                const std::optional<ChartPoint> point = line.point(double(date));
                QCOMPARE(point.has_value(), after != bars.begin());
                if (point) {
                    const size_t bar = size_t(after - bars.begin()) - 1;
                    QCOMPARE(point->date, bars[bar]);
                    QCOMPARE(point->value, *series[i].performance[bar]);
                }
            }
        }
    }

    // Bars missing on days of each ticker's own cost the lines no
    // resolution: a series that misses none is sampled as finely as in the
    // same reply without gaps, and every series still keeps to the budget.
    void gapsDoNotCoarsenTheLines_data()
    {
        QTest::addColumn<int>("tickers");
        QTest::addColumn<int>("bars");
        QTest::newRow("201 tickers, 10 years") << 201 << 2520;
        QTest::newRow("10 tickers, 40 years") << 10 << 10080;
        QTest::newRow("201 tickers, 40 years") << 201 << 10080;
    }
    void gapsDoNotCoarsenTheLines()
    {
        QFETCH(int, tickers);
        QFETCH(int, bars);
        // Both replies come from the same walks; only the gappy copy has bars removed, so
        // untouched series can be compared one to one.
        const PricesResponse complete = test::completeWalks(tickers, bars, 7);
        PricesResponse gappy = complete;
        test::staggerGaps(gappy, 11, tickers <= 10 ? 0.8 : 0.5);
        const QStringList listed = manyTickers(tickers);
        const auto whole = buildComparison(complete, listed, u"SPY"_s, {});
        const auto gapped = buildComparison(gappy, listed, u"SPY"_s, {});

        // SPY is not among the listed T-tickers, so the budget counts one more than the listed
        // ones.
        const qsizetype budget = comparisonPointBudget(tickers + 1);
        qsizetype total = 0;
        for (const ChartSeries &line : gapped.series) {
            QVERIFY2(line.points.size() <= budget + 1, qPrintable(line.ticker));
            total += line.points.size();
        }
        QVERIFY(total <= (budget + 1) * (tickers + 1));
        int untouched = 0;
        // Only series that lost no bars are measured: they must keep at least nine tenths of the
        // points the gap-free build gives them.
        for (size_t k = 0; k < gappy.series.size(); ++k) {
            if (gappy.series[k] != complete.series[k])
                continue;
            ++untouched;
            const qsizetype fine = whole.series[qsizetype(k)].points.size();
            const qsizetype points = gapped.series[qsizetype(k)].points.size();
            QVERIFY2(points >= fine * 9 / 10,
                     qPrintable(u"%1: %2 points, %3 without gaps"_s.arg(gappy.series[k].ticker).arg(points).arg(fine)));
        }
        // The check means something only if some series kept all their bars and some lost some.
        QVERIFY(untouched > 0 && untouched < tickers);
    }

    void gapsDropPointsAndPrices()
    {
        TickerSeries s;
        s.ticker = u"A"_s;
        for (int i = 0; i < 6; ++i)
            s.dates.push_back(dayMs(2020, 1, 2) + i * kDayMs);
        s.performance = {0.0, std::nullopt, 0.2, 0.3, 0.4}; // one short: the last bar has none
        s.adjClose = Values{10.0, 11.0, std::nullopt};      // shorter still
        // Bar 1 has a null return and bar 5 none at all, so neither makes a point; bar 2 has a
        // null price and bars 3 and 4 lie past the price list, so those points carry no price.
        const auto c = buildComparison(reply({s}), {u"A"_s}, u"SPY"_s, {});
        const QList<ChartPoint> expected{{s.dates[0], 0.0, 10.0},
                                         {s.dates[2], 0.2, std::nullopt},
                                         {s.dates[3], 0.3, std::nullopt},
                                         {s.dates[4], 0.4, std::nullopt}};
        QCOMPARE(c.series[0].points, expected);
    }

    void nullValuesAreSkippedNotReplaced()
    {
        // 1,201 bars at budget 600: step 3. A sampled date whose value is
        // null keeps the bar before it, with that bar's own date and value;
        // a null value never makes a point.
        TickerSeries s = daily(u"A"_s, 1201);
        s.performance[3] = std::nullopt;
        s.performance[1200] = std::nullopt;
        const auto c = buildComparison(reply({s}), {u"A"_s}, u"SPY"_s, {});
        const auto &line = c.series[0].points;
        // 1,201 bars at step 3 sample indexes 0 to 1,200, 401 points, and replacing a null bar
        // keeps that count.
        QCOMPARE(line.size(), 401);
        // Index 3 is null, so the second point is bar 2 as it stands: its date, return 0.002 and
        // price 102.
        QCOMPARE(line[1], (ChartPoint{s.dates[2], 0.002, 102.0}));
        QCOMPARE(line[2].date, s.dates[6]);
        QCOMPARE(line.last().date, s.dates[1199]);
        for (const ChartPoint &p : line)
            QVERIFY(p.date != s.dates[3] && p.date != s.dates[1200]);

        // With the final bar valid and the one before null, the final bar itself closes the line.
        s.performance[1200] = 1.2;
        s.performance[1199] = std::nullopt;
        const auto whole = buildComparison(reply({s}), {u"A"_s}, u"SPY"_s, {});
        QCOMPARE(whole.series[0].points.last().date, s.dates[1200]);
    }

    void seriesWithoutPointsStays()
    {
        TickerSeries empty;
        empty.ticker = u"A"_s;
        TickerSeries allNull = daily(u"B"_s, 3);
        allNull.performance = {std::nullopt, std::nullopt, std::nullopt};
        // An empty series and an all-null one still yield their lines, just without points, in
        // listed order.
        const auto c = buildComparison(reply({empty, allNull}), {u"A"_s, u"B"_s}, u"SPY"_s, {});
        QCOMPARE(tickersOf(c.series), (QStringList{u"A"_s, u"B"_s}));
        QVERIFY(c.series[0].points.isEmpty() && c.series[1].points.isEmpty());
        // A line with no points has no first date, so it cannot be a late starter.
        QVERIFY(c.lateStarters.isEmpty());
    }

    void benchmarkAddedToTheList()
    {
        const auto c = buildComparison(reply({daily(u"A"_s, 3), daily(u"X"_s, 3), daily(u"SPY"_s, 3)},
                                             {ranking(u"SPY"_s, 0.10), ranking(u"A"_s, 0.25), ranking(u"X"_s, 0.9)}),
                                       {u"A"_s}, u"SPY"_s, {});
        // X is neither listed nor the benchmark: it is nowhere.
        QCOMPARE(tickersOf(c.series), (QStringList{u"A"_s, u"SPY"_s}));
        QCOMPARE(c.series[0].isBenchmark, false);
        QCOMPARE(c.series[1].isBenchmark, true);
        QCOMPARE(tickersOf(c.rows), QStringList{u"A"_s});
        QCOMPARE(c.benchmarkReturn, std::optional<double>(0.10));
        QVERIFY(c.benchmarkRow);
        QCOMPARE(c.benchmarkRow->ticker, u"SPY"_s);
        QCOMPARE(c.benchmarkRow->vsBenchmark, std::optional<double>(0.0));
        // A's row is measured against the benchmark's return: 0.25 minus 0.10.
        QVERIFY(std::abs(*c.rows[0].vsBenchmark - 0.15) < 1e-12);
    }

    void benchmarkAmongTheList()
    {
        const auto c = buildComparison(reply({daily(u"SPY"_s, 3), daily(u"A"_s, 3)},
                                             {ranking(u"A"_s, 0.25), ranking(u"SPY"_s, 0.10)}),
                                       {u"A"_s, u"SPY"_s}, u"SPY"_s, {});
        QCOMPARE(c.series[0].isBenchmark, false); // an ordinary line
        // Rows follow return, not list order: A at 0.25 before SPY at 0.10, and the benchmark row
        // is that same row, not a copy placed apart.
        QCOMPARE(tickersOf(c.rows), (QStringList{u"A"_s, u"SPY"_s}));
        QCOMPARE(c.rows[1].vsBenchmark, std::optional<double>(0.0));
        QVERIFY(c.benchmarkRow);
        QCOMPARE(*c.benchmarkRow, c.rows[1]);
    }

    void benchmarkWithoutRankingOrReturn()
    {
        const auto none = buildComparison(reply({}, {ranking(u"A"_s, 0.25)}), {u"A"_s}, u"SPY"_s, {});
        QVERIFY(!none.benchmarkRow && !none.benchmarkReturn);
        QVERIFY(!none.rows[0].vsBenchmark);

        // A benchmark ranked without a net return still gets its row, but no row can be measured
        // against it.
        const auto noReturn =
            buildComparison(reply({}, {ranking(u"A"_s, 0.25), ranking(u"SPY"_s)}), {u"A"_s}, u"SPY"_s, {});
        QVERIFY(noReturn.benchmarkRow && !noReturn.benchmarkReturn);
        QVERIFY(!noReturn.benchmarkRow->vsBenchmark && !noReturn.rows[0].vsBenchmark);
    }

    void rowsByReturnAbsentLast()
    {
        auto a = ranking(u"A"_s, 0.12);
        a.cagr = 1; // tells the two 0.12 rows apart
        const auto c = buildComparison(
            reply({}, {a, ranking(u"B"_s), ranking(u"C"_s, 0.30), ranking(u"D"_s, 0.12), ranking(u"E"_s),
                       ranking(u"F"_s, -0.05)}),
            {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}, u"SPY"_s, {});
        // Highest return first, rows without a return last; equal returns keep their input order,
        // A before D and B before E.
        QCOMPARE(tickersOf(c.rows), (QStringList{u"C"_s, u"A"_s, u"D"_s, u"F"_s, u"B"_s, u"E"_s}));
        QCOMPARE(c.rows[1].cagr, std::optional<double>(1));
    }

    void rowFields()
    {
        TickerRanking r = ranking(u"A"_s, 0.5, u"2020-01-02"_s);
        r.cagr = 0.4;
        r.volatility = 0.3;
        r.sharpeRatio = 1.5;
        r.periodMaxDrawdown = -0.2;
        r.endValue = 123.5;
        r.presetReturns = QMap<QString, std::optional<double>>{{u"1Y"_s, 0.1}, {u"5Y"_s, std::nullopt}};
        TickerRanking bare = ranking(u"B"_s);

        TickerInfo info;
        info.symbol = u"A"_s;
        info.name = u"Alpha Corp"_s;
        info.marketCap = 2e9;
        TickerInfo infoB = info;
        infoB.symbol = u"B"_s;
        infoB.name = u"Beta"_s;
        infoB.marketCap = 7e9;

        // A and B come from the info map; SPY is ranked but not listed, so it makes the benchmark
        // row and return, not a row among the others.
        const auto c = buildComparison(reply({}, {r, bare, ranking(u"SPY"_s, 0.2)}), {u"A"_s, u"B"_s}, u"SPY"_s,
                                       {{u"A"_s, info}, {u"B"_s, infoB}});
        RankRow expected;
        expected.ticker = u"A"_s;
        expected.name = u"Alpha Corp"_s;
        expected.netReturn = 0.5;
        expected.vsBenchmark = 0.5 - 0.2;
        expected.cagr = 0.4;
        expected.volatility = 0.3;
        expected.sharpe = 1.5;
        expected.maxDrawdown = -0.2;
        expected.price = 123.5;
        expected.marketCap = 2e9; // no market cap in the ranking: the universe's
        expected.startDate = dayMs(2020, 1, 2);
        // The 5Y entry was null in the ranking, so it is left out rather than kept as empty.
        expected.presetReturns = {{u"1Y"_s, 0.1}};
        QCOMPARE(c.rows[0], expected);
        QCOMPARE(c.rows[1].name, u"Beta"_s);
        QCOMPARE(c.rows[1].marketCap, std::optional<double>(7e9));

        r.marketCap = 3e9; // the ranking's own market cap wins
        const auto own = buildComparison(reply({}, {r}), {u"A"_s}, u"SPY"_s, {{u"A"_s, info}});
        QCOMPARE(own.rows[0].marketCap, std::optional<double>(3e9));

        const auto unknown = buildComparison(reply({}, {bare}), {u"B"_s}, u"SPY"_s, {});
        QCOMPARE(unknown.rows[0].name, u"B"_s);
        QVERIFY(!unknown.rows[0].marketCap);
        QVERIFY(unknown.rows[0].presetReturns.isEmpty());
    }

    void incompleteRows_data()
    {
        QTest::addColumn<QString>("startDate");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<bool>("hasStart");
        // The earliest start is 2020-01-02 (the benchmark's).
        QTest::newRow("same day") << u"2020-01-02"_s << false << true;
        // A row is incomplete only when its start is more than four days after the earliest start.
        QTest::newRow("exactly four days") << u"2020-01-06"_s << false << true;
        QTest::newRow("five days") << u"2020-01-07"_s << true << true;
        QTest::newRow("day with a time") << u"2020-01-07T00:00:00Z"_s << true << true;
        QTest::newRow("unreadable") << u"soon"_s << false << false;
    }

    void incompleteRows()
    {
        QFETCH(QString, startDate);
        QFETCH(bool, incomplete);
        QFETCH(bool, hasStart);
        const auto c = buildComparison(
            reply({}, {ranking(u"A"_s, 0.1, startDate), ranking(u"SPY"_s, 0.1, u"2020-01-02"_s)}), {u"A"_s},
            u"SPY"_s, {});
        QCOMPARE(c.rows[0].incomplete, incomplete);
        QCOMPARE(c.rows[0].startDate.has_value(), hasStart);
        QCOMPARE(c.benchmarkRow->incomplete, false);
    }

    void incompleteNeedsAReadableEarliestStart()
    {
        // Only unreadable start dates: no row is incomplete.
        const auto none = buildComparison(reply({}, {ranking(u"A"_s, 0.1, u"x"_s), ranking(u"B"_s, 0.1)}),
                                          {u"A"_s, u"B"_s}, u"SPY"_s, {});
        // No readable start date means no earliest start, so nothing can be late against it.
        QVERIFY(!none.rows[0].incomplete && !none.rows[1].incomplete);

        // The earliest start counts every ranking, also the unlisted benchmark's,
        // and the benchmark row itself can be incomplete.
        const auto late = buildComparison(
            reply({}, {ranking(u"A"_s, 0.1, u"2020-01-02"_s), ranking(u"SPY"_s, 0.1, u"2020-02-02"_s)}),
            {u"A"_s}, u"SPY"_s, {});
        QVERIFY(!late.rows[0].incomplete);
        QVERIFY(late.benchmarkRow->incomplete);
    }

    void tickerRankedTwice()
    {
        const auto c = buildComparison(
            reply({}, {ranking(u"A"_s, 0.2, u"2020-01-02"_s), ranking(u"A"_s, 0.1, u"2020-03-02"_s),
                       ranking(u"B"_s, 0.0, u"2020-01-02"_s)}),
            {u"A"_s, u"B"_s}, u"SPY"_s, {});
        // A ticker ranked twice keeps both rows, but both take the first ranking's start date, so
        // the second is not incomplete.
        QCOMPARE(tickersOf(c.rows), (QStringList{u"A"_s, u"A"_s, u"B"_s}));
        QCOMPARE(c.rows[0].startDate, std::optional<qint64>(dayMs(2020, 1, 2)));
        QCOMPARE(c.rows[1].startDate, std::optional<qint64>(dayMs(2020, 1, 2)));
        QVERIFY(!c.rows[1].incomplete);

        // The dropped ranking's start counts nowhere, not in the earliest start either.
        const auto dropped = buildComparison(
            reply({}, {ranking(u"A"_s, 0.2, u"2020-03-02"_s), ranking(u"A"_s, 0.1, u"2019-01-02"_s),
                       ranking(u"B"_s, 0.0, u"2020-03-02"_s)}),
            {u"A"_s, u"B"_s}, u"SPY"_s, {});
        for (const RankRow &row : dropped.rows) {
            QCOMPARE(row.startDate, std::optional<qint64>(dayMs(2020, 3, 2)));
            QVERIFY2(!row.incomplete, qPrintable(row.ticker));
        }
    }

    void lateStarters_data()
    {
        QTest::addColumn<QString>("actualStart");
        QTest::addColumn<qint64>("firstDate");
        QTest::addColumn<bool>("late");
        const qint64 start = dayMs(2020, 1, 2);
        // A series is late only when its first bar comes more than 30 days after the range's start
        // day; exactly 30 days is on time.
        QTest::newRow("thirty days is not late") << u"2020-01-02"_s << start + 30 * kDayMs << false;
        QTest::newRow("a second more is") << u"2020-01-02"_s << start + 30 * kDayMs + 1000 << true;
        QTest::newRow("a millisecond more is") << u"2020-01-02"_s << start + 30 * kDayMs + 1 << true;
        QTest::newRow("only the day of a timestamp")
            << u"2020-01-02T23:00:00Z"_s << start + 30 * kDayMs + 1000 << true;
        // When the range start cannot be read, no series can be late, however late its bars begin.
        QTest::newRow("unreadable range start") << u"02/01/2020"_s << start + 300 * kDayMs << false;
    }

    void lateStarters()
    {
        QFETCH(QString, actualStart);
        QFETCH(qint64, firstDate);
        QFETCH(bool, late);
        auto r = reply({daily(u"A"_s, 3, firstDate)});
        r.range.actualStart = actualStart;
        const auto c = buildComparison(r, {u"A"_s}, u"SPY"_s, {});
        QCOMPARE(c.lateStarters.size(), late ? 1 : 0);
        if (late)
            QCOMPARE(c.lateStarters[0], (Comparison::LateStarter{u"A"_s, firstDate}));
        QCOMPARE(c.start, actualStart); // the whole text as received
    }

    void lateStartersEarliestFirst()
    {
        auto benchmark = daily(u"SPY"_s, 2, dayMs(2020, 6, 1));
        // A first bar with a null return still sets the series' first date for the late-starter
        // check.
        benchmark.performance[0] = std::nullopt; // the first date counts all the same
        const auto c = buildComparison(reply({daily(u"C"_s, 2, dayMs(2021, 3, 1)), benchmark,
                                              daily(u"B"_s, 2, dayMs(2020, 6, 1)), daily(u"X"_s, 2, dayMs(2020, 5, 1)),
                                              daily(u"A"_s, 2, dayMs(2020, 1, 2))}),
                                       {u"A"_s, u"B"_s, u"C"_s}, u"SPY"_s, {});
        const QList<Comparison::LateStarter> expected{
            {u"SPY"_s, dayMs(2020, 6, 1)}, {u"B"_s, dayMs(2020, 6, 1)}, {u"C"_s, dayMs(2021, 3, 1)}};
        // X is neither listed nor the benchmark and A starts on the range start, so only SPY, B
        // and C are late, ordered by first date, with SPY and B tied on theirs.
        QCOMPARE(c.lateStarters, expected);
    }

    void replyFieldsPassThrough()
    {
        auto r = reply();
        r.range = {u"2020-01-02T00:00:00Z"_s, u"2020-12-31"_s, u"15min"_s};
        r.skippedTickers = QStringList{u"ZZZZ"_s};
        r.dataFreshness = DataFreshness{u"2025-01-02T21:00:00Z"_s, u"2999-01-01T00:00:00Z"_s};
        const auto c = buildComparison(r, {u"A"_s}, u"SPY"_s, {});
        QCOMPARE(c.start, u"2020-01-02T00:00:00Z"_s);
        QCOMPARE(c.end, u"2020-12-31"_s);
        QCOMPARE(c.interval, u"15min"_s);
        QCOMPARE(c.skipped, QStringList{u"ZZZZ"_s});
        // The last quote is read from the freshness' first time as a UTC date-time; the range
        // fields come through as the very text received.
        QCOMPARE(c.lastQuote, std::optional<QDateTime>(QDateTime(QDate(2025, 1, 2), QTime(21, 0), QTimeZone::utc())));
    }

    void emptyReply()
    {
        const auto c = buildComparison(reply(), {u"A"_s}, u"SPY"_s, {});
        QVERIFY(c.series.isEmpty() && c.rows.isEmpty() && c.lateStarters.isEmpty() && c.skipped.isEmpty());
        // With no series or rankings, every derived part is empty and only the range text remains.
        QVERIFY(!c.benchmarkRow && !c.benchmarkReturn && !c.lastQuote);
        QCOMPARE(c.start, u"2020-01-02"_s);
        QCOMPARE(c.end, u"2020-12-31"_s);
        QCOMPARE(c.interval, u"1D"_s);
    }

    void everyBuildIsANewComparison()
    {
        const auto r = reply({daily(u"A"_s, 700), daily(u"SPY"_s, 700, dayMs(2020, 3, 1))},
                             {ranking(u"A"_s, 0.3, u"2020-01-02"_s), ranking(u"SPY"_s, 0.1, u"2020-03-01"_s)});
        const auto first = buildComparison(r, {u"A"_s}, u"SPY"_s, {});
        const auto second = buildComparison(r, {u"A"_s}, u"SPY"_s, {});
        // Each build gets a new, non-null id, while every derived part matches between the two
        // builds of the same reply.
        QVERIFY(first.id != second.id);
        QVERIFY(!first.id.isNull());
        QCOMPARE(first.series, second.series);
        QCOMPARE(first.rows, second.rows);
        QCOMPARE(first.benchmarkRow, second.benchmarkRow);
        QCOMPARE(first.lateStarters, second.lateStarters);
    }
};

QTEST_GUILESS_MAIN(TestComparisonBuilder)
#include "tst_comparisonbuilder.moc"
