#include "ShellHarness.h"

#include "ui/common/WindowRegistry.h"
#include "ui/shell/SceneWindows.h"
#include "ui/floating/WidgetManager.h"

#include <QImage>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

class TestAppDelegate : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void readsItsEnvironment_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("quickJump");
        QTest::addColumn<bool>("tour");
        QTest::addColumn<bool>("screenshot");
        QTest::newRow("nothing") << QStringList{} << false << false << false << false;
        QTest::newRow("dark") << QStringList{u"KESTRELVIEW_APPEARANCE=dark"_s} << true << false << false << false;
        QTest::newRow("Dark") << QStringList{u"KESTRELVIEW_APPEARANCE=Dark"_s} << false << false << false << false;
        QTest::newRow("light") << QStringList{u"KESTRELVIEW_APPEARANCE=light"_s} << false << false << false << false;
        QTest::newRow("empty hooks count")
            << QStringList{u"KESTRELVIEW_QUICKJUMP="_s, u"KESTRELVIEW_TOUR="_s, u"KESTRELVIEW_SNAPSHOT="_s} << false
            << true << true << true;
    }
    void readsItsEnvironment()
    {
        QFETCH(QStringList, variables);
        QFETCH(bool, dark);
        QFETCH(bool, quickJump);
        QFETCH(bool, tour);
        QFETCH(bool, screenshot);
        QProcessEnvironment environment;
        for (const QString &pair : variables)
            environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        const ShellEnvironment shell = ShellEnvironment::from(environment);
        QCOMPARE(shell.forcesDark(), dark);
        QCOMPARE(shell.quickJump, quickJump);
        QCOMPARE(shell.tour, tour);
        QCOMPARE(shell.screenshotMode(), screenshot);
    }

    void closingTheLastWindowQuits()
    {
        ShellHarness shell;
        shell.launch();
        shell.window().close();
        QTRY_COMPARE(shell.quits, 1);
    }

    void anOpenWindowKeepsItRunning()
    {
        ShellHarness shell;
        shell.launch();
        shell.app->openSettings();
        shell.window().close();
        QTest::qWait(50);
        QCOMPARE(shell.quits, 0);
        shell.app->settingsWindow()->close();
        QTRY_COMPARE(shell.quits, 1);
    }

    void aFloatingWidgetKeepsItRunning()
    {
        ShellHarness shell;
        shell.backend.writeLists({StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s})});
        shell.setFeatures(true);
        shell.launch();
        QVERIFY(shell.store().selection());
        shell.app->widgets().open(*shell.store().selection());
        QVERIFY(!shell.app->applicationShouldTerminateAfterLastWindowClosed());

        shell.window().close();
        QTest::qWait(50);
        QCOMPARE(shell.quits, 0);
        QVERIFY(!shell.app->mainWindow());

        // The last widget closing is the last window closing.
        shell.app->widgets().close(shell.app->widgets().panels().firstKey());
        QTRY_COMPARE(shell.quits, 1);
        QVERIFY(shell.app->applicationShouldTerminateAfterLastWindowClosed());
    }

    void screenshotOfTheRealWindow()
    {
        ShellHarness shell;
        shell.backend.writeLists({StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s})});
        ShellEnvironment environment;
        environment.snapshot = SnapshotOptions{.path = m_dir.filePath(u"window.png"_s), .size = QSize(1200, 800)};
        AppDelegate::Setup setup = shell.setup(environment);
        std::optional<int> exitCode;
        setup.screenshotTiming = {.resizeMs = 100, .captureMs = 1500, .scrollSettleMs = 100};
        setup.screenshotFinish = [&exitCode](int code, const QString &) { exitCode = code; };
        shell.launch(std::move(setup));

        QVERIFY(!shell.app->updater());
        QTRY_VERIFY_WITH_TIMEOUT(exitCode.has_value(), 10000);
        QCOMPARE(*exitCode, 0);
        const QImage image(m_dir.filePath(u"window.png"_s));
        QCOMPARE(image.size(), QSize(1200, 800));
        QCOMPARE(shell.window().pos(), QPoint(0, 0));
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            image.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/delegate-window.png"_s);
    }
};

QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
