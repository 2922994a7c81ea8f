// Without a secret service the token has nowhere safe to go: sign-in fails
// with a clear text and nothing is written in the clear.
#include "account/AccountService.h"
#include "platform/CredentialStore.h"
#include "support/FakeSessionApi.h"
#include "support/SecretScan.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTest>

using namespace kv;
using namespace kv::test;

class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class TestNoSecretService : public QObject {
    Q_OBJECT
private slots:
    void credentialStoreRefusesWithoutKeyring()
    {
        const CredentialStore store;
        auto written = await(store.write(QStringLiteral("tok-plain-1")));
        QVERIFY(written && !*written);
        QCOMPARE(written->error().text, CredentialStore::unavailableText());
        auto read = await(store.read());
        QVERIFY(read && !*read);
        QCOMPARE(read->error().text, CredentialStore::unavailableText());
        // No insecure fallback: the secret is in no file.
        QCOMPARE(filesHolding("tok-plain-1"), QStringList());
    }

    void signInFailsBeforeTheBrowserOpens()
    {
        TempDataDir data;
        FakeSessionApi api;
        QVERIFY(api.listen());
        Browser browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        AccountService account(Endpoints{api.origin(), QUrl(QStringLiteral("http://web.test"))}, CredentialStore());
        await(account.restored());
        QCOMPARE(account.status(), AccountService::Status::signedOut);

        QCOMPARE(await(account.signIn()), std::optional(false));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(account.lastError(), std::optional(CredentialStore::unavailableText()));
        QCOMPARE(account.status(), AccountService::Status::signedOut);
        QVERIFY(browser.opened.isEmpty());
        QVERIFY(api.server().requests().isEmpty());
        QVERIFY(QDir(data.path()).isEmpty());
    }

    // The application quits while the keyring has not answered: whoever
    // waits for the restore ends with the service instead of staying
    // suspended (and holding what it owns) for ever.
    void waitersEndWhenTheServiceGoesBeforeTheKeyringAnswers()
    {
        TempDataDir data;
        auto account = std::make_unique<AccountService>(
            Endpoints{QUrl(QStringLiteral("http://127.0.0.1:9")), QUrl(QStringLiteral("http://web.test"))},
            CredentialStore());
        QVERIFY(account->isRestoring());
        QCoro::Task<bool> restored = account->restored();
        QCoro::Task<Result<AccountService::Reply>> sent =
            account->send(QStringLiteral("account/info"), "GET", std::nullopt, {});
        QCoro::Task<bool> signIn = account->signIn();
        QVERIFY(!restored.isReady() && !sent.isReady() && !signIn.isReady());

        account.reset();
        QVERIFY(restored.isReady() && sent.isReady() && signIn.isReady());
        QCOMPARE(await(std::move(restored)), std::optional(false));
        const auto reply = await(std::move(sent));
        QVERIFY(reply && !*reply && reply->error().isCancelled());
        QCOMPARE(await(std::move(signIn)), std::optional(false));
    }

    void tokenOfAnOldAccountFileDoesNotStayInTheClear()
    {
        TempDataDir data;
        FakeSessionApi api;
        QVERIFY(api.listen());
        QFile file(data.file(QStringLiteral("account.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"email":"old@b.example","token":"tok-plain-2"})");
        file.close();

        AccountService account(Endpoints{api.origin(), QUrl(QStringLiteral("http://web.test"))}, CredentialStore());
        await(account.restored());
        // Usable for this run, gone from the disk.
        QCOMPARE(account.status(), AccountService::Status::signedIn);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(file.fileName()), QByteArray(R"({"email":"old@b.example"})"), backgroundLimitMs);
        QCOMPARE(filesHolding("tok-plain-2"), QStringList());
    }
};

int main(int argc, char *argv[])
{
    // A session bus that is not there, whatever the surroundings provide.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestrelview-test-bus");
    QApplication app(argc, argv);
    TestNoSecretService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nosecretservice.moc"
