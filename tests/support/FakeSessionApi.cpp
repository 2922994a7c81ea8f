/*
 * A local session API with three routes: POST "/device/token" trades a one-time code for a bearer
 * token after an S256 verifier check, DELETE "/device/token" revokes the caller's token, and GET
 * "/account/info" returns the e-mail address. The last two go through authorised(), which checks
 * the bearer token against m_tokens, filled by a successful exchange or by issueToken(), and
 * honours m_rejectAll. All handlers share this object's state: the accepted tokens, the revoked
 * list, the one pending exchange and the last refusal reason.
 */
#include "support/FakeSessionApi.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv::test {

namespace {
HttpResponse jsonObject(const QJsonObject &object, int status = 200)
{
    return HttpResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}
} // namespace

FakeSessionApi::FakeSessionApi(QObject *parent) : QObject(parent)
{
    m_server.route("POST", QStringLiteral("/device/token"), [this](const HttpRequest &r) { return exchange(r); });
    m_server.route("DELETE", QStringLiteral("/device/token"),
                   authorised([this](const HttpRequest &, const QString &token) {
                       m_tokens.remove(token);
                       m_revoked.append(token);
                       // The token passed authorised(), so it was accepted; once removed, later
                       // requests with it get 401.
                       return HttpResponse::json({}, 204);
                   }));
    m_server.route("GET", QStringLiteral("/account/info"),
                   authorised([this](const HttpRequest &, const QString &) {
                       QJsonObject info;
                       // With no address set the reply is the empty object {}.
                       if (m_email)
                           info.insert(QStringLiteral("email"), *m_email);
                       return jsonObject(info);
                   }));
}

bool FakeSessionApi::listen() { return m_server.listen(); }

QUrl FakeSessionApi::origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port())); }

void FakeSessionApi::expectExchange(const QString &code, const QString &challenge, const QString &token)
{
    // Replaces any earlier expectation; only one exchange is pending at a time.
    m_expected = Expected{code, challenge, token};
}

QString FakeSessionApi::s256(const QString &verifier)
{
    // A SHA-256 digest is 32 bytes; base64url without padding turns them into 43 characters.
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

HttpTestServer::Handler FakeSessionApi::authorised(AuthorisedHandler handler)
{
    return [this, handler = std::move(handler)](const HttpRequest &request) {
        const QByteArray authorization = request.header("authorization");
        // "Bearer " is 7 characters; the token is cut out before the prefix check but used only
        // when the prefix matched.
        const QString token = QString::fromUtf8(authorization.mid(7));
        // m_rejectAll is checked first, so even an accepted token gets 401.
        if (m_rejectAll || !authorization.startsWith("Bearer ") || !m_tokens.contains(token))
            return jsonObject({{QStringLiteral("error"), QStringLiteral("unauthorized")}}, 401);
        return handler(request, token);
    };
}

HttpResponse FakeSessionApi::exchange(const HttpRequest &request)
{
    // A body that is not a JSON object gives an empty object, so code and verifier are empty
    // strings.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString code = body.value(QStringLiteral("code")).toString();
    const QString verifier = body.value(QStringLiteral("verifier")).toString();
    // Every refusal answers the same 400 invalid_grant body; only lastExchangeRefusal() tells the
    // reasons apart.
    const auto refuse = [this](const QString &why) {
        m_refusal = why;
        return jsonObject({{QStringLiteral("error"), QStringLiteral("invalid_grant")}}, 400);
    };
    // The order of the checks decides the reason recorded: a wrong content type with a wrong code
    // reports "content type".
    if (!m_expected)
        return refuse(QStringLiteral("no exchange expected"));
    // Exact comparison, so "application/json; charset=utf-8" is refused.
    if (request.header("content-type") != "application/json")
        return refuse(QStringLiteral("content type"));
    if (code != m_expected->code)
        return refuse(QStringLiteral("unknown code"));
    if (s256(verifier) != m_expected->challenge)
        return refuse(QStringLiteral("verifier does not match the challenge"));
    const QString token = m_expected->token;
    // A second attempt with the same code is then refused with "no exchange expected".
    m_expected.reset(); // a code is good for one exchange
    // Cleared on success so lastExchangeRefusal() reads "".
    m_refusal.clear();
    m_tokens.insert(token);
    return jsonObject({{QStringLiteral("token"), token}});
}

} // namespace kv::test
