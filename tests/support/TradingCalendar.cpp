/*
 * Decides which dates are US exchange trading days from the weekday, a set of rule-based holidays
 * and a fixed list of special closures. For a given last day, it builds an ascending vector of
 * Julian day numbers that starts at the first sample day. The index lookups search that vector by
 * binary search. Static helpers turn a day into epoch milliseconds, either at the 09:30 New York
 * open or at midnight UTC.
 */
#include "TradingCalendar.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace kv::test {

namespace {

QDate easterSunday(int year)
{
    // Anonymous Gregorian computus.
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // Worked for 2025: a = 11, b = 20, h = 23, l = 6, m = 0, so month = 143 / 31 = 4 and day = 143
    // % 31 + 1 = 20, which is Sunday 20 April.
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

// The n-th given weekday of a month (n = -1: the last one).
QDate nthWeekday(int year, int month, int weekday, int n)
{
    // A negative n walks back from the month's last day to the wanted weekday.
    if (n < 0) {
        QDate d(year, month, QDate(year, month, 1).daysInMonth());
        while (d.dayOfWeek() != weekday)
            d = d.addDays(-1);
        return d;
    }
    QDate d(year, month, 1);
    while (d.dayOfWeek() != weekday)
        d = d.addDays(1);
    // Example: for the third Monday of February 2025, 1 February is a Saturday, so the walk
    // reaches Monday 3 February, and 14 more days give 17 February.
    return d.addDays(7 * (n - 1));
}

// A fixed-date holiday moves to Friday when it falls on a Saturday and to
// Monday when it falls on a Sunday.
QDate observed(QDate d)
{
    if (d.dayOfWeek() == Qt::Saturday)
        return d.addDays(-1);
    if (d.dayOfWeek() == Qt::Sunday)
        return d.addDays(1);
    return d;
}

// Closures outside the regular holiday rules.
constexpr std::array<std::array<int, 3>, 12> specialClosures = {{
    {1985, 9, 27}, {1994, 4, 27}, {2001, 9, 11}, {2001, 9, 12}, {2001, 9, 13}, {2001, 9, 14},
    {2004, 6, 11}, {2007, 1, 2}, {2012, 10, 29}, {2012, 10, 30}, {2018, 12, 5}, {2025, 1, 9},
}};

} // namespace

bool TradingCalendar::isHoliday(QDate day)
{
    const int y = day.year();
    for (const auto &c : specialClosures)
        if (day == QDate(c[0], c[1], c[2]))
            return true;
    // New Year's Day on a Saturday is not made up on the Friday before.
    const QDate newYear(y, 1, 1);
    if (day == (newYear.dayOfWeek() == Qt::Sunday ? newYear.addDays(1) : newYear))
        return true;
    // The January Monday counts only from 1998 on; earlier Januaries trade on it.
    if (y >= 1998 && day == nthWeekday(y, 1, Qt::Monday, 3))
        return true;
    if (day == nthWeekday(y, 2, Qt::Monday, 3))
        return true;
    // Two days before Easter Sunday: Easter 2025 falls on 20 April, so 18 April is closed, as the
    // daily-reply test expects.
    if (day == easterSunday(y).addDays(-2))
        return true;
    if (day == nthWeekday(y, 5, Qt::Monday, -1))
        return true;
    // The June holiday applies only from 2022 on, moved off the weekend like the other fixed
    // dates.
    if (y >= 2022 && day == observed(QDate(y, 6, 19)))
        return true;
    if (day == observed(QDate(y, 7, 4)))
        return true;
    if (day == nthWeekday(y, 9, Qt::Monday, 1))
        return true;
    if (day == nthWeekday(y, 11, Qt::Thursday, 4))
        return true;
    // Christmas is the last rule, so its comparison is the result for every day that matched
    // nothing before.
    return day == observed(QDate(y, 12, 25));
}

bool TradingCalendar::isTradingDay(QDate day)
{
    // Qt numbers Monday 1 through Sunday 7, so below Saturday means Monday to Friday; weekend days
    // never reach the holiday rules.
    return day.dayOfWeek() < Qt::Saturday && !isHoliday(day);
}

const QTimeZone &TradingCalendar::eastern()
{
    // Built once on first use; every later call returns the same object.
    static const QTimeZone zone("America/New_York");
    return zone;
}

qint64 TradingCalendar::sessionOpenMs(QDate day)
{
    // The wall-clock time is mapped through the zone, so the result follows daylight saving: 13:30
    // UTC in summer, 14:30 UTC in winter.
    return QDateTime(day, QTime(9, 30), eastern()).toMSecsSinceEpoch();
}

qint64 TradingCalendar::midnightUtcMs(QDate day)
{
    // Counts whole days from 1 January 1970 with no time zone involved; for example, 2 January
    // 1970 gives 86400000.
    return (day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400000LL;
}

TradingCalendar::TradingCalendar(QDate last) : m_last(last)
{
    // Reserves about five weekdays in seven plus a margin. A last day before firstDay() gives a
    // negative span, which is clamped to zero, and the loop then adds nothing.
    m_days.reserve(size_t(std::max<qint64>(0, firstDay().daysTo(last)) * 5 / 7 + 8));
    for (QDate d = firstDay(); d <= last; d = d.addDays(1))
        if (isTradingDay(d))
            m_days.push_back(d.toJulianDay());
}

int TradingCalendar::indexOnOrBefore(QDate day) const
{
    // upper_bound finds the first day after `day`; the slot before it is the last day on or before
    // `day`, which is -1 when every stored day is later.
    const auto it = std::upper_bound(m_days.begin(), m_days.end(), day.toJulianDay());
    return int(it - m_days.begin()) - 1;
}

int TradingCalendar::indexOnOrAfter(QDate day) const
{
    // lower_bound gives the first day not before `day`, which is size() when all stored days are
    // earlier.
    const auto it = std::lower_bound(m_days.begin(), m_days.end(), day.toJulianDay());
    return int(it - m_days.begin());
}

} // namespace kv::test
