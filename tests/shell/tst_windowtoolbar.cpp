// The window's toolbar: laid from a strip of the style's own picture, it
// looks as Qt's toolbar at every width, and a resize makes no new strip.
#include "ui/common/Appearance.h"
#include "ui/shell/WindowToolBar.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTest>

using namespace kv;

namespace {

// A main window with a toolbar set up as the application's.
struct Window {
    explicit Window(QToolBar *bar)
        : toolbar(bar)
    {
        toolbar->setMovable(false);
        toolbar->setFloatable(false);
        toolbar->setContentsMargins(12, 2, 12, 2);
        auto *leading = new QWidget(toolbar);
        leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        toolbar->addWidget(leading);
        toolbar->addAction(QStringLiteral("Refresh"));
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        window.setCentralWidget(new QWidget);
        window.resize(700, 300);
        window.show();
    }
    QMainWindow window;
    QToolBar *toolbar;
};

} // namespace

class TestWindowToolBar : public QObject {
    Q_OBJECT
private slots:
    void looksAsQtsAtEveryWidth_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void looksAsQtsAtEveryWidth()
    {
        QFETCH(bool, dark);
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        Appearance::follow(*app, dark);
        auto *ours = new WindowToolBar(QStringLiteral("Page"));
        Window drawn(ours), reference(new QToolBar(QStringLiteral("Page")));
        QVERIFY(QTest::qWaitForWindowExposed(&drawn.window));
        QVERIFY(QTest::qWaitForWindowExposed(&reference.window));
        int made = -1;
        // A drag of the window's edge, a step at a time.
        for (int width = 520; width <= 1400; width += 88) {
            drawn.window.resize(width, 300);
            reference.window.resize(width, 300);
            QTRY_COMPARE_WITH_TIMEOUT(ours->width(), reference.toolbar->width(), 10000);
            QCOMPARE(ours->height(), reference.toolbar->height());
            const QImage mine = ours->grab().toImage(), qts = reference.toolbar->grab().toImage();
            QCOMPARE(mine.size(), qts.size());
            QVERIFY2(mine == qts, qPrintable(QStringLiteral("differs at %1 wide").arg(width)));
            if (made < 0)
                made = ours->stripsMade();
        }
        // The style's picture is alike along the toolbar: one strip served all sizes.
        QVERIFY(made >= 1);
        QCOMPARE(ours->stripsMade(), made);
    }
};

QTEST_MAIN(TestWindowToolBar)
#include "tst_windowtoolbar.moc"
