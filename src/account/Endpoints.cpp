#include "account/Endpoints.h"

namespace kv {

namespace {

QUrl originFromEnvironment(const char *name, const QUrl &builtIn)
{
    if (!qEnvironmentVariableIsSet(name))
        return builtIn;
    const QUrl url(qEnvironmentVariable(name), QUrl::StrictMode);
    // A value that is not an absolute URL cannot name a service.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return builtIn;
    return url;
}

} // namespace

QUrl Endpoints::builtInSessionAPI() { return QUrl(QStringLiteral("https://session.kestrelview.com")); }
QUrl Endpoints::builtInWeb() { return QUrl(QStringLiteral("https://kestrelview.com")); }

Endpoints Endpoints::fromEnvironment()
{
    return {originFromEnvironment("KESTRELVIEW_SESSION_API", builtInSessionAPI()),
            originFromEnvironment("KESTRELVIEW_WEB", builtInWeb())};
}

const Endpoints &Endpoints::shared()
{
    static const Endpoints endpoints = fromEnvironment();
    return endpoints;
}

QUrl appendingPath(const QUrl &origin, const QString &path)
{
    QString base = origin.path(QUrl::FullyDecoded);
    if (!base.endsWith(u'/'))
        base += u'/';
    QString tail = path;
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    QUrl url = origin;
    url.setPath(base + tail, QUrl::DecodedMode);
    return url;
}

} // namespace kv
