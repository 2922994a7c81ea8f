// The tour window under a real window manager: it opens lined up with the
// main window, frame on frame, also when the window manager frames it only
// after it was placed.
#include "shell/ShellHarness.h"

#include "ui/shell/SceneWindows.h"

#include <QTest>

using namespace kv;
using namespace kv::test;

class TestTourWindowX11 : public QObject {
    Q_OBJECT

private slots:
    void opensLinedUpWithTheMainWindow()
    {
        ShellHarness shell;
        shell.launch();
        MainWindow &window = shell.window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(140, 90);
        // The window manager has framed the main window.
        QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry().top() < window.geometry().top(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(), QPoint(140, 90), 10000);

        shell.app->openTour();
        QTRY_VERIFY_WITH_TIMEOUT(shell.app->tourWindow() && shell.app->tourWindow()->isVisible(), 10000);
        TourWindow *tour = shell.app->tourWindow();
        QTRY_VERIFY_WITH_TIMEOUT(tour->frameGeometry().top() < tour->geometry().top(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tour->geometry().topLeft(), window.geometry().topLeft(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tour->frameGeometry().topLeft(), window.frameGeometry().topLeft(), 10000);
    }
};

QTEST_MAIN(TestTourWindowX11)
#include "tst_tourwindow_x11.moc"
