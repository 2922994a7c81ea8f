/*
 * Produces the parts of a proof-key browser sign-in: random URL-safe strings, the challenge
 * derived from a verifier, the computer's name, and the sign-in page address carrying them.
 */
#include "account/BrowserSignIn.h"

#include "account/Endpoints.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QUrlQuery>

#include <vector>

namespace kv::browserSignIn {

namespace {
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
} // namespace

QString randomURLSafe(int bytes)
{
    // The words are rounded up to cover `bytes`, and only the first `bytes` bytes are encoded: 30
    // bytes fill 8 words (32 bytes), and the last 2 are dropped.
    std::vector<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64Url(QByteArray(reinterpret_cast<const char *>(words.data()), bytes));
}

QString challenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString computerName()
{
    const QString name = QSysInfo::machineHostName();
    // An empty host name falls back to the fixed "Linux".
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

QUrl pageUrl(const QUrl &web, const QString &challenge, const QString &state, quint16 port,
             const QString &computerName)
{
    // appendingPath keeps any path already on the web origin in front of "connect/mac".
    QUrl url = appendingPath(web, QStringLiteral("connect/mac"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("challenge"), challenge);
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("port"), QString::number(port));
    // Encoded by hand: QUrlQuery leaves "&", "=" and "+" in a value as they are.
    query.addQueryItem(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(computerName)));
    url.setQuery(query);
    return url;
}

} // namespace kv::browserSignIn
