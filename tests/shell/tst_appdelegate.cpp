/*
 * Qt Test cases for the application shell, each launching a real AppDelegate through ShellHarness
 * or checking one of its parsers directly. Data-driven cases check how ShellEnvironment reads
 * process variables and how DesktopAppearance reads portal replies. Appearance cases start a
 * private bus with a FakePortal, hand its connection to the setup as desktopBus, then watch the
 * application palette, the main window and message boxes follow the scheme the portal reports.
 * Quit cases count the harness's quit callback as windows close, using the registry's windowClosed
 * signal to know the application has reacted. Cases that follow the desktop end with
 * Appearance::follow(*app, false), which theEnvironmentForcesDark shows leaves the
 * application-wide palette light for later cases.
 */
#include "ShellHarness.h"

#include "model/Palette.h"
#include "platform/DesktopAppearance.h"
#include "support/FakePortal.h"
#include "ui/common/Appearance.h"
#include "ui/common/WindowRegistry.h"
#include "ui/shell/SceneWindows.h"
#include "ui/floating/WidgetManager.h"

#include <QApplication>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

// m_dir is a temporary folder for screenshot output, owned by the test object so the file still
// exists after launch returns.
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
        // Only the lowercase value "dark" forces dark; "Dark" and "light" leave the desktop in
        // charge.
        QTest::newRow("nothing") << QStringList{} << false << false << false << false;
        QTest::newRow("dark") << QStringList{u"KESTRELVIEW_APPEARANCE=dark"_s} << true << false << false << false;
        QTest::newRow("Dark") << QStringList{u"KESTRELVIEW_APPEARANCE=Dark"_s} << false << false << false << false;
        QTest::newRow("light") << QStringList{u"KESTRELVIEW_APPEARANCE=light"_s} << false << false << false << false;
        // A hook variable that is present but empty still turns its hook on.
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
        // Splits at the first '=': "KESTRELVIEW_TOUR=" gives name "KESTRELVIEW_TOUR" and an empty
        // value, which is still inserted, so the variable counts as set.
        for (const QString &pair : variables)
            environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        const ShellEnvironment shell = ShellEnvironment::from(environment);
        QCOMPARE(shell.forcesDark(), dark);
        QCOMPARE(shell.quickJump, quickJump);
        QCOMPARE(shell.tour, tour);
        QCOMPARE(shell.screenshotMode(), screenshot);
    }

    // Without KESTRELVIEW_APPEARANCE the desktop portal's color-scheme
    // decides, at launch and whenever the desktop changes it.
    void followsTheDesktopAppearance()
    {
        PrivateBus bus;
        QVERIFY(bus.isConnected());
        // The portal starts at scheme 1, which schemeFromThePortal maps to dark.
        FakePortal portal(bus, 1);
        QVERIFY(portal.isRegistered());
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        // The light palette is saved before launch so that switching back can be compared to it
        // exactly.
        const QPalette light = QApplication::palette();
        QVERIFY(!Palette::isDark(light));

        ShellHarness shell;
        AppDelegate::Setup setup = shell.setup();
        setup.desktopBus = bus.connect(u"kv-app"_s);
        shell.launch(std::move(setup));
        // The portal answer arrives asynchronously, so both checks poll up to the background
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(Palette::isDark(QApplication::palette()), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(Appearance::isDark(shell.window()), backgroundLimitMs);
        // Reaching the palette and the window needs exactly one portal read.
        QCOMPARE(portal.reads(), 1);

        portal.setColorScheme(2);
        QTRY_VERIFY_WITH_TIMEOUT(!Palette::isDark(QApplication::palette()), backgroundLimitMs);
        // Returning to light restores the original window color, not merely some light palette.
        QCOMPARE(QApplication::palette().color(QPalette::Window), light.color(QPalette::Window));
        portal.setColorScheme(1);
        QTRY_VERIFY_WITH_TIMEOUT(Appearance::isDark(shell.window()), backgroundLimitMs);
        portal.setColorScheme(0); // no preference: Qt's own palette
        QTRY_VERIFY_WITH_TIMEOUT(!Appearance::isDark(shell.window()), backgroundLimitMs);
        Appearance::follow(*app, false);
    }

    // A message box opened after the desktop switched, as the Share failure
    // opens over the main window, takes the new scheme, text and background.
    void messageBoxesFollowALiveSwitch()
    {
        PrivateBus bus;
        QVERIFY(bus.isConnected());
        // Here the portal starts at 2, light.
        FakePortal portal(bus, 2);
        QVERIFY(portal.isRegistered());
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        ShellHarness shell;
        AppDelegate::Setup setup = shell.setup();
        setup.desktopBus = bus.connect(u"kv-app"_s);
        shell.launch(std::move(setup));
        // Waits for the portal read so the light result comes from the portal.
        QTRY_VERIFY_WITH_TIMEOUT(portal.reads() == 1, backgroundLimitMs);
        QVERIFY(!Appearance::isDark(shell.window()));

        // Each pass switches the scheme live first, then opens a new box over the main window.
        for (const bool dark : {true, false}) {
            portal.setColorScheme(dark ? 1 : 2);
            QTRY_COMPARE_WITH_TIMEOUT(Appearance::isDark(shell.window()), dark, backgroundLimitMs);
            auto *box = new QMessageBox(QMessageBox::Warning, u"Share Chart"_s, u"Couldn't open the chart image."_s,
                                        QMessageBox::Close, &shell.window());
            // With WA_DeleteOnClose, the close at the end of the pass also deletes the box.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            // qt_msgbox_label is the object name QMessageBox gives its text label.
            auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
            QVERIFY(label);
            QCOMPARE(Appearance::isDark(*box), dark);
            const QImage image = box->grab().toImage();
            // The pixel at (2, 2) stands for the box background, just inside its edge.
            const QColor background = image.pixelColor(2, 2);
            QCOMPARE(Palette::isDark(QPalette(background)), dark);
            const QColor text = label->palette().color(QPalette::WindowText);
            // Lightness is between 0 and 1, so text at 0.1 on a background at 0.9 passes; the
            // message prints both colors on failure.
            QVERIFY2(qAbs(text.lightnessF() - background.lightnessF()) > 0.5,
                     qPrintable(text.name() + u" on "_s + background.name()));
            // Images go to KV_TEST_PNG_DIR, or to kv-shell-png in the temporary folder.
            QString dir = qEnvironmentVariable("KV_TEST_PNG_DIR", QDir::temp().filePath(u"kv-shell-png"_s));
            QDir().mkpath(dir);
            image.save(QDir(dir).filePath(dark ? u"messagebox-dark.png"_s : u"messagebox-light.png"_s));
            box->close();
        }
        Appearance::follow(*app, false);
    }

    // KESTRELVIEW_APPEARANCE=dark forces dark whatever the desktop says.
    void theEnvironmentForcesDark()
    {
        PrivateBus bus;
        FakePortal portal(bus, 2);
        QVERIFY(portal.isRegistered());
        ShellHarness shell;
        ShellEnvironment environment;
        environment.appearance = u"dark"_s;
        AppDelegate::Setup setup = shell.setup(environment);
        setup.desktopBus = bus.connect(u"kv-app"_s);
        AppDelegate &app = shell.launch(std::move(setup));
        // With the appearance forced, desktopAppearance() gives nothing and the light portal is
        // ignored.
        QVERIFY(!app.desktopAppearance());
        QVERIFY(Palette::isDark(QApplication::palette()));
        Appearance::follow(*qobject_cast<QApplication *>(QCoreApplication::instance()), false);
        QVERIFY(!Palette::isDark(QApplication::palette()));
    }

    void schemeFromThePortal_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("scheme"); // -1: not a scheme
        // Wraps a value in QDBusVariant as a portal reply carries it.
        const auto wrapped = [](const QVariant &v) { return QVariant::fromValue(QDBusVariant(v)); };
        QTest::newRow("dark") << wrapped(QVariant::fromValue(1u)) << int(DesktopAppearance::Scheme::dark);
        // Nested wrapping is unwrapped; 0 and unknown values such as 7 both become noPreference,
        // while text or an empty variant give no scheme.
        QTest::newRow("light, twice wrapped") << wrapped(wrapped(QVariant::fromValue(2u)))
                                              << int(DesktopAppearance::Scheme::light);
        QTest::newRow("no preference") << QVariant::fromValue(0u) << int(DesktopAppearance::Scheme::noPreference);
        QTest::newRow("unknown value") << QVariant::fromValue(7u) << int(DesktopAppearance::Scheme::noPreference);
        QTest::newRow("text") << wrapped(u"dark"_s) << -1;
        QTest::newRow("nothing") << QVariant() << -1;
    }

    void schemeFromThePortal()
    {
        QFETCH(QVariant, value);
        QFETCH(int, scheme);
        const auto read = DesktopAppearance::schemeFrom(value);
        // An empty result maps to -1.
        QCOMPARE(read ? int(*read) : -1, scheme);
    }

    void closingTheLastWindowQuits()
    {
        ShellHarness shell;
        shell.launch();
        shell.window().close();
        // Closing the only window calls the harness quit callback once.
        QTRY_COMPARE_WITH_TIMEOUT(shell.quits, 1, 10000);
    }

    void anOpenWindowKeepsItRunning()
    {
        ShellHarness shell;
        shell.launch();
        shell.app->openSettings();
        // The spy shows the application has handled the close, so quits == 0 proves the open
        // settings window kept it running rather than the check running too early.
        QSignalSpy reported(&WindowRegistry::shared(), &WindowRegistry::windowClosed);
        shell.window().close();
        QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 1, 10000); // the application has looked at what is left
        QCOMPARE(shell.quits, 0);
        shell.app->settingsWindow()->close();
        QTRY_COMPARE_WITH_TIMEOUT(shell.quits, 1, 10000);
    }

    void aFloatingWidgetKeepsItRunning()
    {
        ShellHarness shell;
        // One list with one symbol gives the store a selection at launch; the feature switch turns
        // on floatingWidget among the beta features.
        shell.backend.writeLists({StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s})});
        shell.setFeatures(true);
        shell.launch();
        QVERIFY(shell.store().selection());
        shell.app->widgets().open(*shell.store().selection());
        QVERIFY(!shell.app->applicationShouldTerminateAfterLastWindowClosed());

        QSignalSpy reported(&WindowRegistry::shared(), &WindowRegistry::windowClosed);
        shell.window().close();
        QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 1, 10000); // the application has looked at what is left
        QCOMPARE(shell.quits, 0);
        // Closing the main window removes it from the delegate.
        QVERIFY(!shell.app->mainWindow());

        // "Open in Kestrelview" from the widget opens a main window on its item.
        const SidebarItem item = *shell.store().selection();
        // Clearing the selection lets the later compare prove that openInApp set it.
        shell.store().setSelection(std::nullopt);
        shell.app->widgets().openInApp(item);
        QVERIFY(shell.app->mainWindow());
        QCOMPARE(shell.store().selection(), item);
        shell.app->mainWindow()->close();
        QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 2, 10000);
        QCOMPARE(shell.quits, 0);

        // The last widget closing is the last window closing.
        shell.app->widgets().close(shell.app->widgets().panels().firstKey());
        QTRY_COMPARE_WITH_TIMEOUT(shell.quits, 1, 10000);
        QVERIFY(shell.app->applicationShouldTerminateAfterLastWindowClosed());
    }

    void screenshotOfTheRealWindow()
    {
        ShellHarness shell;
        shell.backend.writeLists({StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s})});
        ShellEnvironment environment;
        // Snapshot mode writes a 1200×800 capture to m_dir.
        environment.snapshot = SnapshotOptions{.path = m_dir.filePath(u"window.png"_s), .size = QSize(1200, 800)};
        AppDelegate::Setup setup = shell.setup(environment);
        std::optional<int> exitCode;
        // Short timings keep the run within the background limit; screenshotFinish records the
        // exit code instead of ending the process.
        setup.screenshotTiming = {.resizeMs = 100, .captureMs = 1500, .scrollSettleMs = 100};
        setup.screenshotFinish = [&exitCode](int code, const QString &) { exitCode = code; };
        shell.launch(std::move(setup));

        // No updater is made in screenshot mode.
        QVERIFY(!shell.app->updater());
        QTRY_VERIFY_WITH_TIMEOUT(exitCode.has_value(), backgroundLimitMs);
        QCOMPARE(*exitCode, 0);
        const QImage image(m_dir.filePath(u"window.png"_s));
        QCOMPARE(image.size(), QSize(1200, 800));
        // The capture needs the window at the origin.
        QCOMPARE(shell.window().pos(), QPoint(0, 0));
        // KV_SAVE_IMAGES optionally keeps a copy of the capture.
        if (qEnvironmentVariableIsSet("KV_SAVE_IMAGES"))
            image.save(qEnvironmentVariable("KV_SAVE_IMAGES") + u"/delegate-window.png"_s);
    }
};

// QTEST_MAIN makes the application object and runs every private slot, each _data function before
// its test; the moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
