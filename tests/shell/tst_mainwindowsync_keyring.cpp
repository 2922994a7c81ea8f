// The main window keeps a signed-in account in step: a real store signed in
// through a token in a throw-away keyring, against the fake session API.
#include "ShellHarness.h"

#include "platform/CredentialStore.h"
#include "support/FakeSessionApi.h"
#include "ui/shell/SyncLoop.h"

#include <QSignalSpy>
#include <QTimer>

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
        QTRY_VERIFY_WITH_TIMEOUT(infos() >= 1, backgroundLimitMs);
        const int started = infos();
        QTRY_VERIFY_WITH_TIMEOUT(infos() >= started + 2, backgroundLimitMs);

        // In the background the loop keeps waiting but asks nothing: once
        // a wait has ended (a sync under way has ended before it), the next
        // two waits end without a request.
        shell.active = false;
        auto *wait = shell.window().syncLoop().findChild<QTimer *>(u"syncWait"_s);
        QVERIFY(wait);
        QSignalSpy waited(wait, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!waited.isEmpty(), backgroundLimitMs);
        const int background = infos();
        const qsizetype ended = waited.size();
        QTRY_VERIFY_WITH_TIMEOUT(waited.size() >= ended + 2, backgroundLimitMs);
        QCOMPARE(infos(), background);
        QVERIFY(wait->isActive());

        // Signed out, the loop ends.
        shell.active = true;
        await(store.signOut());
        QCOMPARE(store.account().status(), AccountService::Status::signedOut);
        QVERIFY(!shell.window().syncLoop().isRunning()); // nothing waits, so nothing can follow
    }
};

QTEST_MAIN(TestMainWindowSync)
#include "tst_mainwindowsync_keyring.moc"
