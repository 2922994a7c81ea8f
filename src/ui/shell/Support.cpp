/*
 * Builds the version line and the support mail link from the compiled-in build values, then opens
 * that mail. current() turns empty build strings into missing values, versionLine formats them,
 * and compose passes versionLine and the system name to mailUrl before handing the URL to the
 * desktop.
 */
#include "ui/shell/Support.h"

#include "BuildInfo.h"

#include <QDesktopServices>
#include <QSysInfo>
#include <QUrlQuery>

namespace kv::Support {

namespace {
std::optional<QString> present(const char *value)
{
    const QString text = QString::fromUtf8(value);
    // An empty build string becomes nullopt, so versionLine treats it as absent.
    return text.isEmpty() ? std::nullopt : std::optional(text);
}
} // namespace

BuildVersion BuildVersion::current()
{
    return {present(build::version), present(build::buildNumber), present(build::commit)};
}

QString versionLine(const BuildVersion &version)
{
    QString line = QStringLiteral("Version ") + version.shortVersion.value_or(QStringLiteral("dev"));
    // Without a build number the commit is left out as well, and there are no parentheses.
    if (!version.build)
        return line;
    line += QStringLiteral(" (") + *version.build;
    if (version.commit)
        line += QStringLiteral(", ") + *version.commit;
    return line + QLatin1Char(')');
}

QString versionLine() { return versionLine(BuildVersion::current()); }

QString systemName() { return QSysInfo::prettyProductName(); }

QUrl mailUrl(const QString &versionLine, const QString &system)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Kestrelview"));
    const QString body = QStringLiteral("\n\n\u2014\nKestrelview ") + versionLine + QLatin1Char('\n') + system;
    query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
    url.setQuery(query);
    return url;
}

void compose()
{
    const QUrl url = mailUrl(versionLine(), systemName());
    // An invalid URL is not opened, and openUrl's result is ignored.
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace kv::Support
