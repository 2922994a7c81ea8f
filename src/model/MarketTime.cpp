#include "model/MarketTime.h"

#include <QLocale>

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

QString MarketTime::dateTime(const QDateTime &instant)
{
    return QLocale::c().toString(instant.toTimeZone(eastern()), u"MMM d, h:mm AP") + QStringLiteral(" ET");
}

QString MarketTime::time(const QDateTime &instant)
{
    return QLocale::c().toString(instant.toTimeZone(eastern()), u"h:mm AP") + QStringLiteral(" ET");
}

} // namespace kv
