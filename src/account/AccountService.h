#pragma once

#include "account/Endpoints.h"
#include "model/Failure.h"
#include "platform/CredentialStore.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QString>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class QNetworkRequest;

namespace kv {

class LoopbackServer;

// The user's sign-in to the web account: its state, the browser sign-in,
// and the one way to make an authorised request to the session API. The
// bearer token lies in the system keyring only; the account file
// "account.json" in the data folder holds the e-mail address. Main thread only.
class AccountService : public QObject {
    Q_OBJECT
public:
    enum class Status { signedOut, waitingForBrowser, signedIn };
    Q_ENUM(Status)

    // An HTTP reply of the session API, whatever its status.
    struct Reply {
        int status = 0;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The value of a header, found without regard to letter case.
        QByteArray header(QByteArrayView name) const;
    };
    using Headers = QMap<QByteArray, QByteArray>;

    static constexpr int requestTimeoutMs = 60000;
    // The file in the data folder that keeps the signed-in e-mail address.
    static inline const QString fileName = QStringLiteral("account.json");

    // Starts restoring the stored sign-in (see restored()).
    explicit AccountService(QObject *parent = nullptr);
    AccountService(Endpoints endpoints, CredentialStore credentials, QObject *parent = nullptr);
    ~AccountService() override;

    Status status() const { return m_status; }
    const std::optional<QString> &email() const { return m_email; }
    // The text of the last failed sign-in or of the 401 that ended the sign-in.
    const std::optional<QString> &lastError() const { return m_lastError; }
    const Endpoints &endpoints() const { return m_endpoints; }

    // The keyring answers asynchronously: until then the service reads as
    // signed out. Every operation below waits for the restore by itself.
    // restored() gives false when the service goes before the restore ends:
    // the waiter must then leave the service alone.
    bool isRestoring() const { return m_restoring; }
    QCoro::Task<bool> restored();
    // Ends every wait for the restore with false: for an owner about to go,
    // while it is still whole. The destructor does the same.
    void endRestoreWaits();

    // One authorised request; `path` ("account/info") is appended to the
    // session API origin. Any status but 401 is handed back; a 401 signs the
    // user out before the caller sees AccountError::signedOut().
    QCoro::Task<Result<Reply>> send(QString path, QByteArray method, std::optional<QByteArray> body,
                                    Headers headers);
    // Fetches the account's e-mail address and writes the stored sign-in.
    QCoro::Task<Result<void>> refreshInfo();
    // Revokes the token (best effort) and signs out locally.
    QCoro::Task<void> signOut();
    // The browser sign-in; true when signed in and the account information
    // was fetched. Failures end in lastError (a cancellation in nothing).
    QCoro::Task<bool> signIn();
    // Ends a sign-in that waits for the browser, silently.
    void cancelSignIn();
    // While a sign-in waits and no browser could be opened: the sign-in
    // page's address, for the user to open in a browser by hand.
    const std::optional<QUrl> &unopenedAddress() const { return m_unopenedAddress; }

signals:
    void statusChanged();
    void emailChanged();
    void lastErrorChanged();
    void restoreFinished();
    void unopenedAddressChanged();
    // The account file could not be written; the one before it stays.
    void accountFileNotWritten(const QString &path, const QString &reason);
    void accountFileWritten(const QString &path);

private:
    QCoro::Task<void> restore();
    QCoro::Task<Result<void>> runSignIn(LoopbackServer *server, QString verifier, QString state);
    QCoro::Task<Result<QString>> exchange(QString code, QString verifier);
    QCoro::Task<Result<Reply>> perform(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body);
    QCoro::Task<void> clear();
    QCoro::Task<void> persist();
    QNetworkRequest request(const QString &path) const;
    void setStatus(Status status);
    void setEmail(std::optional<QString> email);
    void setLastError(std::optional<QString> text);
    void setUnopenedAddress(std::optional<QUrl> address);

    Endpoints m_endpoints;
    CredentialStore m_credentials;
    Status m_status = Status::signedOut;
    std::optional<QString> m_email;
    std::optional<QString> m_lastError;
    std::optional<QString> m_token;
    std::unique_ptr<LoopbackServer> m_server;
    bool m_signInCancelled = false;
    bool m_restoring = false;
    std::vector<std::coroutine_handle<>> m_restoreWaiters;
    std::optional<QUrl> m_unopenedAddress;
};

} // namespace kv
