#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace kv {

// US Eastern market time and UTC, and the texts of quote times.
struct MarketTime {
    // "America/New_York", looked up once. Without a time-zone database
    // entry it falls back to a fixed UTC-5 (no daylight saving).
    static const QTimeZone &eastern();
    static const QTimeZone &utc();

    // "Jan 6, 3:45 PM ET" in US English, in the user's locale otherwise.
    static QString dateTime(const QDateTime &instant);
    // "3:45 PM ET"
    static QString time(const QDateTime &instant);

    // Patterns of the user's locale: abbreviated month, day number and
    // (unless left out) year, with the abbreviated weekday when asked;
    // hour and minute.
    static QString dayPattern(const QLocale &locale, bool withYear, bool withWeekday = false);
    static QString timePattern(const QLocale &locale);
};

} // namespace kv
