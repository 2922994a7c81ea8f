#include "model/MarketTime.h"

#include "model/Format.h"

#include <QLocale>
#include <QRegularExpression>

namespace kv {

const QTimeZone &MarketTime::eastern()
{
    static const QTimeZone zone = [] {
        QTimeZone tz(QByteArrayLiteral("America/New_York"));
        return tz.isValid() ? tz : QTimeZone(-5 * 3600);
    }();
    return zone;
}

const QTimeZone &MarketTime::utc()
{
    static const QTimeZone zone = QTimeZone::utc();
    return zone;
}

QString MarketTime::dayPattern(const QLocale &locale, bool withYear, bool withWeekday)
{
    // Qt forms no pattern from a set of fields: take the locale's long date
    // and drop the weekday (or abbreviate it) and the year, with the month
    // abbreviated.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*dddd[,\\s]*"));
    static const QRegularExpression year(QStringLiteral("(\\s*'[^']*')?[,\\s]*y+(\\x{5E74}|\\x{B144}|\\.)?\\s*"));
    if (withWeekday)
        pattern.replace(QStringLiteral("dddd"), QStringLiteral("ddd"));
    else
        pattern.replace(weekday, QStringLiteral(" "));
    if (!withYear)
        pattern.replace(year, QStringLiteral(" "));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}

QString MarketTime::timePattern(const QLocale &locale)
{
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // Never seconds or a zone name: the text ends in " ET".
    static const QRegularExpression extra(QStringLiteral("[:.]ss|\\s*t+"));
    return pattern.remove(extra).trimmed();
}

QString MarketTime::dateTime(const QDateTime &instant)
{
    const QLocale locale = Format::userLocale();
    return locale.toString(instant.toTimeZone(eastern()),
                           dayPattern(locale, false) + QStringLiteral(", ") + timePattern(locale))
        + QStringLiteral(" ET");
}

QString MarketTime::time(const QDateTime &instant)
{
    const QLocale locale = Format::userLocale();
    return locale.toString(instant.toTimeZone(eastern()), timePattern(locale)) + QStringLiteral(" ET");
}

} // namespace kv
