// The account service against the fake session API, a real loopback
// listener and a real (throw-away) keyring; the test plays the browser.
#include "account/AccountError.h"
#include "account/AccountService.h"
#include "account/BrowserSignIn.h"
#include "platform/CredentialStore.h"
#include "support/FakeSessionApi.h"
#include "support/SecretScan.h"
#include "support/RawHttpClient.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <sys/stat.h>

using namespace kv;
using namespace kv::test;
using Status = AccountService::Status;

namespace {

// Every message Qt logs during the run, gathered by recordMessage so that cleanup can check no
// token ever reached the log. It is never cleared, so each later test also scans the messages of
// the tests before it.
QStringList g_messages;

// Installed as the message handler in initTestCase. It replaces the default handler, so messages
// are stored here rather than printed.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message) { g_messages.append(message); }

// Parses the file's bytes as JSON and keeps the top-level object. Text that is not a JSON object
// gives an empty object, the same value a file holding `{}` gives.
QJsonObject jsonFile(const QString &path) { return QJsonDocument::fromJson(readFile(path)).object(); }

// Gives the permission bits of the file, such as 0600 for read and write by the owner only. stat
// follows symbolic links, so for a linked account file this is the mode of the file the link leads
// to.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    // A path that cannot be stat'ed reports 0, which matches no mode a test expects, so the
    // comparison fails.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Masking with 0777 drops the file-type, setuid, setgid and sticky bits, leaving read, write
    // and execute for owner, group and others.
    return info.st_mode & 0777;
}

// Plants bytes at the path as a previous run or a broken write would have left them. Opening
// WriteOnly truncates any file already there, and a symbolic link at the path is followed.
void writeAccountFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace

// The system browser: opens the sign-in page, and comes back to the
// loopback listener with the query `comeBack` gives (none: stays away).
class Browser : public QObject {
    Q_OBJECT
public:
    // Given the query of the opened page, returns the query string the browser calls back with,
    // starting with "?". Returning nullopt, or leaving this unset, means the browser never comes
    // back.
    std::function<std::optional<QByteArray>(const QUrlQuery &page)> comeBack;
    // Runs synchronously inside open, before the callback is scheduled. Tests use it to prime the
    // fake API with the page's challenge before any exchange can reach it.
    std::function<void(const QUrlQuery &page)> onOpen;
    // When set, open records its status, so a test can see the state the service was in at the
    // moment the page opened.
    AccountService *account = nullptr;
    // Every URL the service asked the system to open, in the order asked.
    QList<QUrl> opened;
    // Stays empty unless open runs while account is set.
    std::optional<Status> statusWhileOpen;
    // The loopback listener's reply to the callback, filled in by the delayed request in open;
    // tests check its status line and page text.
    RawHttpResponse answer;

    // Reads the port back from the first opened page's query. With no page opened, value(0) is an
    // empty URL, and the port comes out as 0.
    quint16 port() const { return QUrlQuery(opened.value(0)).queryItemValue(QStringLiteral("port")).toUShort(); }

public slots:
    // init registers this slot as the handler for http URLs, so opening the sign-in page lands
    // here instead of in a real browser.
    void open(const QUrl &url)
    {
        opened.append(url);
        if (account)
            statusWhileOpen = account->status();
        const QUrlQuery page(url);
        if (onOpen)
            onOpen(page);
        // The browser answers later, once the sign-in waits for it.
        QTimer::singleShot(20, this, [this, page] {
            // The 20 ms delay hands control back to the service, so its listener is waiting before
            // the request arrives. With no comeBack, or a nullopt answer, nothing is sent, and the
            // listener never gets a request.
            if (const auto query = comeBack ? comeBack(page) : std::nullopt)
                answer = rawHttpGet(page.queryItemValue(QStringLiteral("port")).toUShort(), "/callback" + *query);
        });
    }
};

// init gives each test a fresh data directory, fake session API and browser, and it empties the
// keyring. cleanup then checks that no token recorded in m_secrets reached a file in the data
// directory or a logged message.
class TestAccountService : public QObject {
    Q_OBJECT

    std::optional<TempDataDir> m_data;
    // Held in an optional so that init can build it anew and cleanup can destroy it between tests.
    std::optional<FakeSessionApi> m_api;
    // Reset in cleanup only after the http handler that points at it has been unset.
    std::unique_ptr<Browser> m_browser;
    // Every token a test used; cleanup searches the files and the log for each one.
    QStringList m_secrets;

    // The account file inside the throw-away data directory. Tests read, write and link it
    // directly.
    QString accountFile() const { return m_data->file(QStringLiteral("account.json")); }

    // Builds a service against the fake API, or against the given origin, and waits for it to
    // restore any stored sign-in. Only then does it hand the service to the browser, so every test
    // starts from a settled status.
    std::unique_ptr<AccountService> makeAccount(QUrl sessionAPI = {})
    {
        if (sessionAPI.isEmpty())
            sessionAPI = m_api->origin();
        // The web origin's host is the one signInThroughTheBrowser expects on the opened page.
        // Nothing connects to it, because the browser stub only reads the page's query.
        auto account = std::make_unique<AccountService>(
            Endpoints{sessionAPI, QUrl(QStringLiteral("http://web.test"))}, CredentialStore());
        // Without this wait, status and address would be read before the restore had finished.
        await(account->restored());
        m_browser->account = account.get();
        return account;
    }

