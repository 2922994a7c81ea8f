/*
 * Holds the fixed table of historical scenarios, looks scenarios up by id, and clamps a day range
 * to a number of years. groups builds the table once in a function-local static and returns a
 * reference to it; find walks that table in menu order. clamp reads both days through DateLabel
 * and takes the end, or now, as its anchor. It then raises the start to a floor counted back in
 * whole calendar years. The result always carries the end as the parser formats it.
 */
#include "model/Scenario.h"

#include "model/DateLabel.h"
#include "model/MarketTime.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kv {

namespace {
// Well inside both int and the span QDateTime can hold.
constexpr double maxCalendarYears = 100'000'000;
} // namespace

// The table is built on the first call and lives to program exit, so callers may keep the returned
// reference. A scenario whose end is nullopt is still running.
const QList<Scenario::Group> &Scenario::groups()
{
    static const QList<Group> table = {
        {u"Corrections and Crisis"_s,
         {
             {u"ltcm-crisis"_s, u"LTCM Crisis (1998)"_s, u"1998-08-01"_s, u"1998-10-15"_s},
             {u"dotcom-bust"_s, u"Dot-com Bust (2000-2002)"_s, u"2000-03-10"_s, u"2002-10-09"_s},
             {u"911-reaction"_s, u"9/11 Market Reaction"_s, u"2001-09-10"_s, u"2001-09-21"_s},
             {u"financial-crisis"_s, u"Financial Crisis (2007-2009)"_s, u"2007-10-09"_s, u"2009-03-09"_s},
             {u"brexit"_s, u"Brexit Vote (Jun 2016)"_s, u"2016-06-20"_s, u"2016-07-08"_s},
             {u"q4-2018"_s, u"Q4 2018 Selloff"_s, u"2018-10-01"_s, u"2018-12-24"_s},
             {u"covid-crash"_s, u"COVID Crash (Feb-Mar 2020)"_s, u"2020-02-19"_s, u"2020-03-23"_s},
             {u"2022-bear"_s, u"2022 Bear Market"_s, u"2022-01-01"_s, u"2022-10-13"_s},
             {u"banking-crisis-2023"_s, u"2023 Banking Crisis"_s, u"2023-03-08"_s, u"2023-03-20"_s},
             {u"liberation-day"_s, u"Liberation Day Crash (Apr 2025)"_s, u"2025-04-02"_s, u"2025-04-08"_s},
             {u"iran-war-correction"_s, u"Iran War Correction (Jan-Mar 2026)"_s, u"2026-01-28"_s, u"2026-03-30"_s},
         }},
        {u"Bull Periods"_s,
         {
             {u"dotcom-boom"_s, u"Dot-com Boom (1995-2000)"_s, u"1995-01-01"_s, u"2000-03-10"_s},
             {u"housing-boom"_s, u"Housing Boom (2003-2007)"_s, u"2003-01-01"_s, u"2007-10-09"_s},
             {u"recovery"_s, u"Bull Market (2009-2020)"_s, u"2009-03-09"_s, u"2020-02-19"_s},
             {u"faang-era"_s, u"FAANG Dominance (2013-2021)"_s, u"2013-01-01"_s, u"2021-12-31"_s},
             {u"covid-recovery"_s, u"COVID Recovery (2020-2021)"_s, u"2020-03-23"_s, u"2021-12-31"_s},
             {u"ai-boom"_s, u"AI Boom (2023-Present)"_s, u"2023-01-01"_s, std::nullopt},
             {u"iran-war-recovery"_s, u"Iran War Recovery (Mar-Apr 2026)"_s, u"2026-03-30"_s, u"2026-04-15"_s},
         }},
        {u"Mixed Periods"_s,
         {
             {u"meme-stocks"_s, u"Meme Stock Mania (Jan 2021)"_s, u"2021-01-11"_s, u"2021-02-05"_s},
             {u"rate-hikes"_s, u"Rate Hike Cycle (2022-2023)"_s, u"2022-03-16"_s, u"2023-07-26"_s},
         }},
    };
    return table;
}

std::optional<Scenario> Scenario::find(QStringView id)
{
    // Groups are searched in order, so if an id were listed twice the first one in menu order
    // would be returned.
    for (const auto &group : groups())
        for (const auto &scenario : group.scenarios)
            if (scenario.id == id)
                return scenario;
    return std::nullopt;
}

Scenario::Clamped Scenario::clamp(const QString &start, const std::optional<QString> &end,
                                  double maxYears, const QDateTime &now)
{
    const DayParser &parser = DateLabel::parser();
    std::optional<QDateTime> endDate;
    // An end that dayAt cannot read leaves endDate empty, so the range ends at `now`, just as with
    // a missing end.
    if (end)
        endDate = DateLabel::dayAt(*end);
    const QDateTime endInstant = endDate ? *endDate : now;
    // The end is formatted again even when it was given, so callers get the parser's form of the
    // day.
    const QString endText = parser.string(endInstant);

    const auto startDate = DateLabel::dayAt(start);
    // An unreadable start is returned as given and never flagged; the end is still formatted.
    if (!startDate)
        return {start, endText, false};

    // Calendar years back from the end day, counted in UTC like the days
    // themselves: in a local zone, a daylight-saving difference between the
    // two years would move the floor off midnight and flag a start that is
    // not raised. A count the calendar cannot reach leaves the start as it is.
    QDateTime floor = *startDate;
    // Fractional years are dropped toward zero: 2.9 gives 2. NaN and infinity fail the finite test
    // and leave the floor at the start, so nothing is raised.
    const double years = std::trunc(maxYears);
    // The bound keeps the cast to int in range for any finite input.
    if (std::isfinite(years) && std::abs(years) <= maxCalendarYears) {
        // Example: an end at midnight UTC with maxYears 10 gives midnight UTC on the same calendar
        // day ten years earlier.
        const QDateTime shifted = endInstant.toTimeZone(MarketTime::utc()).addYears(-static_cast<int>(years));
        // If addYears yields an invalid date, the floor stays at the start, and the start then
        // passes unchanged.
        if (shifted.isValid())
            floor = shifted;
    }
    // Only a start strictly before the floor is raised; a start equal to the floor stays and
    // reports false.
    if (*startDate < floor)
        return {parser.string(floor), endText, true};
    return {start, endText, false};
}

size_t qHash(const Scenario &s, size_t seed)
{
    // The presence of an end is hashed beside its text, matching equality, which tells a missing
    // end from a present one.
    return qHashMulti(seed, s.id, s.label, s.start, s.end.has_value(), s.end.value_or(QString()));
}

} // namespace kv
