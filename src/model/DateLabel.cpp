/*
 * Reads and shows day texts of the form yyyy-MM-dd. DayParser checks the exact shape by hand
 * before it builds a UTC midnight. DateLabel shares one parser and turns a text that starts with a
 * day into a localized date, leaving any other text as it was.
 */
#include "model/DateLabel.h"

#include "model/Format.h"
#include "model/MarketTime.h"

#include <QLocale>

namespace kv {

namespace {
std::optional<int> number(QStringView digits)
{
    int v = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Only digits get here, at most four of them, so the value cannot overflow an int.
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}
} // namespace

std::optional<QDateTime> DayParser::date(QStringView text) const
{
    // Qt's own format parser accepts single digits and signs; days here are
    // exactly ten characters.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto y = number(text.mid(0, 4)), m = number(text.mid(5, 2)), d = number(text.mid(8, 2));
    if (!y || !m || !d)
        return std::nullopt;
    // A well-formed but impossible day such as 2025-02-30 gives an invalid QDate and is refused.
    const QDate day(*y, *m, *d);
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0), MarketTime::utc());
}

QString DayParser::string(const QDateTime &instant) const
{
    return QLocale::c().toString(instant.toTimeZone(MarketTime::utc()).date(), u"yyyy-MM-dd");
}

const DayParser &DateLabel::parser()
{
    static const DayParser p;
    return p;
}

std::optional<QDateTime> DateLabel::dayAt(QStringView text)
{
    // A longer text such as a full timestamp is read by its first ten characters.
    return parser().date(text.left(10));
}

QString DateLabel::day(const QString &text)
{
    const auto date = dayAt(text);
    if (!date)
        return text;
    return day(date->date());
}

QString DateLabel::day(const QDate &date)
{
    const QLocale locale = Format::userLocale();
    return locale.toString(date, MarketTime::dayPattern(locale, true));
}

} // namespace kv