    // Reads the keyring through a fresh store, as the service does. A failed wait or a failed read
    // gives nullopt, the same as an empty keyring; only a read that succeeded yields the stored
    // token.
    std::optional<QString> keyringToken()
    {
        auto token = await(CredentialStore().read());
        return token && *token ? **token : std::nullopt;
    }

    // A stored sign-in as a previous run left it.
    void storeSignIn(const QString &token, const QByteArray &accountJson = {})
    {
        // Recorded first, so cleanup still checks this token even if the write below fails.
        m_secrets.append(token);
        // Writes through a separate CredentialStore into the same keyring the service reads when
        // it restores.
        QVERIFY(await(CredentialStore().write(token))->has_value());
        if (!accountJson.isEmpty())
            writeAccountFile(accountFile(), accountJson);
        // Makes the fake API accept this token, so requests sent with the restored sign-in are
        // authorised.
        m_api->issueToken(token);
    }

    // The browser signs in as the page asks: the right state and a code the
    // fake session API expects for the page's challenge.
    void browserSignsIn(const QString &code, const QString &token)
    {
        m_secrets.append(token);
        // The challenge is only known once the page opens, so the fake's expected exchange is set
        // from inside onOpen.
        m_browser->onOpen = [this, code, token](const QUrlQuery &page) {
            m_api->expectExchange(code, page.queryItemValue(QStringLiteral("challenge")), token);
        };
        // Echoes the page's state, so the listener accepts the callback. State S and code code-1
        // give "?state=S&code=code-1".
        m_browser->comeBack = [code](const QUrlQuery &page) -> std::optional<QByteArray> {
            return "?state=" + page.queryItemValue(QStringLiteral("state")).toUtf8() + "&code=" + code.toUtf8();
        };
    }

    // Both halves of a sign-in must be gone: the token in the keyring and the account file that
    // holds the address.
    void verifyNothingStored()
    {
        QCOMPARE(keyringToken(), std::nullopt);
        QVERIFY(!QFile::exists(accountFile()));
    }

private slots:
    // Installed once for the whole run, so g_messages holds everything any test logs.
    void initTestCase() { qInstallMessageHandler(recordMessage); }

    // The fake API must be listening before makeAccount reads its origin. The keyring is emptied
    // so that no test sees a token a previous test left behind.
    void init()
    {
        m_data.emplace();
        m_api.emplace();
        QVERIFY(m_api->listen());
        m_browser = std::make_unique<Browser>();
        // The slot is looked up by its name, "open", through Qt's meta-object system. That is why
        // Browser is a QObject with open as a public slot.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), m_browser.get(), "open");
        QVERIFY(await(CredentialStore().remove())->has_value());
    }

    void cleanup()
    {
        // Unset before the fixtures go, so nothing can route a page to a browser that is about to
        // be destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // The token is never written in the clear, logged or shown.
        for (const QString &secret : std::as_const(m_secrets)) {
            // filesHolding searches the data directory for the token's raw bytes. An empty list
            // means no file there holds it.
            QCOMPARE(filesHolding(secret.toUtf8(), {m_data->path()}), QStringList());
            for (const QString &message : std::as_const(g_messages))
                QVERIFY2(!message.contains(secret), qPrintable(message));
        }
        m_secrets.clear();
        m_browser.reset();
        m_api.reset();
        m_data.reset();
    }

    // The columns are the keyring token, the account file's bytes, the expected status, the
    // expected address, and the file's bytes afterwards. A null QString in the address column
    // stands for no address.
    void restoresTheStoredSignIn_data()
    {
        QTest::addColumn<QString>("keyring");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("fileAfter");
        QTest::newRow("token, no file") << "tok-a1" << QByteArray() << Status::signedIn << QString() << QByteArray();
        QTest::newRow("token and address") << "tok-a2" << QByteArray(R"({"email":"a@b.example","theme":1})")
                                           << Status::signedIn << "a@b.example"
                                           << QByteArray(R"({"email":"a@b.example","theme":1})");
        QTest::newRow("nothing") << QString() << QByteArray() << Status::signedOut << QString() << QByteArray();
        // A token field that is not a string is not taken up. With nothing in the keyring the
        // account is signed out, and the file is left byte for byte as it was.
        QTest::newRow("token in the file is a number")
            << QString() << QByteArray(R"({"email":"a@b.example","token":5})") << Status::signedOut << QString()
            << QByteArray(R"({"email":"a@b.example","token":5})");
        // Unparsable file bytes are left in place rather than rewritten. The keyring token alone
        // signs the account in, with no address.
        QTest::newRow("unreadable file") << "tok-a3" << QByteArray("{oops") << Status::signedIn << QString()
                                         << QByteArray("{oops");
    }

