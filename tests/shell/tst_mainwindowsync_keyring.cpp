// The main window keeps a signed-in account in step: a real store signed in
// through a token in a throw-away keyring, against the fake session API.
#include "ShellHarness.h"

#include "platform/CredentialStore.h"
#include "support/FakeSessionApi.h"
#include "ui/shell/SyncLoop.h"

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
constexpr auto interval = 300ms;
} // namespace

class TestMainWindowSync : public QObject {
    Q_OBJECT

private slots:
    void syncsOnlyWhileSignedInAndActive()
    {
        FakeSessionApi session;
        QVERIFY(session.listen());
        session.issueToken(u"tok-shell"_s);
        session.setEmail(u"investor@example.com"_s);

        ShellHarness shell;
        shell.backend.sessionAPI = session.origin();
        shell.backend.keyringService = u"Kestrelview-shell-test"_s;
        const auto written = await(CredentialStore(shell.backend.keyringService).write(u"tok-shell"_s));
        QVERIFY(written && *written);

        auto infos = [&session] {
            int count = 0;
            for (const HttpRequest &request : session.server().requests())
                count += request.path == u"/account/info"_s;
            return count;
        };

        AppDelegate::Setup setup = shell.setup();
        setup.syncInterval = interval;
        shell.launch(std::move(setup));
        Store &store = shell.store();
        QCOMPARE(store.account().status(), AccountService::Status::signedIn);
        QVERIFY(shell.window().syncLoop().isRunning());

        // The start asks once; then the loop once per interval while active.
        QTRY_VERIFY_WITH_TIMEOUT(infos() >= 1, 5000);
        const int started = infos();
        QTRY_VERIFY_WITH_TIMEOUT(infos() >= started + 2, 5000);

        // In the background the loop keeps waiting but asks nothing.
        shell.active = false;
        QTest::qWait(int(interval.count()) * 2);
        const int background = infos();
        QTest::qWait(int(interval.count()) * 4);
        QCOMPARE(infos(), background);
        QVERIFY(shell.window().syncLoop().isRunning());

        // Signed out, the loop ends.
        shell.active = true;
        await(store.signOut());
        QCOMPARE(store.account().status(), AccountService::Status::signedOut);
        QVERIFY(!shell.window().syncLoop().isRunning());
        const int signedOut = infos();
        QTest::qWait(int(interval.count()) * 4);
        QCOMPARE(infos(), signedOut);
    }
};

QTEST_MAIN(TestMainWindowSync)
#include "tst_mainwindowsync_keyring.moc"
