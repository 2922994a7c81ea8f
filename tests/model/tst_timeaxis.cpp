#include "model/Comparison.h"
#include "model/MarketTime.h"
#include "model/TimeAxis.h"
#include "store/ComparisonBuilder.h"
#include "support/TradingCalendar.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

#include <random>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kDayMs = 86400000;

qint64 utcMs(int y, int m, int d, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute), QTimeZone::utc()).toMSecsSinceEpoch();
}

qint64 easternMs(int y, int m, int d, int hour, int minute)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute), MarketTime::eastern()).toMSecsSinceEpoch();
}

// Weekday bars at 21:00 UTC from `from` up to and including `to`.
std::vector<qint64> weekdays(QDate from, QDate to)
{
    std::vector<qint64> out;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            out.push_back(QDateTime(d, QTime(21, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    return out;
}

// 15-minute bars of the regular session, 9:30 to 15:45 Eastern, on each day.
std::vector<qint64> sessions(const QList<QDate> &days)
{
    std::vector<qint64> out;
    for (const QDate d : days)
        for (int i = 0; i < 26; ++i)
            out.push_back(easternMs(d.year(), d.month(), d.day(), 9 + (30 + 15 * i) / 60, (30 + 15 * i) % 60));
    return out;
}

double labelWidth(const TimeAxis::Tick &tick)
{
    return QFontMetricsF(TimeAxis::tickFont(tick.major)).horizontalAdvance(tick.label);
}

// Neighbouring labels keep their half widths plus 10 points apart.
void verifyNoOverlap(const QList<TimeAxis::Tick> &ticks, const TimeAxis &axis, double width)
{
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        const double distance = (ticks[i].position - ticks[i - 1].position) * width / axis.span();
        const double needed = (labelWidth(ticks[i]) + labelWidth(ticks[i - 1])) / 2 + 10;
        QVERIFY2(distance >= needed, qPrintable(ticks[i - 1].label + u" / "_s + ticks[i].label));
    }
}

// A daily prices reply over the trading days from `from` to `to`: each
// ticker's line starts on its own day (the late starters).
PricesResponse dailyReply(QDate from, QDate to, const QList<QPair<QString, QDate>> &tickers)
{
    const test::TradingCalendar calendar(to);
    PricesResponse reply;
    reply.range.actualStart = from.toString(u"yyyy-MM-dd");
    reply.range.actualEnd = to.toString(u"yyyy-MM-dd");
    reply.range.interval = u"1D"_s;
    for (const auto &[ticker, start] : tickers) {
        TickerSeries s;
        s.ticker = ticker;
        for (int i = calendar.indexOnOrAfter(std::max(from, start)); i < calendar.size(); ++i) {
            s.dates.push_back(calendar.dayMs(i));
            s.performance.push_back(0.0001 * double(s.dates.size()));
        }
        reply.series.push_back(std::move(s));
    }
    return reply;
}

} // namespace

class TestTimeAxis : public QObject {
    Q_OBJECT

private slots:
    void calendarTimeWhateverTheStride_data();
    void calendarTimeWhateverTheStride();
    void withoutDatesCoversTheLastDay()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const TimeAxis axis(std::vector<qint64>{}, u"1D");
        QCOMPARE(axis.dates().size(), size_t(2));
        QCOMPARE(axis.dates()[1] - axis.dates()[0], kDayMs);
        QVERIFY(axis.dates()[1] >= before && axis.dates()[1] <= QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(axis.span(), 86400.0);
        QVERIFY(axis.breakStarts().empty());
        QCOMPARE(axis.positions(), (std::vector<double>{0, 86400}));
    }

    void datesOfEverySeriesCountOnce()
    {
        const auto bars = weekdays(QDate(2024, 1, 1), QDate(2024, 3, 29));
        const auto line = [&](const QString &ticker, size_t from, size_t to) {
            ChartSeries s;
            s.ticker = ticker;
            for (size_t i = from; i < to; ++i)
                s.points.append(ChartPoint{bars[i], 0.01 * double(i), std::nullopt});
            return s;
        };
        // A late starter, a full line, an empty one and one that ends early.
        const TimeAxis axis({line(u"B"_s, 30, bars.size()), line(u"A"_s, 0, bars.size()), ChartSeries{},
                             line(u"C"_s, 0, 10)},
                            u"1D");
        QCOMPARE(axis.dates(), bars);
        QCOMPARE(axis.positions().size(), bars.size());

        const TimeAxis none(QList<ChartSeries>{ChartSeries{}}, u"1D");
        QCOMPARE(none.dates().size(), size_t(2));
    }

    void inputOrderDoesNotMatter()
    {
        QList<QDate> days;
        for (QDate d(2024, 1, 8); days.size() < 100; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                days << d;
        const auto bars = sessions(days);
        const TimeAxis sorted(bars, u"15min");
        // Many runs (sorted outright) and a few runs (merged).
        std::vector<qint64> shuffled = bars;
        shuffled.insert(shuffled.end(), bars.begin(), bars.end());
        std::mt19937 random(3);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::vector<qint64> runs(bars.begin() + 20, bars.end());
        runs.insert(runs.end(), bars.begin(), bars.end());
        runs.insert(runs.end(), bars.begin(), bars.begin() + 30);
        for (const auto &input : {shuffled, runs}) {
            const TimeAxis axis(input, u"15min");
            QCOMPARE(axis.dates(), sorted.dates());
            QCOMPARE(axis.positions(), sorted.positions());
            QCOMPARE(axis.breakStarts(), sorted.breakStarts());
        }
    }

    void weekendIsCutOnDailyBars()
    {
        // Monday 2024-01-08 to Friday, then the next Monday, all at 14:30 UTC.
        std::vector<qint64> dates;
        for (int d : {8, 9, 10, 11, 12, 15})
            dates.push_back(utcMs(2024, 1, d, 14, 30));
        const TimeAxis axis(std::vector<qint64>(dates.rbegin(), dates.rend()), u"1D"); // any order

        QCOMPARE(axis.dates(), dates);
        const double friday = double(dates[4]) / 1000;
        const double monday = double(dates[5]) / 1000;
        QCOMPARE(axis.origin(), double(dates[0]) / 1000);
        QCOMPARE(axis.breakStarts(), std::vector<double>{friday + 86400});
        QCOMPARE(axis.breakEnds(), std::vector<double>{monday});
        QCOMPARE(axis.hiddenBefore(), std::vector<double>{0});
        QCOMPARE(axis.breakPositions(), std::vector<double>{5 * 86400});
        QCOMPARE(axis.positions(), (std::vector<double>{0, 86400, 2 * 86400, 3 * 86400, 4 * 86400, 5 * 86400}));
        QCOMPARE(axis.span(), 5.0 * 86400);

        // Every instant of the weekend sits where the next Monday does.
        QCOMPARE(axis.position(double(dates[4]) + kDayMs), 5.0 * 86400);
        QCOMPARE(axis.position(double(utcMs(2024, 1, 14, 3, 0))), 5.0 * 86400);
        QCOMPARE(axis.position(double(dates[5]) - 1), 5.0 * 86400);
        // Before the first cut and past the ends the axis runs linearly.
        QCOMPARE(axis.position(double(dates[4]) + 3600000), 4.0 * 86400 + 3600);
        QCOMPARE(axis.position(double(dates[0]) - kDayMs), -86400.0);
        QCOMPARE(axis.position(double(dates[5]) + 2 * kDayMs), 7.0 * 86400);
    }

    void gapsAreCutByInterval_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<qint64>("gapSeconds");
        QTest::addColumn<bool>("intraday");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<double>("kept"); // seconds of the gap left on the axis

        QTest::newRow("daily 90000 s kept") << u"1D"_s << qint64(90000) << false << false << 90000.0;
        QTest::newRow("daily 90001 s cut") << u"1D"_s << qint64(90001) << false << true << 86400.0;
        QTest::newRow("daily weekend") << u"1D"_s << qint64(259200) << false << true << 86400.0;
        QTest::newRow("15min 3600 s kept") << u"15min"_s << qint64(3600) << true << false << 3600.0;
        QTest::newRow("15min 3601 s cut") << u"15min"_s << qint64(3601) << true << true << 1800.0;
        QTest::newRow("hourly overnight") << u"1h"_s << qint64(17 * 3600) << true << true << 1800.0;
        QTest::newRow("weekly never") << u"1W"_s << qint64(604800) << false << false << 604800.0;
        QTest::newRow("11D is not 1D") << u"11D"_s << qint64(259200) << false << false << 259200.0;
        QTest::newRow("lower-case 1d") << u"1d"_s << qint64(259200) << false << false << 259200.0;
        QTest::newRow("1D with a blank") << u"1D "_s << qint64(259200) << false << false << 259200.0;
    }

    void gapsAreCutByInterval()
    {
        QFETCH(QString, interval);
        QFETCH(qint64, gapSeconds);
        QFETCH(bool, intraday);
        QFETCH(bool, cut);
        QFETCH(double, kept);

        const qint64 start = utcMs(2024, 3, 1, 15, 0);
        const TimeAxis axis({start, start + gapSeconds * 1000}, interval);
        QCOMPARE(axis.intraday(), intraday);
        QCOMPARE(axis.breakStarts().size(), size_t(cut ? 1 : 0));
        QCOMPARE(axis.span(), kept);
        QCOMPARE(axis.positions().back(), kept);
    }

    void cutsAccumulate()
    {
        // Three trading days of 15-minute bars: two overnight cuts.
        const auto dates = sessions({QDate(2024, 1, 8), QDate(2024, 1, 9), QDate(2024, 1, 10)});
        const TimeAxis axis(dates, u"15min");
        QCOMPARE(axis.breakStarts().size(), size_t(2));
        const double dayLength = 25 * 900 + 1800; // 26 bars plus the room after the last
        QCOMPARE(axis.breakPositions(), (std::vector<double>{25 * 900 + 1800, 2 * dayLength}));
        QCOMPARE(axis.hiddenBefore()[0], 0.0);
        QCOMPARE(axis.hiddenBefore()[1], axis.breakEnds()[0] - axis.breakStarts()[0]);
        QCOMPARE(axis.span(), 2 * dayLength + 25 * 900);
        for (size_t i = 0; i < dates.size(); ++i)
            QCOMPARE(axis.position(double(dates[i])), axis.positions()[i]);
    }

    void nearestDate_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("index");

        // Positions 0, 86400 and 4 * 86400 (no cuts under "1W").
        QTest::newRow("below zero") << -5000.0 << 0;
        QTest::newRow("at the first") << 0.0 << 0;
        QTest::newRow("just before half-way") << 43199.0 << 0;
        QTest::newRow("half-way takes the earlier") << 43200.0 << 0;
        QTest::newRow("just past half-way") << 43201.0 << 1;
        QTest::newRow("exact middle date") << 86400.0 << 1;
        QTest::newRow("wide gap half-way") << 2.5 * 86400 << 1;
        QTest::newRow("wide gap past half-way") << 2.5 * 86400 + 1 << 2;
        QTest::newRow("at the last") << 4.0 * 86400 << 2;
        QTest::newRow("beyond the span") << 1e12 << 2;
    }

    void nearestDate()
    {
        QFETCH(double, position);
        QFETCH(int, index);
        const std::vector<qint64> dates{utcMs(2024, 5, 6), utcMs(2024, 5, 7), utcMs(2024, 5, 10)};
        const TimeAxis axis(dates, u"1W");
        QCOMPARE(axis.nearestDate(position), std::optional<qint64>(dates[size_t(index)]));
    }

    // Given the dates a readout is true at, the pointer finds only those of
    // them on the axis; the other dates keep their places for the lines.
    void nearestDateAmongReadoutDates_data()
    {
        QTest::addColumn<QList<int>>("readout"); // days of May 2024
        QTest::addColumn<double>("days");        // axis position in days
        QTest::addColumn<int>("day");
        // Axis dates the 6th to the 10th, one day apart (no cuts under "1W").
        QTest::newRow("nearer the first") << QList{6, 9, 11} << 1.4 << 6;
        QTest::newRow("half-way takes the earlier") << QList{6, 9, 11} << 1.5 << 6;
        QTest::newRow("nearer the second") << QList{6, 9, 11} << 1.6 << 9;
        QTest::newRow("a date between them is passed over") << QList{6, 9, 11} << 1.0 << 6;
        QTest::newRow("one off the axis is never found") << QList{6, 9, 11} << 4.0 << 9;
        QTest::newRow("before the first") << QList{7, 9} << -1.0 << 7;
        QTest::newRow("all of them: every date") << QList{6, 7, 8, 9, 10} << 2.0 << 8;
        QTest::newRow("none on the axis: every date") << QList{4, 11} << 3.0 << 9;
    }
    void nearestDateAmongReadoutDates()
    {
        QFETCH(QList<int>, readout);
        QFETCH(double, days);
        QFETCH(int, day);
        std::vector<qint64> dates, readoutDates;
        for (int d = 6; d <= 10; ++d)
            dates.push_back(utcMs(2024, 5, d));
        for (const int d : readout)
            readoutDates.push_back(utcMs(2024, 5, d));
        const TimeAxis axis(dates, u"1W", {}, readoutDates);
        QCOMPARE(axis.dates(), dates);
        QCOMPARE(axis.nearestDate(days * 86400), std::optional(utcMs(2024, 5, day)));
    }

    void emptyAxisHasNoNearestDate()
    {
        const TimeAxis axis;
        QVERIFY(!axis.nearestDate(0));
        QVERIFY(axis.ticks(800, 70).isEmpty());
    }

    void noTicksWithoutWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -10.0;
    }

    void noTicksWithoutWidth()
    {
        QFETCH(double, width);
        const TimeAxis axis(weekdays(QDate(2024, 1, 1), QDate(2024, 12, 31)), u"1D");
        QVERIFY(axis.ticks(width, 70).isEmpty());
    }

    void yearOfDailyBarsTicksMonths()
    {
        const TimeAxis axis(weekdays(QDate(2024, 7, 1), QDate(2025, 6, 30)), u"1D");
        const auto ticks = axis.ticks(800, 70);
        QVERIFY2(ticks.size() == 11 || ticks.size() == 12, qPrintable(QString::number(ticks.size())));

        const QStringList months{u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s, u"Feb"_s,
                                 u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s};
        QStringList labels;
        for (const auto &tick : ticks) {
            labels << tick.label;
            QCOMPARE(tick.major, tick.label == u"2025"_s);
        }
        QCOMPARE(labels, QStringList(months.mid(0, 5)) << u"2025"_s << months.mid(5));

        // Each tick sits on the first bar of its month (no holidays here).
        const auto january = std::find_if(ticks.begin(), ticks.end(), [](const auto &t) { return t.major; });
        QCOMPARE(january->position, axis.position(double(utcMs(2025, 1, 1, 21, 0))));
        for (qsizetype i = 1; i < ticks.size(); ++i)
            QVERIFY(ticks[i].position > ticks[i - 1].position);
        verifyNoOverlap(ticks, axis, 800);
    }

    void shortDailyRangeTicksEveryDay()
    {
        // A week of daily bars, target 11: the finest unit already has a
        // boundary per day, each one a new day and so major.
        const TimeAxis axis(weekdays(QDate(2025, 1, 6), QDate(2025, 1, 13)), u"1D");
        const auto ticks = axis.ticks(800, 70);
        QStringList labels;
        for (const auto &tick : ticks) {
            QVERIFY(tick.major);
            labels << tick.label;
        }
        QCOMPARE(labels, (QStringList{u"Tue, Jan 7"_s, u"Wed, Jan 8"_s, u"Thu, Jan 9"_s, u"Fri, Jan 10"_s,
                                      u"Mon, Jan 13"_s}));
    }

    // A single date: a day-long axis that ends at it, and the hover finds
    // that date wherever it is.
    void singleDateSpansItsDay()
    {
        const qint64 bar = utcMs(2025, 12, 14, 21, 0);
        const TimeAxis axis(std::vector<qint64>{bar, bar}, u"1D");
        QCOMPARE(axis.dates(), std::vector<qint64>{bar});
        QCOMPARE(axis.span(), 86400.0);
        QCOMPARE(axis.position(double(bar)), 86400.0);
        for (const double x : {-1000.0, 0.0, 43200.0, 86400.0, 200000.0})
            QCOMPARE(axis.nearestDate(x), std::optional(bar));
        QVERIFY(axis.ticks(800, 70).isEmpty());
    }

    // The labels are in the user's locale, with only the fields of their unit.
    void labelsFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("months");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QStringList>("times");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("US") << us << QStringList{u"Mar"_s, u"May"_s, u"Oct"_s}
                            << QStringList{u"Tue, Jan 7"_s, u"Mon, Jan 13"_s}
                            << QStringList{u"10 AM"_s, u"2:30 PM"_s};
        QTest::newRow("German") << german << QStringList{u"März"_s, u"Mai"_s, u"Okt."_s}
                                << QStringList{u"Di., 7. Jan."_s, u"Mo., 13. Jan."_s}
                                << QStringList{u"10:00"_s, u"14:30"_s};
    }
    void labelsFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, months);
        QFETCH(QStringList, days);
        QFETCH(QStringList, times);
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        const auto labels = [](const TimeAxis &axis, double width) {
            QStringList out;
            for (const auto &tick : axis.ticks(width, 70))
                out << tick.label;
            return out;
        };
        const QStringList year = labels(TimeAxis(weekdays(QDate(2024, 7, 1), QDate(2025, 12, 30)), u"1D"), 1200);
        for (const QString &month : months)
            QVERIFY2(year.contains(month), qPrintable(year.join(u" | ")));
        const QStringList week = labels(TimeAxis(weekdays(QDate(2025, 1, 6), QDate(2025, 1, 13)), u"1D"), 800);
        QCOMPARE(week.first(), days.first());
        QCOMPARE(week.last(), days.last());
        const QStringList session = labels(TimeAxis(sessions({QDate(2025, 1, 7)}), u"15min"), 1200);
        for (const QString &time : times)
            QVERIFY2(session.contains(time), qPrintable(session.join(u" | ")));
    }

    void intradayDayTicksHalfHours()
    {
        // One session of 26 bars: 25 quarter-hour boundaries are too many for
        // target 17, the 12 half hours fit.
        const TimeAxis axis(sessions({QDate(2025, 1, 7)}), u"15min");
        const auto ticks = axis.ticks(1200, 70);
        QStringList labels;
        for (const auto &tick : ticks) {
            QVERIFY(!tick.major);
            labels << tick.label;
        }
        QCOMPARE(labels, (QStringList{u"10 AM"_s, u"10:30 AM"_s, u"11 AM"_s, u"11:30 AM"_s, u"12 PM"_s,
                                      u"12:30 PM"_s, u"1 PM"_s, u"1:30 PM"_s, u"2 PM"_s, u"2:30 PM"_s,
                                      u"3 PM"_s, u"3:30 PM"_s}));
        QCOMPARE(ticks.first().position, axis.position(double(easternMs(2025, 1, 7, 10, 0))));
    }

    void overlappingLabelsAreThinned_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("roomy") << 2400.0;
        QTest::newRow("tight") << 900.0;
        QTest::newRow("cramped") << 500.0;
    }

    void overlappingLabelsAreThinned()
    {
        // Three sessions in half hours: each new day is a major tick 1800
        // trading seconds after the last half hour of the day before.
        QFETCH(double, width);
        const QList<QDate> days{QDate(2025, 1, 7), QDate(2025, 1, 8), QDate(2025, 1, 9)};
        const TimeAxis axis(sessions(days), u"15min");
        const auto ticks = axis.ticks(width, 45);
        QVERIFY(!ticks.isEmpty());
        verifyNoOverlap(ticks, axis, width);

        // Day starts are far apart, so no major label overlaps another:
        // both day starts stay, whatever minor labels they pushed out.
        QStringList majors;
        for (const auto &tick : ticks)
            if (tick.major)
                majors << tick.label;
        QCOMPARE(majors, (QStringList{u"Wed, Jan 8"_s, u"Thu, Jan 9"_s}));
    }

    void crowdedMajorsKeepTheEarlier()
    {
        // Two months of daily bars at a small spacing: every tick is a major
        // day label and a later one that overlaps is dropped.
        const TimeAxis axis(weekdays(QDate(2025, 1, 1), QDate(2025, 2, 28)), u"1D");
        const auto ticks = axis.ticks(700, 17);
        QVERIFY(ticks.size() > 2);
        QCOMPARE(ticks.first().label, u"Thu, Jan 2"_s);
        for (const auto &tick : ticks)
            QVERIFY(tick.major);
        verifyNoOverlap(ticks, axis, 700);
        // At 17 points a day no two neighbouring days both fit.
        for (qsizetype i = 1; i < ticks.size(); ++i) {
            const auto gap = ticks[i].position - ticks[i - 1].position;
            QVERIFY(gap > 86400);
        }
    }

    void longRangesTickByYears()
    {
        // Forty years of month-end bars under "1M": no cuts, year or
        // five-year ticks.
        std::vector<qint64> dates;
        for (int y = 1985; y < 2025; ++y)
            for (int m = 1; m <= 12; ++m)
                dates.push_back(utcMs(y, m, 28));
        const TimeAxis axis(dates, u"1M");
        const auto ticks = axis.ticks(800, 70);
        QVERIFY(!ticks.isEmpty());
        for (const auto &tick : ticks) {
            QVERIFY(!tick.major);
            QCOMPARE(tick.label.size(), 4);
            QCOMPARE(tick.label.toInt() % 5, 0);
        }
    }
};