    void restoresTheStoredSignIn()
    {
        QFETCH(QString, keyring);
        QFETCH(QByteArray, file);
        QFETCH(Status, status);
        QFETCH(QString, email);
        QFETCH(QByteArray, fileAfter);
        // An empty keyring column means nothing is stored. storeSignIn also registers the token
        // with the fake API and adds it to m_secrets.
        if (!keyring.isEmpty())
            storeSignIn(keyring);
        if (!file.isEmpty())
            writeAccountFile(accountFile(), file);

        auto account = makeAccount();
        QCOMPARE(account->status(), status);
        // A null column maps to nullopt; any other value maps to that exact address.
        QCOMPARE(account->email(), email.isNull() ? std::nullopt : std::optional(email));
        QCOMPARE(account->lastError(), std::nullopt);
        QCOMPARE(readFile(accountFile()), fileAfter);
        // For a restored sign-in, the request must carry exactly "Bearer " plus the keyring token,
        // for example "Bearer tok-a1".
        if (status == Status::signedIn) {
            // The restored token is the one requests carry.
            QVERIFY(await(account->send(QStringLiteral("account/info"), "GET", std::nullopt, {}))->has_value());
            QCOMPARE(m_api->server().requests().last().header("authorization"), "Bearer " + keyring.toUtf8());
        }
    }

    // A token found only in the account file is moved into the keyring, and the file keeps just
    // the address.
    void tokenInAnOldAccountFileMovesToTheKeyring()
    {
        m_secrets.append(QStringLiteral("tok-legacy"));
        m_api->issueToken(QStringLiteral("tok-legacy"));
        writeAccountFile(accountFile(), R"({"email":"old@b.example","token":"tok-legacy"})");
        auto account = makeAccount();
        QCOMPARE(account->status(), Status::signedIn);
        QCOMPARE(account->email(), std::optional(QStringLiteral("old@b.example")));
        // The file is rewritten in the background, so the comparison is retried for up to
        // backgroundLimitMs.
        QTRY_COMPARE_WITH_TIMEOUT(jsonFile(accountFile()), (QJsonObject{{"email", "old@b.example"}}), backgroundLimitMs);
        // The rewritten file is readable and writable by its owner only.
        QCOMPARE(modeOf(accountFile()), mode_t(0600));
        QCOMPARE(keyringToken(), std::optional(QStringLiteral("tok-legacy")));
    }

    // While signed out, send and refreshInfo fail locally with the signedOut error and contact no
    // server. No session was lost, so lastError stays empty and the status does not change.
    void sendWithoutTokenSendsNothing()
    {
        auto account = makeAccount();
        auto reply = await(account->send(QStringLiteral("settings"), "GET", std::nullopt, {}));
        // The outer value says the wait finished; the inner one is false because the call failed.
        QVERIFY(reply && !*reply);
        QCOMPARE(reply->error(), AccountError::signedOut());
        auto info = await(account->refreshInfo());
        QVERIFY(info && !*info);
        QVERIFY(m_api->server().requests().isEmpty());
        QCOMPARE(account->lastError(), std::nullopt);
        QCOMPARE(account->status(), Status::signedOut);
    }

