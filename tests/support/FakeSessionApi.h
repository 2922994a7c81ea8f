#pragma once

#include "support/HttpTestServer.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace kv::test {

// The session API on 127.0.0.1: the sign-in code exchange, token revocation
// and the account information, with bearer tokens it issued itself. Further
// authorised endpoints go through `authorised()` onto `server()`.
class FakeSessionApi : public QObject {
    Q_OBJECT
public:
    using AuthorisedHandler = std::function<HttpResponse(const HttpRequest &, const QString &token)>;

    explicit FakeSessionApi(QObject *parent = nullptr);

    bool listen();
    // The origin to use as the session API ("http://127.0.0.1:<port>").
    QUrl origin() const;
    HttpTestServer &server() { return m_server; }

    // Accepts one exchange of `code` whose verifier hashes (S256) to
    // `challenge`, the challenge the sign-in page was given; it yields `token`.
    void expectExchange(const QString &code, const QString &challenge, const QString &token);
    // Why the last exchange was refused ("" when it was not).
    QString lastExchangeRefusal() const { return m_refusal; }
    // A token the server accepts, as if issued earlier.
    void issueToken(const QString &token) { m_tokens.insert(token); }
    bool isValid(const QString &token) const { return m_tokens.contains(token); }
    QStringList revokedTokens() const { return m_revoked; }

    // The account's e-mail address; nothing leaves it out of the reply.
    void setEmail(std::optional<QString> email) { m_email = std::move(email); }
    // Answers every authorised request with 401, as after a revocation elsewhere.
    void setRejectAll(bool reject) { m_rejectAll = reject; }

    // `handler` behind the bearer-token check: 401 unless the request carries
    // a token this server accepts.
    HttpTestServer::Handler authorised(AuthorisedHandler handler);

    // Unpadded base64url of SHA-256, computed here independently of the client.
    static QString s256(const QString &verifier);

private:
    HttpResponse exchange(const HttpRequest &request);

    HttpTestServer m_server;
    struct Expected {
        QString code;
        QString challenge;
        QString token;
    };
    std::optional<Expected> m_expected;
    QString m_refusal;
    QSet<QString> m_tokens;
    QStringList m_revoked;
    std::optional<QString> m_email;
    bool m_rejectAll = false;
};

} // namespace kv::test