void TestTimeAxis::calendarTimeWhateverTheStride_data()
{
    QTest::addColumn<int>("firstYear");
    QTest::addColumn<int>("lastYear");
    QTest::addColumn<int>("tickers");
    QTest::addColumn<int>("lateYear");
    // Three lines sampled every third day, one late starter every day.
    QTest::newRow("5 years, one late starter") << 2020 << 2025 << 3 << 2023;
    // 201 lines sampled every 21st day; late starters every 10th day.
    QTest::newRow("40 years, 201 tickers") << 1985 << 2025 << 201 << 2010;
}

// Equal stretches of trading time get equal width: every 1 January lies as
// far from the one before, before and after a late starter begins.
void TestTimeAxis::calendarTimeWhateverTheStride()
{
    QFETCH(int, firstYear);
    QFETCH(int, lastYear);
    QFETCH(int, tickers);
    QFETCH(int, lateYear);
    QList<QPair<QString, QDate>> lines;
    for (int i = 0; i < tickers; ++i)
        lines.append({u"T%1"_s.arg(i), i == 1 ? QDate(lateYear, 3, 1) : QDate(firstYear, 1, 2)});
    QStringList symbols;
    for (const auto &line : lines)
        symbols << line.first;
    const Comparison listed =
        buildComparison(dailyReply(QDate(firstYear, 1, 2), QDate(lastYear, 6, 30), lines), symbols, u"T0"_s, {});
    // Every line is sampled at the same dates: from its first bar on, the
    // late starter's points are the others'.
    const auto datesOf = [](const ChartSeries &s, qint64 from) {
        QList<qint64> out;
        for (const ChartPoint &p : s.points)
            if (p.date >= from)
                out.append(p.date);
        return out;
    };
    const qint64 lateStart = listed.series.at(1).points.first().date;
    QCOMPARE(datesOf(listed.series.at(1), lateStart), datesOf(listed.series.at(0), lateStart));
    QVERIFY(!listed.tradingDates.isEmpty());

    const TimeAxis axis(listed);
    QList<double> years;
    for (int y = firstYear + 1; y <= lastYear; ++y)
        years.append(axis.position(double(utcMs(y, 1, 1))));
    double mean = 0;
    for (qsizetype i = 1; i < years.size(); ++i)
        mean += years[i] - years[i - 1];
    mean /= double(years.size() - 1);
    for (qsizetype i = 1; i < years.size(); ++i) {
        const double width = years[i] - years[i - 1];
        QVERIFY2(std::abs(width - mean) <= 0.02 * mean,
                 qPrintable(u"%1: %2 days against %3"_s.arg(firstYear + i).arg(width / 86400).arg(mean / 86400)));
    }
    // The nights, weekends and holidays are still cut: a year is its
    // trading days wide, not its calendar days.
    QVERIFY(mean / 86400 < 262);
    QVERIFY(mean / 86400 > 248);
    // The hover still lands on sampled dates only.
    QSet<qint64> sampled;
    for (const ChartSeries &s : listed.series)
        for (const ChartPoint &p : s.points)
            sampled.insert(p.date);
    QCOMPARE(qsizetype(axis.dates().size()), sampled.size());
}

QTEST_MAIN(TestTimeAxis)
#include "tst_timeaxis.moc"
