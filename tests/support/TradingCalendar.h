#pragma once

#include <QDate>
#include <QTimeZone>

#include <vector>

namespace kv::test {

// US exchange trading days: weekdays without the regular exchange holidays and
// the unplanned closures of the last decades, from the first day of the sample
// data on. Sessions run 09:30 to 16:00 New York time in 26 bars of 15 minutes.
class TradingCalendar {
public:
    static constexpr int barsPerSession = 26;
    static constexpr qint64 barMs = 15 * 60 * 1000;

    // The first day of the sample data.
    static QDate firstDay() { return QDate(1980, 1, 2); }
    static bool isHoliday(QDate day);
    static bool isTradingDay(QDate day);
    static const QTimeZone &eastern();
    // 09:30 New York time on `day`, as epoch milliseconds.
    static qint64 sessionOpenMs(QDate day);
    // Midnight UTC of `day`, as epoch milliseconds: the time of a daily bar.
    static qint64 midnightUtcMs(QDate day);

    // Every trading day from firstDay() through `last`.
    explicit TradingCalendar(QDate last);

    int size() const { return int(m_days.size()); }
    QDate last() const { return m_last; }
    QDate day(int index) const { return QDate::fromJulianDay(m_days[size_t(index)]); }
    qint64 dayMs(int index) const { return midnightUtcMs(day(index)); }
    // The last trading day on or before `day`: -1 when there is none.
    int indexOnOrBefore(QDate day) const;
    // The first trading day on or after `day`: size() when there is none.
    int indexOnOrAfter(QDate day) const;

private:
    std::vector<qint64> m_days; // Julian day numbers, ascending
    QDate m_last;
};

} // namespace kv::test
