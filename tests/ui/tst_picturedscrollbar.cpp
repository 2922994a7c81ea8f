/*
 * Checks that PicturedScrollBar, which can reuse a kept picture of itself, always shows what a bar
 * drawing itself would show. The first test puts a PicturedScrollBar and a plain QScrollBar
 * through the same value, range, size, palette and enabled changes and compares their grabs after
 * each change. The second moves one bar through a series of values and requires each grab to
 * match, pixel for pixel, a new bar built at that value.
 */
#include "ui/common/PicturedScrollBar.h"

#include "support/TestSupport.h"

#include <QPalette>
#include <QTest>

#include <memory>

using namespace kv;

namespace {

// A kept picture must look exactly like the bar drawing itself, after every
// change that alters the look.
void compareWithPlain(QScrollBar &pictured, QScrollBar &plain, const char *step)
{
    // Grabbing renders each bar, so the pictured one must use or refresh its kept picture here.
    const QImage a = pictured.grab().toImage(), b = plain.grab().toImage();
    QCOMPARE(a.size(), b.size());
    // A largest channel difference of at most 2 is accepted; the label names the step that failed.
    QVERIFY2(test::largestChannelDifference(a, b) <= 2, step);
}

} // namespace

class TestPicturedScrollBar : public QObject {
    Q_OBJECT

private slots:
    void looksLikeTheBarThroughItsChanges()
    {
        PicturedScrollBar pictured(Qt::Vertical);
        QScrollBar plain(Qt::Vertical);
        // The cast gives the braced list a single element type, QScrollBar *.
        for (QScrollBar *bar : {static_cast<QScrollBar *>(&pictured), &plain}) {
            bar->setRange(0, 9000);
            bar->setPageStep(800);
            bar->resize(14, 500);
        }
        compareWithPlain(pictured, plain, "first");
        // Twice: the second from the picture.
        compareWithPlain(pictured, plain, "kept");
        // Applies one change to both bars, so any difference after it comes from the pictured
        // bar's drawing.
        const auto both = [&](auto change) {
            change(static_cast<QScrollBar &>(pictured));
            change(plain);
        };
        both([](QScrollBar &bar) { bar.setValue(4000); });
        compareWithPlain(pictured, plain, "value");
        both([](QScrollBar &bar) { bar.setRange(0, 2000); });
        compareWithPlain(pictured, plain, "range");
        both([](QScrollBar &bar) { bar.resize(14, 301); });
        compareWithPlain(pictured, plain, "size");
        both([](QScrollBar &bar) {
            QPalette dark = bar.palette();
            dark.setColor(QPalette::Window, QColor(30, 30, 32));
            dark.setColor(QPalette::Button, QColor(50, 50, 54));
            bar.setPalette(dark);
        });
        compareWithPlain(pictured, plain, "palette");
        both([](QScrollBar &bar) { bar.setEnabled(false); });
        compareWithPlain(pictured, plain, "disabled");
        // The picture really differs between these looks.
        QScrollBar other(Qt::Vertical);
        other.setRange(0, 2000);
        other.resize(14, 301);
        QVERIFY(test::largestChannelDifference(pictured.grab().toImage(), other.grab().toImage()) > 30);
    }

    // A scroll step draws again only where the slider was and is: the bar
    // then shows what one drawn afresh at that value shows, down to the pixel.
    void movedShowsWhatADrawnAfreshBarShows_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("vertical") << Qt::Vertical;
        QTest::newRow("horizontal") << Qt::Horizontal;
    }
    void movedShowsWhatADrawnAfreshBarShows()
    {
        QFETCH(Qt::Orientation, orientation);
        const QSize size = orientation == Qt::Vertical ? QSize(14, 700) : QSize(700, 14);
        const auto made = [&](int value) {
            auto bar = std::make_unique<PicturedScrollBar>(orientation);
            bar->setRange(0, 9000);
            bar->setPageStep(800);
            bar->resize(size);
            bar->setValue(value);
            return bar;
        };
        auto moved = made(0);
        // The first grab is discarded so the steps below start from an existing picture.
        moved->grab();
        // Small steps, large jumps, both ends and a return to 0 exercise the slider moving by
        // different amounts.
        for (const int value : {60, 120, 180, 1500, 1560, 9000, 8940, 4000, 0, 30}) {
            moved->setValue(value);
            const QImage shown = moved->grab().toImage();
            // Exact image equality, with no tolerance.
            QCOMPARE(shown, made(value)->grab().toImage());
        }
        // The slider did move.
        QVERIFY(test::largestChannelDifference(made(0)->grab().toImage(), made(4000)->grab().toImage()) > 30);
    }
};

QTEST_MAIN(TestPicturedScrollBar)
#include "tst_picturedscrollbar.moc"