    // An error status from the server is still a reply, not a failure. send hands back its status,
    // body and headers unchanged, and the account stays signed in.
    void sendCarriesTheTokenAndHandsBackAnyStatus()
    {
        storeSignIn(QStringLiteral("tok-s1"));
        // authorised wraps the handler so that it runs only for a token the fake API issued.
        m_api->server().route("PUT", QStringLiteral("/settings"),
                              m_api->authorised([](const HttpRequest &, const QString &) {
                                  HttpResponse r = HttpResponse::json(R"({"error":"busy"})", 500);
                                  // Sent as "ETag" and looked up below as "etag", so the reply's
                                  // header lookup ignores case.
                                  r.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"v9\"")));
                                  return r;
                              }));
        auto account = makeAccount();
        auto reply = await(account->send(QStringLiteral("settings"), "PUT", QByteArray(R"({"v":1})"),
                                         {{"If-Match", "\"v8\""}}));
        // Both levels hold here: the wait finished and the call produced a reply, even though its
        // status is 500.
        QVERIFY(reply && *reply);
        QCOMPARE((*reply)->status, 500);
        QCOMPARE((*reply)->body, QByteArray(R"({"error":"busy"})"));
        QCOMPARE((*reply)->header("etag"), QByteArray("\"v9\""));

        const HttpRequest sent = m_api->server().requests().last();
        QCOMPARE(sent.method, QByteArray("PUT"));
        QCOMPARE(sent.path, QStringLiteral("/settings"));
        QCOMPARE(sent.body, QByteArray(R"({"v":1})"));
        // With a body, the request carries the stored token, the standard user agent and a JSON
        // content type, along with the caller's If-Match header.
        QCOMPARE(sent.header("authorization"), QByteArray("Bearer tok-s1"));
        QCOMPARE(sent.header("user-agent"), QByteArray("Kestrelview-Mac/0.2"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        QCOMPARE(sent.header("if-match"), QByteArray("\"v8\""));

        // An extra header replaces a standard one; no body, no content type.
        m_api->server().route("GET", QStringLiteral("/settings"),
                              m_api->authorised([](const HttpRequest &, const QString &) { return HttpResponse::json("{}"); }));
        QVERIFY(await(account->send(QStringLiteral("settings"), "GET", std::nullopt, {{"User-Agent", "Other/1"}}))
                    ->has_value());
        const HttpRequest get = m_api->server().requests().last();
        QCOMPARE(get.header("user-agent"), QByteArray("Other/1"));
        QVERIFY(!get.headers.contains("content-type"));
        // A reply that is not refused leaves the account signed in.
        QCOMPARE(account->status(), Status::signedIn);
    }

    // A refused token signs the account out and clears what is stored before send's result reaches
    // the caller.
    void unauthorisedReplySignsOutBeforeTheCallerSeesIt()
    {
        storeSignIn(QStringLiteral("tok-u1"), R"({"email":"u@b.example"})");
        auto account = makeAccount();
        QCOMPARE(account->status(), Status::signedIn);
        // The fake API now refuses every token, this one included.
        m_api->setRejectAll(true);

        // returned turns true only after the await returns. The statusChanged handler copies it,
        // so a copy of false proves the sign-out happened first.
        bool returned = false;
        std::optional<bool> returnedWhenSignedOut;
        connect(account.get(), &AccountService::statusChanged, this, [&] { returnedWhenSignedOut = returned; });
        auto reply = await(account->send(QStringLiteral("account/info"), "GET", std::nullopt, {}));
        returned = true;
        QVERIFY(reply && !*reply);
        QCOMPARE(reply->error(), AccountError::signedOut());
        QCOMPARE(returnedWhenSignedOut, std::optional(false));
        QCOMPARE(account->status(), Status::signedOut);
        QCOMPARE(account->email(), std::nullopt);
        // Unlike a sign-out the user asked for, a refused token leaves this text in lastError.
        QCOMPARE(account->lastError(), std::optional(QStringLiteral("You were signed out. Sign in again to keep syncing.")));
        verifyNothingStored();

        // Signing out again sends nothing and keeps the text on show.
        m_api->server().clearRequests();
        // Already signed out, there is no token to revoke, so no request goes out and the error
        // text stays.
        QVERIFY(await(account->signOut()));
        QVERIFY(m_api->server().requests().isEmpty());
        QVERIFY(account->lastError().has_value());
    }

    // The columns are the HTTP status, the reply body, the expected error text, and the address
    // afterwards. "?" accepts any error text.
    void refreshInfo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("email");
        // A 200 with a string address replaces the stored one; extra fields such as plan are not
        // written to the file.
        QTest::newRow("address") << 200 << QByteArray(R"({"email":"new@b.example","plan":"pro"})") << QString()
                                 << "new@b.example";
        // A 200 without an address, or with a null one, clears the address rather than keeping the
        // old one.
        QTest::newRow("no address") << 200 << QByteArray("{}") << QString() << QString();
        QTest::newRow("address null") << 200 << QByteArray(R"({"email":null})") << QString() << QString();
        // A body that is not JSON, or an address that is not text, is an error, and the old
        // address and file stay as they were.
        QTest::newRow("not JSON") << 200 << QByteArray("oops") << "?" << "old@b.example";
        QTest::newRow("address not text") << 200 << QByteArray(R"({"email":5})") << "?" << "old@b.example";
        // For an error status, the text names the code the server returned.
        QTest::newRow("server error") << 500 << QByteArray(R"({"error":"down"})")
                                      << "The account server returned 500." << "old@b.example";
        QTest::newRow("unavailable") << 503 << QByteArray("{}") << "The account server returned 503."
                                     << "old@b.example";
    }

    // In every row the account stays signed in with no lastError, and the keyring token is
    // untouched. A failed refresh reports only through its result.
    void refreshInfo()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, email);
        storeSignIn(QStringLiteral("tok-r1"), R"({"email":"old@b.example"})");
        m_api->server().route("GET", QStringLiteral("/account/info"),
                              m_api->authorised([=](const HttpRequest &, const QString &) {
                                  return HttpResponse::json(body, status);
                              }));
        auto account = makeAccount();
        auto result = await(account->refreshInfo());
        QVERIFY(result);
        const std::optional<QString> expectedEmail = email.isNull() ? std::nullopt : std::optional(email);
        QCOMPARE(account->email(), expectedEmail);
        QCOMPARE(account->status(), Status::signedIn);
        QCOMPARE(account->lastError(), std::nullopt);
        // On success the file is rewritten to hold only the address, or nothing at all, with mode
        // 0600. On failure its bytes are left exactly as before.
        if (error.isNull()) {
            QVERIFY(result->has_value());
            QJsonObject expectedFile;
            if (expectedEmail)
                expectedFile.insert(QStringLiteral("email"), *expectedEmail);
            QCOMPARE(jsonFile(accountFile()), expectedFile);
            QCOMPARE(modeOf(accountFile()), mode_t(0600));
        } else {
            QVERIFY(!result->has_value());
            if (error != u"?")
                QCOMPARE(result->error().text, error);
            QCOMPARE(readFile(accountFile()), QByteArray(R"({"email":"old@b.example"})"));
        }
        QCOMPARE(keyringToken(), std::optional(QStringLiteral("tok-r1")));
    }

    // Sign-out revokes the stored token with a bare DELETE and then clears the keyring and the
    // file.
    void signOutRevokesWithTheTokenOnly()
    {
        storeSignIn(QStringLiteral("tok-o1"), R"({"email":"o@b.example"})");
        auto account = makeAccount();
        QVERIFY(await(account->signOut()));
        // revokedTokens is the fake's record of the tokens revoked, so only tok-o1 was revoked.
        QCOMPARE(m_api->revokedTokens(), QStringList{QStringLiteral("tok-o1")});
        const HttpRequest revoke = m_api->server().requests().last();
        QCOMPARE(revoke.method, QByteArray("DELETE"));
        QCOMPARE(revoke.path, QStringLiteral("/device/token"));
        QCOMPARE(revoke.header("authorization"), QByteArray("Bearer tok-o1"));
        // The revocation does not carry the user agent that send uses.
        QVERIFY(revoke.header("user-agent") != "Kestrelview-Mac/0.2");
        QVERIFY(!revoke.headers.contains("content-type"));
        QVERIFY(revoke.body.isEmpty());
        QCOMPARE(account->status(), Status::signedOut);
        QCOMPARE(account->email(), std::nullopt);
        verifyNothingStored();
    }

    // An account file that is a link (a dot-file folder): signing out, and a
    // refused token, remove the address where it is kept, the file the link
    // leads to, with what an interrupted write left beside it; the link
    // stays, and the next sign-in writes through it.
    void signingOutThroughALinkedAccountFile_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("signing out") << false;
        QTest::newRow("a refused token") << true;
    }

    void signingOutThroughALinkedAccountFile()
    {
        QFETCH(bool, refused);
        QTemporaryDir dotfiles;
        // The real file and the leftover sit in a separate temporary folder. Only the link lives
        // at the account file's path, and the folder must end up empty.
        const QString real = dotfiles.filePath(QStringLiteral("account.json"));
        const QString leftover = dotfiles.filePath(QStringLiteral(".account.json.kestrelview-saving-Ab12Cd34"));
        writeAccountFile(real, R"({"email":"o@b.example"})");
        // On Unix QFile::link makes a symbolic link, so the account file path now leads to real.
        QVERIFY(QFile::link(real, accountFile()));
        storeSignIn(QStringLiteral("tok-l1"));
        auto account = makeAccount();
        QCOMPARE(account->email(), std::optional(QStringLiteral("o@b.example")));
        // Planted after the restore, so only the sign-out or refusal path below can remove it.
        writeAccountFile(leftover, "{");

        if (refused) {
            m_api->setRejectAll(true);
            const auto reply = await(account->send(QStringLiteral("account/info"), "GET", std::nullopt, {}));
            QVERIFY(reply && !*reply);
            // Refusals are turned off again, so that the sign-in later in this test is accepted.
            m_api->setRejectAll(false);
        } else {
            QVERIFY(await(account->signOut()));
        }
        QCOMPARE(account->status(), Status::signedOut);
        // symLinkTarget is empty for a path that is not a link, so this equality shows the link
        // itself survived.
        QCOMPARE(QFileInfo(accountFile()).symLinkTarget(), real);
        QVERIFY(!QFile::exists(real));
        QVERIFY(!QFile::exists(leftover));
        // Hidden is needed for entryList to list dot-named files such as the leftover.
        QCOMPARE(QDir(dotfiles.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

        m_api->setEmail(QStringLiteral("new@b.example"));
        browserSignsIn(QStringLiteral("code-l1"), QStringLiteral("tok-l2"));
        // The new address goes through the kept link into real, with owner-only permissions.
        QCOMPARE(await(account->signIn()), std::optional(true));
        QCOMPARE(QFileInfo(accountFile()).symLinkTarget(), real);
        QCOMPARE(jsonFile(real), (QJsonObject{{"email", "new@b.example"}}));
        QCOMPARE(modeOf(real), mode_t(0600));
    }

    // A failed revocation still signs out and clears what is stored.
    void signOutWithoutAServerStillSignsOut()
    {
        storeSignIn(QStringLiteral("tok-o2"), R"({"email":"o@b.example"})");
        QUrl unreachable;
        {
            // closed stops listening when it is destroyed at the end of this block, so unreachable
            // names a loopback port with nothing behind it.
            HttpTestServer closed;
            QVERIFY(closed.listen());
            unreachable = closed.url(QString());
        }
        auto account = makeAccount(unreachable);
        QCOMPARE(account->status(), Status::signedIn);
        // signOut still resolves true, even though the revocation could not reach the server.
        QVERIFY(await(account->signOut()));
        QCOMPARE(account->status(), Status::signedOut);
        verifyNothingStored();
    }

    // A full sign-in: the page opens, the browser calls back, the code is exchanged for a token,
    // and the account information is fetched.
    void signInThroughTheBrowser()
    {
        m_api->setEmail(QStringLiteral("new@b.example"));
        browserSignsIn(QStringLiteral("code-1"), QStringLiteral("tok-i1"));
        auto account = makeAccount();
        std::optional<QString> staleError;
        const auto signedIn = await(account->signIn());
        QCOMPARE(signedIn, std::optional(true));

        // The page was opened with the proof key while the sign-in waited.
        QCOMPARE(m_browser->opened.size(), 1);
        const QUrl page = m_browser->opened.first();
        QCOMPARE(page.host(), QStringLiteral("web.test"));
        QCOMPARE(page.path(), QStringLiteral("/connect/mac"));
        const auto items = QUrlQuery(page).queryItems(QUrl::FullyDecoded);
        // Exactly four parameters, in this order.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].first, QStringLiteral("challenge"));
        // 43 characters is the length of an unpadded base64url SHA-256 digest, the form a PKCE
        // S256 challenge takes.
        QCOMPARE(items[0].second.size(), 43);
        QCOMPARE(items[1].first, QStringLiteral("state"));
        QCOMPARE(items[1].second.size(), 32);
        // port() reads this same item back as a number, so the check covers its position and its
        // decimal form.
        QCOMPARE(items[2], qMakePair(QStringLiteral("port"), QString::number(m_browser->port())));
        QCOMPARE(items[3], qMakePair(QStringLiteral("name"), browserSignIn::computerName()));
        // Recorded inside Browser::open, so the service was already waiting before it asked for
        // the page.
        QCOMPARE(m_browser->statusWhileOpen, std::optional(Status::waitingForBrowser));
        QCOMPARE(m_browser->answer.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(m_browser->answer.body.contains("You're connected"));

        // The exchange proved the verifier behind the challenge.
        QCOMPARE(m_api->lastExchangeRefusal(), QString());
        // Request 0 is the exchange, made without a token. Request 1, the account information,
        // already carries the new token.
        const HttpRequest exchange = m_api->server().requests().at(0);
        QCOMPARE(exchange.method, QByteArray("POST"));
        QCOMPARE(exchange.path, QStringLiteral("/device/token"));
        QCOMPARE(exchange.header("content-type"), QByteArray("application/json"));
        QVERIFY(!exchange.headers.contains("authorization"));
        QVERIFY(exchange.header("user-agent") != "Kestrelview-Mac/0.2");
        QCOMPARE(m_api->server().requests().at(1).header("authorization"), QByteArray("Bearer tok-i1"));

        QCOMPARE(account->status(), Status::signedIn);
        QCOMPARE(account->email(), std::optional(QStringLiteral("new@b.example")));
        QCOMPARE(account->lastError(), std::nullopt);
        QCOMPARE(keyringToken(), std::optional(QStringLiteral("tok-i1")));
        QCOMPARE(jsonFile(accountFile()), (QJsonObject{{"email", "new@b.example"}}));
        QCOMPARE(modeOf(accountFile()), mode_t(0600));

        // The listener is gone.
        QTcpSocket late;
        // Once the sign-in has finished, the listener's port refuses connections. The 10 s limit
        // only bounds the wait.
        late.connectToHost(QHostAddress::LocalHost, m_browser->port());
        QVERIFY(!late.waitForConnected(10000));
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    }

    // The state is checked first: with the wrong state, even a declined answer reads as
    // unexpected. With the right state, any error field counts as declined, even an empty one and
    // even next to a code.
    void signInOutcomes_data()
    {
        QTest::addColumn<QByteArray>("callback"); // "{state}" stands for the page's state
        QTest::addColumn<bool>("wrongChallenge");
        QTest::addColumn<int>("exchangeStatus");  // 0: the fake's own exchange
        QTest::addColumn<QByteArray>("exchangeBody");
        QTest::addColumn<int>("infoStatus");      // 0: the fake's own reply
        QTest::addColumn<QString>("error");
        QTest::addColumn<Status>("status");

        const QString unexpected = QStringLiteral("The browser sent back an unexpected response.");
        const QString declined = QStringLiteral("Sign-in was cancelled.");
        const QByteArray good = "?state={state}&code=code-2";
        QTest::newRow("wrong state") << QByteArray("?state=WRONG&code=code-2") << false << 0 << QByteArray() << 0
                                     << unexpected << Status::signedOut;
        QTest::newRow("declined, wrong state") << QByteArray("?state=WRONG&error=access_denied") << false << 0
                                               << QByteArray() << 0 << unexpected << Status::signedOut;
        QTest::newRow("empty query") << QByteArray() << false << 0 << QByteArray() << 0 << unexpected
                                     << Status::signedOut;
        QTest::newRow("no code") << QByteArray("?state={state}") << false << 0 << QByteArray() << 0 << unexpected
                                 << Status::signedOut;
        QTest::newRow("declined") << QByteArray("?state={state}&error=access_denied") << false << 0 << QByteArray()
                                  << 0 << declined << Status::signedOut;
        QTest::newRow("declined with a code") << QByteArray("?state={state}&code=code-2&error=") << false << 0
                                              << QByteArray() << 0 << declined << Status::signedOut;
        // The fake expects a different challenge, so the verifier fails to prove it and the
        // exchange returns 400.
        QTest::newRow("verifier does not prove the challenge") << good << true << 0 << QByteArray() << 0
                                                               << "The account server returned 400."
                                                               << Status::signedOut;
        // A 200 reply with no string token counts as a failure, and its text names the status.
        QTest::newRow("exchange without token") << good << false << 200 << QByteArray(R"({"user":"x"})") << 0
                                                << "The account server returned 200." << Status::signedOut;
        QTest::newRow("token is a number") << good << false << 200 << QByteArray(R"({"token":5})") << 0
                                           << "The account server returned 200." << Status::signedOut;
        QTest::newRow("exchange not JSON") << good << false << 200 << QByteArray("token") << 0
                                           << "The account server returned 200." << Status::signedOut;
        // Here the token is obtained but then refused for account information, so the sign-out
        // text wins and nothing is kept.
        QTest::newRow("account information refused") << good << false << 0 << QByteArray() << 401
                                                     << "You were signed out. Sign in again to keep syncing."
                                                     << Status::signedOut;
    }

    void signInOutcomes()
    {
        QFETCH(QByteArray, callback);
        QFETCH(bool, wrongChallenge);
        QFETCH(int, exchangeStatus);
        QFETCH(QByteArray, exchangeBody);
        QFETCH(int, infoStatus);
        QFETCH(QString, error);
        QFETCH(Status, status);
        m_secrets.append(QStringLiteral("tok-i2"));
        // Captures the QFETCH locals by reference; the lambdas only run while this test function
        // is still running.
        m_browser->onOpen = [&](const QUrlQuery &page) {
            const QString challenge = page.queryItemValue(QStringLiteral("challenge"));
            m_api->expectExchange(QStringLiteral("code-2"), wrongChallenge ? challenge + u'x' : challenge,
                                  QStringLiteral("tok-i2"));
        };
        m_browser->comeBack = [&](const QUrlQuery &page) -> std::optional<QByteArray> {
            return QByteArray(callback).replace("{state}", page.queryItemValue(QStringLiteral("state")).toUtf8());
        };
        // A status of 0 keeps the fake's own route; any other status replaces it for this row.
        if (exchangeStatus)
            m_api->server().route("POST", QStringLiteral("/device/token"), [=](const HttpRequest &) {
                return HttpResponse::json(exchangeBody, exchangeStatus);
            });
        if (infoStatus)
            m_api->server().route("GET", QStringLiteral("/account/info"), [=](const HttpRequest &) {
                return HttpResponse::json("{}", infoStatus);
            });

        auto account = makeAccount();
        // Every row ends in a failed sign-in.
        QCOMPARE(await(account->signIn()), std::optional(false));
        QCOMPARE(account->lastError(), std::optional(error));
        QCOMPARE(account->status(), status);
        // Whatever the outcome, the browser got its page and nothing was stored.
        QCOMPARE(m_browser->answer.statusLine, QByteArray("HTTP/1.1 200 OK"));
        verifyNothingStored();
        // In every outcome the listener is closed by the time signIn resolves.
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, m_browser->port());
        QVERIFY(!late.waitForConnected(10000));
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    }

    // The token is good though the account information failed: the sign-in
    // is stored and survives a restart; a later refresh fills in the address.
    void signInSurvivesAFailedAccountInformation_data()
    {
        // A status of 0 drops the connection instead of answering.
        QTest::addColumn<int>("infoStatus"); // 0: no answer at all
        QTest::newRow("error status") << 500;
        QTest::newRow("dropped connection") << 0;
    }

    // signIn reports false, yet the account is signed in with the token stored and no address.
    void signInSurvivesAFailedAccountInformation()
    {
        QFETCH(int, infoStatus);
        browserSignsIn(QStringLiteral("code-4"), QStringLiteral("tok-f1"));
        m_api->server().route("GET", QStringLiteral("/account/info"), [=](const HttpRequest &) {
            return infoStatus ? HttpResponse::json(R"({"error":"busy"})", infoStatus) : HttpResponse::dropped();
        });
        auto account = makeAccount();
        QCOMPARE(await(account->signIn()), std::optional(false));
        QCOMPARE(account->status(), Status::signedIn);
        QCOMPARE(account->email(), std::nullopt);
        QCOMPARE(keyringToken(), std::optional(QStringLiteral("tok-f1")));
        // The account file is still written, holding an empty object with owner-only permissions.
        QCOMPARE(jsonFile(accountFile()), QJsonObject());
        QCOMPARE(modeOf(accountFile()), mode_t(0600));

        // Destroying the service and building a new one stands for a restart. The new one restores
        // from the keyring and the file.
        account.reset();
        m_api->server().route("GET", QStringLiteral("/account/info"),
                              [](const HttpRequest &) { return HttpResponse::json(R"({"email":"f@b.example"})"); });
        account = makeAccount();
        QCOMPARE(account->status(), Status::signedIn);
        QVERIFY(await(account->refreshInfo())->has_value());
        QCOMPARE(account->email(), std::optional(QStringLiteral("f@b.example")));
        QCOMPARE(jsonFile(accountFile()), (QJsonObject{{"email", "f@b.example"}}));
    }

    // Origins the environment named wrongly fail every use with their text;
    // nothing goes out, the browser stays shut and the stored sign-in is kept.
    void misconfiguredOriginsFailClearly()
    {
        storeSignIn(QStringLiteral("tok-m1"), R"({"email":"m@b.example"})");
        const QString sessionError = QStringLiteral("The address “x” in KESTRELVIEW_SESSION_API is not valid.");
        const QString webError = QStringLiteral("The address “y” in KESTRELVIEW_WEB is not valid.");
        // The empty URLs come with error texts, and each use of an origin reports its text.
        AccountService account(Endpoints{QUrl(), QUrl(), sessionError, webError}, CredentialStore());
        await(account.restored());
        // Restoring uses only the keyring, so the sign-in survives bad origins.
        QCOMPARE(account.status(), Status::signedIn);
        const auto reply = await(account.send(QStringLiteral("account/info"), "GET", std::nullopt, {}));
        QVERIFY(reply && !reply->has_value());
        QCOMPARE(reply->error().text, sessionError);
        QVERIFY(m_api->server().requests().isEmpty());
        // Failing on a bad origin does not sign the account out.
        QCOMPARE(account.status(), Status::signedIn);

        // A working session origin paired with a bad web origin.
        AccountService fresh(Endpoints{m_api->origin(), QUrl(), std::nullopt, webError}, CredentialStore());
        m_browser->account = &fresh;
        // Clears the stored sign-in through the working origin, so signIn starts signed out;
        // signIn then fails before any page is opened.
        await(fresh.signOut());
        QCOMPARE(await(fresh.signIn()), std::optional(false));
        QCOMPARE(fresh.lastError(), std::optional(webError));
        QVERIFY(m_browser->opened.isEmpty());
        QCOMPARE(fresh.status(), Status::signedOut);
    }

    void cancelWhileWaitingForTheBrowser()
    {
        auto account = makeAccount();
        m_browser->onOpen = [&](const QUrlQuery &) {
            // comeBack is unset, so the sign-in waits until this timer cancels it. The timer's
            // context is the account.
            QTimer::singleShot(50, account.get(), [&] {
                // A second sign-in while one waits changes nothing.
                QCOMPARE(await(account->signIn()), std::optional(false));
                QCOMPARE(account->status(), Status::waitingForBrowser);
                account->cancelSignIn();
            });
        };
        // A cancelled sign-in resolves false and leaves no error text.
        QCOMPARE(await(account->signIn()), std::optional(false));
        QCOMPARE(m_browser->opened.size(), 1);
        QCOMPARE(account->status(), Status::signedOut);
        QCOMPARE(account->lastError(), std::nullopt);
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, m_browser->port());
        QVERIFY(!late.waitForConnected(10000));
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    }

    void cancelBeforeTheWaitBegins()
    {
        auto account = makeAccount();
        // signIn returns a pending result, and the status turns to waitingForBrowser at once.
        auto signingIn = account->signIn();
        QCOMPARE(account->status(), Status::waitingForBrowser);
        account->cancelSignIn(); // the listener is not even listening yet
        // The pending result is moved into await.
        QCOMPARE(await(std::move(signingIn)), std::optional(false));
        QVERIFY(m_browser->opened.isEmpty());
        QCOMPARE(account->status(), Status::signedOut);
        QCOMPARE(account->lastError(), std::nullopt);
    }

    void signInClearsAnEarlierError()
    {
        storeSignIn(QStringLiteral("tok-e1"));
        auto account = makeAccount();
        m_api->setRejectAll(true);
        // A refused refresh sets lastError.
        QVERIFY(!await(account->refreshInfo())->has_value());
        QVERIFY(account->lastError().has_value());
        m_api->setRejectAll(false);

        QList<std::optional<QString>> errors;
        connect(account.get(), &AccountService::lastErrorChanged, this, [&] { errors.append(account->lastError()); });
        browserSignsIn(QStringLiteral("code-3"), QStringLiteral("tok-e2"));
        QCOMPARE(await(account->signIn()), std::optional(true));
        // The successful sign-in emits lastErrorChanged exactly once, clearing the error.
        QCOMPARE(errors, (QList<std::optional<QString>>{std::nullopt}));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT classes live in this .cpp file.
QTEST_MAIN(TestAccountService)
#include "tst_accountservice_keyring.moc"
