/*
 * Reads and writes the fixed-width internet timestamp. parseInternetTime checks every field at a
 * fixed position with digits, builds the wall time at the given offset and converts it to UTC.
 * formatInternetTime writes any instant back in UTC with a trailing Z.
 */
#include "model/InternetTime.h"

#include <QTimeZone>

namespace kv {

namespace {
// Reads exactly `n` ASCII digits at `pos`.
std::optional<int> digits(QStringView s, qsizetype pos, int n)
{
    // Reads that would run past the end fail instead of indexing out of range.
    if (pos + n > s.size())
        return std::nullopt;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}
} // namespace

std::optional<QDateTime> parseInternetTime(QStringView s)
{
    // yyyy-MM-ddTHH:mm:ss is 19 characters.
    if (s.size() < 20)
        return std::nullopt;
    const auto y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    const auto h = digits(s, 11, 2), mi = digits(s, 14, 2), se = digits(s, 17, 2);
    if (!y || !mo || !d || !h || !mi || !se || s[4] != u'-' || s[7] != u'-' || s[10] != u'T'
        || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    // QDate and QTime reject impossible values such as February 30, hour 24 or second 60.
    const QDate date(*y, *mo, *d);
    const QTime time(*h, *mi, *se);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    const QStringView zone = s.mid(19);
    int offsetSeconds = 0;
    if (zone == u"Z") {
        offsetSeconds = 0;
    } else {
        if (zone.size() != 6 && zone.size() != 5)
            return std::nullopt;
        const QChar sign = zone[0];
        if (sign != u'+' && sign != u'-')
            return std::nullopt;
        const auto oh = digits(zone, 1, 2);
        // With a colon ("+05:30") the minutes start at 4; without one ("+0530") they start at 3.
        const qsizetype minutePos = zone.size() == 6 ? 4 : 3;
        if (zone.size() == 6 && zone[3] != u':')
            return std::nullopt;
        const auto om = digits(zone, minutePos, 2);
        if (!oh || !om || *oh > 23 || *om > 59)
            return std::nullopt;
        // For example, "-05:30" gives −(5·3600 + 30·60) = −19800 seconds.
        offsetSeconds = (*oh * 3600 + *om * 60) * (sign == u'-' ? -1 : 1);
    }
    QDateTime local(date, time, Qt::OffsetFromUTC, offsetSeconds);
    // So 10:00:00+05:30 comes back as 04:30:00 UTC.
    return local.toUTC();
}

QString formatInternetTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace kv
