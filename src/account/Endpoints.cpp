/*
 * Resolves the session API and web origins. Each one comes from its environment variable when that
 * is set, and from the built-in address otherwise. A set but unusable value gives an empty URL
 * plus the error text, and shared() caches the result of the first call.
 */
#include "account/Endpoints.h"

namespace kv {

namespace {

struct Origin {
    QUrl url;
    std::optional<QString> error;
};

Origin originFromEnvironment(const char *name, const QUrl &builtIn)
{
    // A variable that is set but empty still counts as set, and it fails the checks below.
    if (!qEnvironmentVariableIsSet(name))
        return {builtIn, std::nullopt};
    const QString text = qEnvironmentVariable(name);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (url.isValid() && !url.isRelative() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return {url, std::nullopt};
    // Never a silent fall back to the built-in origin: the user asked for another one.
    return {QUrl(), QStringLiteral("The address “%1” in %2 is not a valid http or https address.")
                        .arg(text, QLatin1String(name))};
}

} // namespace

QUrl Endpoints::builtInSessionAPI() { return QUrl(QStringLiteral("https://session.kestrelview.com")); }
QUrl Endpoints::builtInWeb() { return QUrl(QStringLiteral("https://kestrelview.com")); }

Endpoints Endpoints::fromEnvironment()
{
    const Origin session = originFromEnvironment("KESTRELVIEW_SESSION_API", builtInSessionAPI());
    const Origin web = originFromEnvironment("KESTRELVIEW_WEB", builtInWeb());
    return {session.url, web.url, session.error, web.error};
}

const Endpoints &Endpoints::shared()
{
    // The function-local static is built once, thread-safely, so later changes to the environment
    // are never seen.
    static const Endpoints endpoints = fromEnvironment();
    return endpoints;
}

QUrl appendingPath(const QUrl &origin, const QString &path)
{
    // The slashes are joined so that exactly one separates the two parts: origin path "/api" with
    // "/account/info" gives "/api/account/info", and an empty origin path gives "/account/info".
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
