// Quitting the application sends the account edits still waiting for their
// upload and writes the user defaults: a real application signed in through
// a throw-away keyring, against the fake session API and settings document.
#include "ShellHarness.h"

#include "platform/CredentialStore.h"
#include "support/FakeSessionApi.h"
#include "support/FakeSettingsDocument.h"

#include <QSettings>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestQuitFlush : public QObject {
    Q_OBJECT

private slots:
    void quittingSendsQueuedEditsAndWritesDefaults()
    {
        FakeSessionApi session;
        QVERIFY(session.listen());
        session.issueToken(u"tok-quit"_s);
        FakeSettingsDocument document(session);
        document.setDocument({{u"comparisonSets"_s,
                               QJsonObject{{u"set_web_a"_s, QJsonObject{{u"name"_s, u"Web A"_s},
                                                                        {u"selectedTickers"_s, QJsonArray{u"AAPL"_s}},
                                                                        {u"preset"_s, u"1Y"_s}}}}}});
        ShellHarness shell;
        shell.backend.sessionAPI = session.origin();
        shell.backend.keyringService = u"Kestrelview-quit-test"_s;
        const auto written = await(CredentialStore(shell.backend.keyringService).write(u"tok-quit"_s));
        QVERIFY(written && *written);

        AppDelegate::Setup setup = shell.setup();
        setup.quit = nullptr; // the application's own quit
        const std::chrono::milliseconds limit = std::chrono::seconds(60); // a busy machine's upload still makes it
        setup.quitFlushLimit = limit;
        shell.launch(std::move(setup));
        Store &store = shell.store();
        QTRY_COMPARE_WITH_TIMEOUT(store.lists().size(), 1, backgroundLimitMs);
        // The window opens the list, which touches it: that upload goes first.
        QTRY_VERIFY_WITH_TIMEOUT(store.selection() && store.selection()->isList(), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!store.isSyncing(), backgroundLimitMs);
        QVERIFY(await(store.prepareToQuit(limit)));
        const qsizetype putsBefore = document.received("PUT").size();
        QCOMPARE(putsBefore, 1);

        // The edit and the setting come just before the quit, well inside the
        // upload's debounce.
        QTimer::singleShot(0, &store, [&store, &shell] {
            store.rename(store.lists().first().id, u"Renamed before quitting"_s);
            store.setLogScale(true);
            shell.app->quit();
        });
        QCoreApplication::exec();

        QCOMPARE(document.received("PUT").size(), putsBefore + 1);
        const QJsonObject set = document.document().value(u"comparisonSets"_s).toObject().value(u"set_web_a"_s).toObject();
        QCOMPARE(set.value(u"name"_s).toString(), u"Renamed before quitting"_s);
        const QSettings onDisk(shell.backend.defaultsDir.filePath(u"defaults.ini"_s), QSettings::IniFormat);
        QCOMPARE(onDisk.value(u"logScale"_s).toString(), u"true"_s);
    }
};

QTEST_MAIN(TestQuitFlush)
#include "tst_quitflush_keyring.moc"
