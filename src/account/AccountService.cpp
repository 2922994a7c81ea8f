#include "account/AccountService.h"

#include "account/AccountError.h"
#include "account/BrowserSignIn.h"
#include "account/LoopbackServer.h"
#include "model/AtomicFile.h"
#include "model/Json.h"
#include "platform/DataDirectory.h"
#include "service/APIClient.h"
#include "service/NetworkAccess.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QWindow>

#include <utility>

namespace kv {

namespace {

// The account file. "token" is only ever read: older files kept it there.
struct Credentials {
    std::optional<QString> email;
    std::optional<QString> token;
};

Credentials readAccountFile()
{
    QFile file(dataFilePath(AccountService::fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto credentials = json::read<Credentials>(file.readAll(), [](const json::Object &o) {
        return Credentials{o.optString(QLatin1String("email")), o.optString(QLatin1String("token"))};
    });
    return credentials ? *credentials : Credentials{};
}

struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Raises the main window over other applications once the browser is done.
void bringToFront()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Window && !window->transientParent()) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

// A JSON object whose members are all texts, as the token exchange answers.
std::optional<QMap<QString, QString>> textMap(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = json::parse(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace

QByteArray AccountService::Reply::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

AccountService::AccountService(QObject *parent)
    : AccountService(Endpoints::shared(), CredentialStore(), parent)
{
}

AccountService::AccountService(Endpoints endpoints, CredentialStore credentials, QObject *parent)
    : QObject(parent), m_endpoints(std::move(endpoints)), m_credentials(std::move(credentials))
{
    m_restoring = true;
    restore(); // runs on by itself; restored() waits for it
}

AccountService::~AccountService()
{
    endRestoreWaits();
}

void AccountService::endRestoreWaits()
{
    // A keyring that has not answered by now never will for this service;
    // its waiters end here instead of staying suspended for ever.
    for (std::coroutine_handle<> waiter : std::exchange(m_restoreWaiters, {}))
        waiter.resume();
}

QCoro::Task<bool> AccountService::restored()
{
    struct Finished {
        AccountService *service;
        bool await_ready() const noexcept { return !service->m_restoring; }
        void await_suspend(std::coroutine_handle<> waiter) { service->m_restoreWaiters.push_back(waiter); }
        // Resumed by endRestoreWaits() while restoring: the service is going.
        bool await_resume() const noexcept { return !service->m_restoring; }
    };
    co_return co_await Finished{this};
}

QCoro::Task<void> AccountService::restore()
{
    QPointer self(this);
    const auto stored = co_await m_credentials.read();
    if (!self)
        co_return;
    const Credentials file = readAccountFile();
    // A keyring that cannot be reached reads as holding nothing.
    std::optional<QString> token = stored ? *stored : std::nullopt;
    const bool fromFile = !token && file.token;
    if (fromFile)
        token = file.token;
    if (token) {
        m_token = token;
        setEmail(file.email);
        setStatus(Status::signedIn);
    }
    m_restoring = false;
    emit restoreFinished();
    // Waiters go on at once: a resumption queued to the event loop is lost
    // when the application quits first, and leaves them suspended for ever.
    for (std::coroutine_handle<> waiter : std::exchange(m_restoreWaiters, {}))
        waiter.resume();
    if (!self)
        co_return;
    if (fromFile)
        co_await persist(); // moves the token into the keyring and out of the file
}

void AccountService::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void AccountService::setEmail(std::optional<QString> email)
{
    if (m_email == email)
        return;
    m_email = std::move(email);
    emit emailChanged();
}

void AccountService::setLastError(std::optional<QString> text)
{
    if (m_lastError == text)
        return;
    m_lastError = std::move(text);
    emit lastErrorChanged();
}

QNetworkRequest AccountService::request(const QString &path) const
{
    QNetworkRequest request(appendingPath(m_endpoints.sessionAPI, path));
    request.setTransferTimeout(requestTimeoutMs);
    return request;
}

QCoro::Task<Result<AccountService::Reply>> AccountService::perform(QNetworkRequest request, QByteArray method,
                                                                   std::optional<QByteArray> body)
{
    if (m_endpoints.sessionAPIError)
        co_return fail(Failure::transport(*m_endpoints.sessionAPIError));
    // Redirects stay on the session API's origin: the bearer token must not
    // follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    ReplyBody::prepare(request);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        body ? networkAccessManager()->sendCustomRequest(request, method, *body)
             : networkAccessManager()->sendCustomRequest(request, method));
    ReplyBody reader(reply.get(), ReplyLimits::session());
    co_await reply.get();
    if (reader.refusal())
        co_return fail(Failure::transport(*reader.refusal()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // Nothing here aborts a request, so a cancellation is the time-out.
        if (reply->error() != QNetworkReply::NoError)
            co_return fail(networkFailure(*reply, QStringLiteral("the account service")));
        co_return fail(AccountError::http(0));
    }
    co_return Reply{status.toInt(), reader.take(reply.get()), reply->rawHeaderPairs()};
}

QCoro::Task<Result<AccountService::Reply>> AccountService::send(QString path, QByteArray method,
                                                                std::optional<QByteArray> body, Headers headers)
{
    QPointer self(this);
    const bool ready = co_await restored();
    if (!ready || !self)
        co_return fail(Failure::cancelled());
    if (!m_token)
        co_return fail(AccountError::signedOut());
    const QString token = *m_token;

    QNetworkRequest request = this->request(path);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("User-Agent", APIClient::userAgent);
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());

    auto reply = co_await perform(request, method, body);
    if (!self)
        co_return fail(Failure::cancelled());
    if (!reply)
        co_return reply;
    if (reply->status == 401) {
        // Only the sign-in this request was made with ends; a newer one stays.
        if (m_token == token) {
            auto removing = clear();
            setLastError(AccountError::signedOut().text);
            co_await std::move(removing);
        }
        co_return fail(AccountError::signedOut());
    }
    co_return reply;
}

QCoro::Task<Result<void>> AccountService::refreshInfo()
{
    QPointer self(this);
    auto reply = co_await send(QStringLiteral("account/info"), "GET", std::nullopt, {});
    if (!self)
        co_return fail(Failure::cancelled());
    if (!reply)
        co_return fail(reply.error());
    // An error page says nothing about the account: keep what is known.
    if (reply->status < 200 || reply->status > 299)
        co_return fail(AccountError::http(reply->status));
    auto email = json::read<std::optional<QString>>(
        reply->body, [](const json::Object &o) { return o.optString(QLatin1String("email")); });
    if (!email)
        co_return fail(email.error());
    if (!m_token) // signed out while the request was in flight
        co_return fail(AccountError::signedOut());
    setEmail(*email);
    co_await persist();
    co_return Result<void>();
}

QCoro::Task<void> AccountService::persist()
{
    QPointer self(this);
    if (!m_token)
        co_return;
    const QString token = *m_token;
    co_await m_credentials.write(token); // a failure leaves the sign-in in memory only
    if (!self || m_token != token)
        co_return; // signed out meanwhile: the file must not come back

    QJsonObject object;
    if (m_email)
        object.insert(QStringLiteral("email"), *m_email);
    const QString path = dataFilePath(AccountService::fileName);
    const Result<void> written =
        writeFileLocked(path, json::write(QJsonDocument(object)), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (written)
        emit accountFileWritten(path);
    else
        emit accountFileNotWritten(path, failureReason(written.error()));
}

QCoro::Task<void> AccountService::clear()
{
    m_token.reset();
    setEmail(std::nullopt);
    setStatus(Status::signedOut);
    // Where the e-mail is kept: through a link, the file it leads to, under
    // the lock every write of it takes. A failure is ignored, as the token's.
    (void)removeFileLocked(dataFilePath(AccountService::fileName));
    co_await m_credentials.remove();
}

QCoro::Task<void> AccountService::signOut()
{
    QPointer self(this);
    const bool ready = co_await restored();
    if (!ready || !self)
        co_return;
    if (m_token) {
        QNetworkRequest revoke = request(QStringLiteral("device/token"));
        revoke.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
        co_await perform(revoke, "DELETE", std::nullopt); // its outcome never keeps the user signed in
        if (!self)
            co_return;
    }
    co_await clear();
}

void AccountService::cancelSignIn()
{
    if (!m_server)
        return;
    m_signInCancelled = true;
    m_server->cancel();
}

QCoro::Task<bool> AccountService::signIn()
{
    QPointer self(this);
    if (m_server)
        co_return false; // one sign-in at a time
    const bool ready = co_await restored();
    if (!ready || !self || m_server)
        co_return false;

    setLastError(std::nullopt);
    const QString verifier = browserSignIn::randomURLSafe(32);
    const QString state = browserSignIn::randomURLSafe(24);
    m_server = std::make_unique<LoopbackServer>();
    m_signInCancelled = false;
    setStatus(Status::waitingForBrowser);

    const Result<void> outcome = co_await runSignIn(m_server.get(), verifier, state);
    if (!self)
        co_return false;
    if (!outcome) {
        if (!m_token)
            setStatus(Status::signedOut);
        if (!outcome.error().isCancelled())
            setLastError(outcome.error().text);
    }
    setUnopenedAddress(std::nullopt);
    m_server->stop();
    m_server.reset();
    co_return outcome.has_value();
}

void AccountService::setUnopenedAddress(std::optional<QUrl> address)
{
    if (m_unopenedAddress == address)
        return;
    m_unopenedAddress = std::move(address);
    emit unopenedAddressChanged();
}

QCoro::Task<Result<void>> AccountService::runSignIn(LoopbackServer *server, QString verifier, QString state)
{
    QPointer self(this);
    for (const auto &error : {m_endpoints.webError, m_endpoints.sessionAPIError})
        if (error)
            co_return fail(Failure::transport(*error));
    // The token can only be kept in the keyring: find out before the user
    // goes through the browser for nothing.
    const auto keyring = co_await m_credentials.read();
    if (!self)
        co_return fail(Failure::cancelled());
    if (!keyring)
        co_return fail(keyring.error());

    // A cancellation before the wait has begun has no waiter to end.
    if (m_signInCancelled)
        co_return fail(Failure::cancelled());
    const auto port = co_await server->start();
    if (!self)
        co_return fail(Failure::cancelled());
    if (!port)
        co_return fail(port.error());
    if (m_signInCancelled)
        co_return fail(Failure::cancelled());

    const QUrl page = browserSignIn::pageUrl(m_endpoints.web, browserSignIn::challenge(verifier), state, *port,
                                             browserSignIn::computerName());
    // Without a browser to open, the wait goes on all the same: the address
    // is offered to be opened by hand, and Cancel still ends the wait.
    if (!QDesktopServices::openUrl(page))
        setUnopenedAddress(page);

    const auto query = co_await server->waitForCallback();
    if (!self)
        co_return fail(Failure::cancelled());
    if (!query)
        co_return fail(query.error());
    if (!query->contains(QStringLiteral("state")) || query->value(QStringLiteral("state")) != state)
        co_return fail(AccountError::badCallback());
    if (query->contains(QStringLiteral("error")))
        co_return fail(AccountError::cancelled());
    if (!query->contains(QStringLiteral("code")))
        co_return fail(AccountError::badCallback());

    const auto token = co_await exchange(query->value(QStringLiteral("code")), verifier);
    if (!self)
        co_return fail(Failure::cancelled());
    if (!token)
        co_return fail(token.error());
    m_token = *token;
    setStatus(Status::signedIn);
    bringToFront();

    auto info = co_await refreshInfo();
    if (!self)
        co_return fail(Failure::cancelled());
    // The token is good even when the account information could not be had
    // (an error page, a dropped connection): keep the sign-in across launches;
    // a later refresh fills in the e-mail address.
    if (!info && m_token == *token)
        co_await persist();
    co_return info;
}

QCoro::Task<Result<QString>> AccountService::exchange(QString code, QString verifier)
{
    QNetworkRequest exchange = request(QStringLiteral("device/token"));
    exchange.setRawHeader("Content-Type", "application/json");
    const QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("verifier"), verifier}};
    auto reply = co_await perform(exchange, "POST", json::write(QJsonDocument(body)));
    if (!reply)
        co_return fail(reply.error());
    if (reply->status == 200) {
        const auto map = textMap(reply->body);
        if (map && map->contains(QStringLiteral("token")))
            co_return map->value(QStringLiteral("token"));
    }
    co_return fail(AccountError::http(reply->status));
}

} // namespace kv
