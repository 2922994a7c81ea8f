// The tour and settings windows under a real window manager: the tour opens
// lined up with the main window, frame on frame, also when the window
// manager frames it only after it was placed; every window the application
// places keeps its frame on the screen; only a main window stands for the
// main window.
#include "shell/ShellHarness.h"

#include "ui/floating/WidgetManager.h"
#include "ui/shell/SceneWindows.h"
#include "ui/tour/TourView.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Moves the window so that its frame stands at `topLeft`, once the window manager has framed it.
void moveFrame(QWidget &window, QPoint topLeft)
{
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry().top() < window.geometry().top(), backgroundLimitMs);
    window.move(topLeft);
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(), topLeft, backgroundLimitMs);
}

} // namespace

class TestTourWindowX11 : public QObject {
    Q_OBJECT

private slots:
    void opensLinedUpWithTheMainWindow()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window, backgroundLimitMs));
        moveFrame(window, QPoint(140, 90));

        shell.app->openTour();
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), backgroundLimitMs);
        TourWindow *tour = shell.app->tourWindow();
        QTRY_VERIFY_WITH_TIMEOUT(tour->frameGeometry().top() < tour->geometry().top(), backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(tour->geometry().topLeft(), window.geometry().topLeft(), backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(tour->frameGeometry().topLeft(), window.frameGeometry().topLeft(), backgroundLimitMs);
    }

    // A main window in the screen's bottom right corner: the tour opens as
    // near its place as the screen allows, close button and "Start
    // Comparing" on the screen; so does the settings window of a main
    // window mostly off the screen.
    void placedWindowsStayOnTheScreen()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window, backgroundLimitMs));
        const QRect screen = available();
        window.resize(window.minimumSize());
        QTRY_COMPARE_WITH_TIMEOUT(window.size(), window.minimumSize(), backgroundLimitMs);
        moveFrame(window, QPoint(screen.right() + 1 - window.frameGeometry().width(),
                                 screen.bottom() + 1 - window.frameGeometry().height()));

        shell.app->openTour();
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), backgroundLimitMs);
        TourWindow *tour = shell.app->tourWindow();
        QTRY_VERIFY_WITH_TIMEOUT(tour->frameGeometry().top() < tour->geometry().top(), backgroundLimitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(tour->frameGeometry()),
                                  qPrintable(QDebug::toString(tour->frameGeometry())), backgroundLimitMs);
        // Where the main window stands it would run past the screen's edges;
        // it stands as near there as the screen allows.
        const QRect main = window.frameGeometry();
        const QSize size = tour->frameGeometry().size();
        QVERIFY(main.x() + size.width() > screen.right() + 1 && main.y() + size.height() > screen.bottom() + 1);
        QTRY_COMPARE_WITH_TIMEOUT(tour->frameGeometry().bottomRight(), screen.bottomRight(), backgroundLimitMs);
        auto *start = tour->findChild<QAbstractButton *>(u"startComparing"_s);
        QVERIFY(start);
        tour->activateWindow();
        if (QGuiApplication::primaryScreen()) {
            const QString dir = qEnvironmentVariable("KV_TEST_SHOTS");
            if (!dir.isEmpty())
                QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u"/tour-in-corner.png"_s);
        }
        tour->close();

        // Most of the main window beyond the screen's right edge.
        window.move(screen.right() - 200, screen.top() + 100);
        QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry().left() > screen.right() - 400, backgroundLimitMs);
        shell.app->openSettings();
        SettingsWindow *settings = shell.app->settingsWindow();
        QTRY_VERIFY_WITH_TIMEOUT(settings && settings->isVisible(), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(settings->frameGeometry().top() < settings->geometry().top(), backgroundLimitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(settings->frameGeometry()),
                                  qPrintable(QDebug::toString(settings->frameGeometry())), backgroundLimitMs);
    }

    // With widgets and the settings window open and no main window, "Open
    // in Kestrelview" and "Start Comparing" open a main window, and the
    // tour does not take the settings window's place.
    void settingsIsNotAMainWindow()
    {
        ShellHarness shell;
        shell.backend.writeLists({StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s})});
        shell.setFeatures(true);
        shell.launch();
        QVERIFY(QTest::qWaitForWindowExposed(&shell.window(), backgroundLimitMs));
        shell.settle();
        QVERIFY(shell.store().selection());
        const SidebarItem item = *shell.store().selection();
        shell.app->widgets().open(item);
        QTRY_COMPARE_WITH_TIMEOUT(shell.app->widgets().panels().size(), 1, backgroundLimitMs);
        shell.app->openSettings();
        SettingsWindow *settings = shell.app->settingsWindow();
        QTRY_VERIFY_WITH_TIMEOUT(settings && settings->isVisible(), backgroundLimitMs);
        QVERIFY(QTest::qWaitForWindowExposed(settings, backgroundLimitMs));
        moveFrame(*settings, available().topLeft() + QPoint(40, 40));

        const auto closeMainWindow = [&] {
            shell.window().close();
            QTRY_VERIFY_WITH_TIMEOUT(!shell.app->mainWindow(), backgroundLimitMs);
        };
        closeMainWindow();
        QCOMPARE(shell.quits, 0);
        shell.app->widgets().openInApp(item);
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->mainWindow() && shell.app->mainWindow()->isVisible(), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->mainWindow()->isActiveWindow(), backgroundLimitMs);

        closeMainWindow();
        shell.app->openTour();
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), backgroundLimitMs);
        TourWindow *tour = shell.app->tourWindow();
        QVERIFY(QTest::qWaitForWindowExposed(tour, backgroundLimitMs));
        QTRY_VERIFY_WITH_TIMEOUT(tour->frameGeometry().top() < tour->geometry().top(), backgroundLimitMs);
        QVERIFY(tour->geometry().topLeft() != settings->geometry().topLeft());
        auto *start = tour->findChild<QAbstractButton *>(u"startComparing"_s);
        QVERIFY(start);
        start->click();
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->mainWindow() && shell.app->mainWindow()->isVisible(), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->mainWindow()->isActiveWindow(), backgroundLimitMs);
        QVERIFY(settings->isVisible());
    }
};

QTEST_MAIN(TestTourWindowX11)
#include "tst_tourwindow_x11.moc"
