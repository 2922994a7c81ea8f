/*
 * Tests the model's day and market-time texts, the strict day parser, timeframe codes, the
 * scenario table and its lookup, list-period labels and identity, and clamping a scenario range to
 * a maximum span. Cases that depend on the machine's zone run under ScopedTimeZone, which sets TZ
 * and calls tzset so the C library rereads it. The expected texts stay the same in every zone,
 * which shows day texts are read and written in UTC. Cases that depend on locale set the default
 * QLocale, and initTestCase and cleanup put US English back so one row's locale cannot leak into
 * the next.
 */
#include "model/DateLabel.h"
#include "model/ListPeriod.h"
#include "model/MarketTime.h"

#include <QLocale>
#include "model/Scenario.h"
#include "model/Timeframe.h"

#include "support/TestSupport.h"

#include <QSet>
#include <QTest>

#include <ctime>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {
// Sets the process time zone for the life of this object.
class ScopedTimeZone {
public:
    // tzset must run after TZ is set, or the C library keeps converting times in the zone it read
    // before.
    explicit ScopedTimeZone(const QByteArray &tz) : m_env(std::make_unique<test::ScopedEnv>("TZ", tz)) { tzset(); }
    ~ScopedTimeZone()
    {
        // The variable is put back before tzset runs; if the member were left to its implicit
        // destruction after the body, tzset would reread the test's zone and later tests would
        // inherit it.
        m_env.reset();
        tzset();
    }

private:
    // Held by pointer only so the destructor can end it at a chosen point, ahead of the tzset
    // call.
    std::unique_ptr<test::ScopedEnv> m_env;
};

// Builds a UTC instant, at midnight when hour and minute are left out, so expected values never
// depend on the process zone.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}
} // namespace

namespace kv {
// Declared in kv so QCOMPARE finds it by argument-dependent lookup and prints a failing Clamped as
// "(start, end, truncated)"; the framework releases the returned buffer.
char *toString(const Scenario::Clamped &c)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(c.start, c.end, c.truncated ? u"true" : u"false"));
}
} // namespace kv

class TestPeriods : public QObject {
    Q_OBJECT

private slots:
    // US English is the base every slot expects; localisedDayTexts is the only slot that changes
    // it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Rows differ only in the process zone, one far east and one west of UTC, so a day shifted by
    // local conversion would show up.
    void dayTexts_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::newRow("UTC") << "UTC"_ba;
        QTest::newRow("Auckland") << "Pacific/Auckland"_ba;
        QTest::newRow("Los Angeles") << "America/Los_Angeles"_ba;
    }

    void dayTexts()
    {
        QFETCH(QByteArray, tz);
        ScopedTimeZone zone(tz);
        const auto day = DateLabel::parser().date(u"2025-01-06");
        QVERIFY(day);
        // The parsed day is midnight UTC in every zone, not local midnight.
        QCOMPARE(day->toMSecsSinceEpoch(), utc(2025, 1, 6).toMSecsSinceEpoch());
        QCOMPARE(DateLabel::parser().string(*day), u"2025-01-06"_s);
        // Any instant of a UTC day writes as that day, wherever the machine is.
        QCOMPARE(DateLabel::parser().string(utc(2025, 1, 6, 23, 59)), u"2025-01-06"_s);

        // DateLabel::day accepts a bare day or a full ISO timestamp; unreadable text comes back
        // unchanged and an empty string stays empty.
        QCOMPARE(DateLabel::day(u"2025-01-06"_s), u"Jan 6, 2025"_s);
        QCOMPARE(DateLabel::day(u"2025-01-06T21:00:00Z"_s), u"Jan 6, 2025"_s);
        QCOMPARE(DateLabel::day(u"soon"_s), u"soon"_s);
        QCOMPARE(DateLabel::day(QString()), QString());

        // 15:45 in New York in winter and 13:05 in summer.
        QCOMPARE(MarketTime::time(utc(2025, 1, 6, 20, 45)), u"3:45 PM ET"_s);
        // dateTime leaves the year out, which time alone never shows.
        QCOMPARE(MarketTime::dateTime(utc(2025, 1, 6, 20, 45)), u"Jan 6, 3:45 PM ET"_s);
        QCOMPARE(MarketTime::time(utc(2025, 7, 1, 17, 5)), u"1:05 PM ET"_s);
        // 04:00 UTC in summer is midnight in New York, so this checks that hour zero reads as 12
        // AM on the 12-hour clock.
        QCOMPARE(MarketTime::dateTime(utc(2025, 7, 1, 4, 0)), u"Jul 1, 12:00 AM ET"_s);
    }

    // The German month and the British time are taken from QLocale itself, so the rows hold
    // whatever the installed locale data produces for those parts.
    void localisedDayTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("dateTime");
        const QLocale german(QLocale::German, QLocale::Germany);
        const QString jan = german.monthName(1, QLocale::ShortFormat);
        QTest::newRow("German") << german << u"6. %1 2025"_s.arg(jan) << u"15:45 ET"_s << u"6. %1, 15:45 ET"_s.arg(jan);
        const QLocale british(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("British") << british << u"6 Jan 2025"_s << british.toString(QTime(15, 45), QLocale::ShortFormat) + u" ET"_s
                                 << u"6 Jan, "_s + british.toString(QTime(15, 45), QLocale::ShortFormat) + u" ET"_s;
        // No locale chosen: US English.
        QTest::newRow("C") << QLocale::c() << u"Jan 6, 2025"_s << u"3:45 PM ET"_s << u"Jan 6, 3:45 PM ET"_s;
    }

    // Days and market times a user reads follow the user's locale; the day
    // texts that travel stay "yyyy-MM-dd".
    void localisedDayTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, day);
        QFETCH(QString, time);
        QFETCH(QString, dateTime);
        // Sets the process-wide default that DateLabel and MarketTime pick up; cleanup restores US
        // English after each row.
        QLocale::setDefault(locale);
        QCOMPARE(DateLabel::day(u"2025-01-06"_s), day);
        QCOMPARE(MarketTime::time(utc(2025, 1, 6, 20, 45)), time);
        QCOMPARE(MarketTime::dateTime(utc(2025, 1, 6, 20, 45)), dateTime);
        // Locale never reaches the parser: it writes and reads the ISO day under every row.
        QCOMPARE(DateLabel::parser().string(utc(2025, 1, 6)), u"2025-01-06"_s);
        QVERIFY(DateLabel::parser().date(u"2025-01-06"));
    }

    // Each row must be rejected: two-digit month and day are required, the calendar day must
    // exist, year zero and a sign are refused, only dashes separate, and no trailing text or empty
    // input is allowed.
    void dayParserIsStrict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("single digits") << u"2025-1-6"_s;
        QTest::newRow("invalid day") << u"2025-02-30"_s;
        QTest::newRow("month 13") << u"2025-13-01"_s;
        QTest::newRow("year zero") << u"0000-01-01"_s;
        QTest::newRow("signed") << u"+025-01-06"_s;
        QTest::newRow("slashes") << u"2025/01/06"_s;
        QTest::newRow("trailing") << u"2025-01-06Z"_s;
        QTest::newRow("empty") << QString();
    }

    void dayParserIsStrict()
    {
        QFETCH(QString, text);
        QVERIFY(!DateLabel::parser().date(text));
    }

    void timeframeRawValues()
    {
        // Lists every code in allCases order; comparing whole lists checks order and count as well
        // as content.
        const QStringList expected = {u"1D"_s, u"2D"_s, u"3D"_s, u"1W"_s, u"15D"_s, u"1M"_s, u"2M"_s, u"3M"_s,
                                      u"6M"_s, u"9M"_s, u"YTD"_s, u"1Y"_s, u"2Y"_s, u"3Y"_s, u"4Y"_s, u"5Y"_s,
                                      u"7Y"_s, u"10Y"_s, u"15Y"_s, u"20Y"_s, u"25Y"_s, u"30Y"_s, u"35Y"_s, u"40Y"_s};
        QStringList all;
        // Each code must map back to its own case, and only the one-, two- and three-day frames
        // count as intraday.
        for (Timeframe t : timeframe::allCases) {
            all << rawValue(t);
            QCOMPARE(timeframeFromRaw(rawValue(t)), t);
            QCOMPARE(isIntraday(t), t == Timeframe::oneDay || t == Timeframe::twoDay || t == Timeframe::threeDay);
        }
        QCOMPARE(all, expected);
        QCOMPARE(rawValue(Timeframe::fifteenDay), u"15D"_s);

        // primary is a 12-case subset of allCases, in the same relative order.
        QStringList primary;
        for (Timeframe t : timeframe::primary)
            primary << rawValue(t);
        QCOMPARE(primary, (QStringList{u"1D"_s, u"3D"_s, u"1W"_s, u"1M"_s, u"3M"_s, u"6M"_s, u"YTD"_s, u"1Y"_s,
                                       u"3Y"_s, u"5Y"_s, u"10Y"_s, u"20Y"_s}));
    }

    // exact is what timeframeFromRaw gives, or -1 when it rejects the text; stored is what
    // storedTimeframe gives, which never fails and falls back to one year.
    void timeframeFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("exact");  // -1: none
        QTest::addColumn<int>("stored"); // as read from a stored list
        QTest::newRow("YTD") << u"YTD"_s << int(Timeframe::ytd) << int(Timeframe::ytd);
        // The exact reader is case-sensitive, while the stored reader accepts lower case, as the
        // ytd, 1y and 3d rows show.
        QTest::newRow("ytd") << u"ytd"_s << -1 << int(Timeframe::ytd);
        QTest::newRow("1y") << u"1y"_s << -1 << int(Timeframe::oneYear);
        QTest::newRow("3d") << u"3d"_s << -1 << int(Timeframe::threeDay);
        QTest::newRow("15D") << u"15D"_s << int(Timeframe::fifteenDay) << int(Timeframe::fifteenDay);
        // Neither reader trims, so a leading space makes the stored reader fall back to one year.
        QTest::newRow("space") << u" 1W"_s << -1 << int(Timeframe::oneYear);
        QTest::newRow("unknown") << u"6Y"_s << -1 << int(Timeframe::oneYear);
        QTest::newRow("empty") << QString() << -1 << int(Timeframe::oneYear);
    }

    void timeframeFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, exact);
        QFETCH(int, stored);
        const auto t = timeframeFromRaw(text);
        QCOMPARE(t.has_value(), exact >= 0);
        if (t)
            QCOMPARE(int(*t), exact);
        QCOMPARE(int(storedTimeframe(text)), stored);
    }

    // Every scenario, in menu order, exactly as the product lists them.
    void scenarioTable()
    {
        // end is an empty string for an open scenario, since the table is written as plain
        // strings.
        struct Row {
            QString group, id, label, start, end; // end: none when open
        };
        const QList<Row> expected{
        {u"Corrections and Crisis"_s, u"ltcm-crisis"_s, u"LTCM Crisis (1998)"_s, u"1998-08-01"_s, u"1998-10-15"_s},
        {u"Corrections and Crisis"_s, u"dotcom-bust"_s, u"Dot-com Bust (2000-2002)"_s, u"2000-03-10"_s, u"2002-10-09"_s},
        {u"Corrections and Crisis"_s, u"911-reaction"_s, u"9/11 Market Reaction"_s, u"2001-09-10"_s, u"2001-09-21"_s},
        {u"Corrections and Crisis"_s, u"financial-crisis"_s, u"Financial Crisis (2007-2009)"_s, u"2007-10-09"_s, u"2009-03-09"_s},
        {u"Corrections and Crisis"_s, u"brexit"_s, u"Brexit Vote (Jun 2016)"_s, u"2016-06-20"_s, u"2016-07-08"_s},
        {u"Corrections and Crisis"_s, u"q4-2018"_s, u"Q4 2018 Selloff"_s, u"2018-10-01"_s, u"2018-12-24"_s},
        {u"Corrections and Crisis"_s, u"covid-crash"_s, u"COVID Crash (Feb-Mar 2020)"_s, u"2020-02-19"_s, u"2020-03-23"_s},
        {u"Corrections and Crisis"_s, u"2022-bear"_s, u"2022 Bear Market"_s, u"2022-01-01"_s, u"2022-10-13"_s},
        {u"Corrections and Crisis"_s, u"banking-crisis-2023"_s, u"2023 Banking Crisis"_s, u"2023-03-08"_s, u"2023-03-20"_s},
        {u"Corrections and Crisis"_s, u"liberation-day"_s, u"Liberation Day Crash (Apr 2025)"_s, u"2025-04-02"_s, u"2025-04-08"_s},
        {u"Corrections and Crisis"_s, u"iran-war-correction"_s, u"Iran War Correction (Jan-Mar 2026)"_s, u"2026-01-28"_s, u"2026-03-30"_s},
        {u"Bull Periods"_s, u"dotcom-boom"_s, u"Dot-com Boom (1995-2000)"_s, u"1995-01-01"_s, u"2000-03-10"_s},
        {u"Bull Periods"_s, u"housing-boom"_s, u"Housing Boom (2003-2007)"_s, u"2003-01-01"_s, u"2007-10-09"_s},
        {u"Bull Periods"_s, u"recovery"_s, u"Bull Market (2009-2020)"_s, u"2009-03-09"_s, u"2020-02-19"_s},
        {u"Bull Periods"_s, u"faang-era"_s, u"FAANG Dominance (2013-2021)"_s, u"2013-01-01"_s, u"2021-12-31"_s},
        {u"Bull Periods"_s, u"covid-recovery"_s, u"COVID Recovery (2020-2021)"_s, u"2020-03-23"_s, u"2021-12-31"_s},
        {u"Bull Periods"_s, u"ai-boom"_s, u"AI Boom (2023-Present)"_s, u"2023-01-01"_s, QString()},
        {u"Bull Periods"_s, u"iran-war-recovery"_s, u"Iran War Recovery (Mar-Apr 2026)"_s, u"2026-03-30"_s, u"2026-04-15"_s},
        {u"Mixed Periods"_s, u"meme-stocks"_s, u"Meme Stock Mania (Jan 2021)"_s, u"2021-01-11"_s, u"2021-02-05"_s},
        {u"Mixed Periods"_s, u"rate-hikes"_s, u"Rate Hike Cycle (2022-2023)"_s, u"2022-03-16"_s, u"2023-07-26"_s},
        };
        QList<Row> actual;
        // Flattens the groups in menu order into rows, mapping a missing end to an empty string so
        // the two can be compared.
        for (const auto &g : Scenario::groups())
            for (const auto &s : g.scenarios)
                actual.append({g.label, s.id, s.label, s.start, s.end.value_or(QString())});
        // Checked first so the indexed loop below stays in range.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const Row &e = expected[i], &a = actual[i];
            QCOMPARE(a.group, e.group);
            QCOMPARE(a.id, e.id);
            QCOMPARE(a.label, e.label);
            QCOMPARE(a.start, e.start);
            QCOMPARE(a.end, e.end);
            // Each id must also be found by find, with an end present exactly when the table gives
            // one.
            QCOMPARE(Scenario::find(e.id)->end.has_value(), !e.end.isEmpty());
        }

        const auto recovery = Scenario::find(u"recovery");
        QVERIFY(recovery);
        QCOMPARE(recovery->label, u"Bull Market (2009-2020)"_s);
        QCOMPARE(recovery->start, u"2009-03-09"_s);
        QCOMPARE(recovery->end, u"2020-02-19"_s);
        // Lookup is exact: a case change or a trailing space finds nothing.
        QVERIFY(!Scenario::find(u"Recovery"));
        QVERIFY(!Scenario::find(u"recovery "));
        const auto aiBoom = Scenario::find(u"ai-boom");
        QVERIFY(aiBoom && !aiBoom->end);
    }

    // A known scenario names the period, even when a custom start and end are also set; its label
    // drops a trailing parenthesised note and otherwise stays whole. An unknown id gives
    // "Scenario", a start without a scenario gives "Custom range" even with no end, and otherwise
    // the preset's code is the label.
    void listPeriodLabel_data()
    {
        QTest::addColumn<ListPeriod>("period");
        QTest::addColumn<QString>("label");
        QTest::newRow("preset") << ListPeriod{.preset = Timeframe::oneYear} << u"1Y"_s;
        QTest::newRow("ytd") << ListPeriod{.preset = Timeframe::ytd} << u"YTD"_s;
        QTest::newRow("covid") << ListPeriod{.preset = Timeframe::oneYear, .scenario = u"covid-crash"_s} << u"COVID Crash"_s;
        QTest::newRow("open scenario") << ListPeriod{.preset = Timeframe::oneYear, .scenario = u"ai-boom"_s} << u"AI Boom"_s;
        QTest::newRow("no note") << ListPeriod{.preset = Timeframe::oneYear, .scenario = u"911-reaction"_s} << u"9/11 Market Reaction"_s;
        QTest::newRow("no note 2") << ListPeriod{.preset = Timeframe::oneYear, .scenario = u"q4-2018"_s} << u"Q4 2018 Selloff"_s;
        QTest::newRow("unknown id") << ListPeriod{.preset = Timeframe::oneYear, .scenario = u"moon-landing"_s} << u"Scenario"_s;
        QTest::newRow("scenario and start")
            << ListPeriod{.preset = Timeframe::oneYear, .scenario = u"brexit"_s, .start = u"2016-06-20"_s, .end = u"2016-07-08"_s} << u"Brexit Vote"_s;
        QTest::newRow("custom range")
            << ListPeriod{.preset = Timeframe::fiveYear, .start = u"2020-01-01"_s, .end = u"2021-01-01"_s} << u"Custom range"_s;
        QTest::newRow("custom open range")
            << ListPeriod{.preset = Timeframe::fiveYear, .start = u"2020-01-01"_s} << u"Custom range"_s;
    }

    void listPeriodLabel()
    {
        QFETCH(ListPeriod, period);
        QFETCH(QString, label);
        QCOMPARE(period.label(), label);
    }

    void listPeriodIdentity()
    {
        // Positional initialisation: preset, then scenario; start and end are left unset.
        const ListPeriod a{Timeframe::oneYear, u"brexit"_s};
        ListPeriod b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // The hash differs too, so a set or hash keyed on periods keeps the two apart.
        b.end = QString();
        QVERIFY(a != b); // an empty end is not a missing end
        QVERIFY(qHash(a) != qHash(b));
    }

    // expected holds the start, the end and whether the start was raised to meet the span limit.
    void clamp_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("start");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<double>("maxYears");
        QTest::addColumn<Scenario::Clamped>("expected");
        const std::optional<QString> end = u"2026-04-15"_s;
        // The floor is the end's month and day, maxYears years earlier; a start below it is raised
        // to the floor and marked truncated. The rows in other zones give the same days, so the
        // arithmetic works on calendar days, not local instants.
        QTest::newRow("raised") << "UTC"_ba << u"1950-01-01"_s << end << 40.0
                                << Scenario::Clamped{u"1986-04-15"_s, u"2026-04-15"_s, true};
        QTest::newRow("raised, Tokyo") << "Asia/Tokyo"_ba << u"1950-01-01"_s << end << 40.0
                                       << Scenario::Clamped{u"1986-04-15"_s, u"2026-04-15"_s, true};
        // A start exactly on the floor is kept and not marked truncated; one day earlier, as in
        // the Berlin row, is raised.
        QTest::newRow("on the floor, Los Angeles") << "America/Los_Angeles"_ba << u"1986-04-15"_s << end << 40.0
                                                   << Scenario::Clamped{u"1986-04-15"_s, u"2026-04-15"_s, false};
        QTest::newRow("raised, Berlin") << "Europe/Berlin"_ba << u"1986-04-14"_s << end << 40.0
                                        << Scenario::Clamped{u"1986-04-15"_s, u"2026-04-15"_s, true};
        QTest::newRow("on the floor") << "UTC"_ba << u"1986-04-15"_s << end << 40.0
                                      << Scenario::Clamped{u"1986-04-15"_s, u"2026-04-15"_s, false};
        // The fraction of a year is dropped, so 40.9 sets the same floor as 40.
        QTest::newRow("fraction of a year ignored") << "UTC"_ba << u"1986-04-15"_s << end << 40.9
                                                    << Scenario::Clamped{u"1986-04-15"_s, u"2026-04-15"_s, false};
        // An end carrying a time is cut back to its day.
        QTest::newRow("end with time") << "UTC"_ba << u"2013-01-01"_s << std::optional(u"2021-12-31T00:00:00Z"_s)
                                       << 40.0 << Scenario::Clamped{u"2013-01-01"_s, u"2021-12-31"_s, false};
        // A start that is not raised comes back as the exact text given, trailing words and
        // unreadable text alike.
        QTest::newRow("start kept as given") << "UTC"_ba << u"2013-01-01 and more"_s << end << 40.0
                                             << Scenario::Clamped{u"2013-01-01 and more"_s, u"2026-04-15"_s, false};
        QTest::newRow("start raised from long text") << "UTC"_ba << u"1900-01-01T00:00:00Z"_s << end << 10.0
                                                     << Scenario::Clamped{u"2016-04-15"_s, u"2026-04-15"_s, true};
        QTest::newRow("unparseable start") << "UTC"_ba << u"whenever"_s << end << 40.0
                                           << Scenario::Clamped{u"whenever"_s, u"2026-04-15"_s, false};
        // One year before a leap day lands on the 28th, since the year before has no 29th.
        QTest::newRow("leap day end") << "UTC"_ba << u"2000-01-01"_s << std::optional(u"2024-02-29"_s) << 1.0
                                      << Scenario::Clamped{u"2023-02-28"_s, u"2024-02-29"_s, true};
        // When the floor cannot be formed, from a huge cap or NaN, the start is left as given and
        // not truncated.
        QTest::newRow("unreachable calendar") << "UTC"_ba << u"1950-01-01"_s << end << 1e15
                                              << Scenario::Clamped{u"1950-01-01"_s, u"2026-04-15"_s, false};
        QTest::newRow("not a number") << "UTC"_ba << u"1950-01-01"_s << end << qQNaN()
                                      << Scenario::Clamped{u"1950-01-01"_s, u"2026-04-15"_s, false};
    }

    void clamp()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QString, start);
        QFETCH(std::optional<QString>, end);
        QFETCH(double, maxYears);
        QFETCH(Scenario::Clamped, expected);
        // The row's zone is held for the whole call, so clamp runs under that machine zone.
        ScopedTimeZone zone(tz);
        QCOMPARE(Scenario::clamp(start, end, maxYears), expected);
    }

    void clampWithoutUsableEndCountsFromNow()
    {
        ScopedTimeZone zone("UTC");
        const QDateTime now = utc(2030, 6, 1, 23, 30);
        // With no end, the end is the UTC day of the now passed in; 23:30 UTC still counts as that
        // day.
        const auto missing = Scenario::clamp(u"2020-02-19"_s, std::nullopt, 40, now);
        QCOMPARE(missing, (Scenario::Clamped{u"2020-02-19"_s, u"2030-06-01"_s, false}));
        // An end that does not parse is treated like a missing one.
        QCOMPARE(Scenario::clamp(u"2020-02-19"_s, u"later"_s, 40, now), missing);
        // The floor counts back forty years from now's day, so a start below it is raised and
        // marked truncated.
        QCOMPARE(Scenario::clamp(u"1980-01-01"_s, u"later"_s, 40, now),
                 (Scenario::Clamped{u"1990-06-01"_s, u"2030-06-01"_s, true}));

        // The real clock gives today's UTC day.
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        // Without a now argument, clamp reads the real clock.
        QCOMPARE(Scenario::clamp(u"2020-02-19"_s, std::nullopt, 40).end, today);
    }
};

// Builds a main that runs every private slot under a core application without a GUI.
QTEST_GUILESS_MAIN(TestPeriods)
#include "tst_periods.moc"
