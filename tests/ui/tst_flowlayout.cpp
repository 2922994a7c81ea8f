/*
 * Checks how FlowLayout places children: left to right, starting a new row when the next child
 * would pass the width, and centring each child vertically in its row. It also checks that
 * heightForWidth agrees with the placement, and covers spacing, margins, fractional gaps,
 * sizeHint, hidden children, removal, a parent QVBoxLayout and real labels. The Flow helper builds
 * fixed-size children, and place() gives the container exactly the height heightForWidth reports
 * before reading back each child's geometry. The data-driven cases use spacing and line spacing of
 * 6, so each gap in the expected numbers is 6.
 */
#include "ui/common/FlowLayout.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace kv;
using namespace Qt::StringLiterals;

using Rects = QList<QRect>;
// Registers the QList<QRect> alias so it can be used as a QTest data column and fetched with
// QFETCH.
Q_DECLARE_METATYPE(Rects)

namespace {

// A container whose children are plain widgets of fixed sizes.
struct Flow {
    // The layout and every child are parented to this widget, so destroying the Flow destroys them
    // all.
    std::unique_ptr<QWidget> container = std::make_unique<QWidget>();
    // Created with the container as its parent widget, so it lays out the container and is deleted
    // with it.
    FlowLayout *layout;
    // Kept in the order added, which is the order of the rectangles place() returns.
    QList<QWidget *> children;

    // Spacing and line spacing both default to 6, which every placement row assumes (46 = 40 + 6).
    Flow(const QList<QSize> &sizes, qreal spacing = 6, qreal lineSpacing = 6)
        : layout(new FlowLayout(spacing, lineSpacing, container.get()))
    {
        for (const QSize &s : sizes) {
            auto *child = new QWidget(container.get());
            child->setFixedSize(s);
            layout->addWidget(child);
            children << child;
        }
    }

    // Lays the container out at the given width, as a parent layout would.
    Rects place(int width)
    {
        // Asking heightForWidth first gives the rows exactly the height the layout claims, so a
        // wrong claim shows up as misplaced children.
        container->setGeometry(0, 0, width, layout->heightForWidth(width));
        container->show();
        // Applies the geometry now instead of waiting for a posted layout request, so the
        // rectangles below are current.
        layout->activate();
        Rects out;
        for (QWidget *c : children)
            out << c->geometry();
        return out;
    }
};

} // namespace

class TestFlowLayout : public QObject {
    Q_OBJECT

private slots:
    // Each row gives child sizes, a width, the rectangle each child must get, and the height
    // heightForWidth must report.
    void placement_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("width");
        QTest::addColumn<Rects>("expected");
        QTest::addColumn<int>("height");

        const QSize s20(40, 20);
        // 40 at x 0, then 40 + 6 = 46 and 46 + 30 = 76; the next needs 76 + 6 + 50 = 132 > 100, so
        // it starts row 2 at y 20 + 6 = 26, for a height of 46.
        QTest::newRow("wraps when the next child overflows")
            << QList<QSize>{{40, 20}, {30, 20}, {50, 20}} << 100
            << Rects{{0, 0, 40, 20}, {46, 0, 30, 20}, {0, 26, 50, 20}} << 46;
        // 46 + 54 = 100 lands exactly on the width, so a child whose right edge equals the width
        // stays on the row.
        QTest::newRow("exact fit stays on the row")
            << QList<QSize>{{40, 20}, {54, 20}} << 100 << Rects{{0, 0, 40, 20}, {46, 0, 54, 20}} << 20;
        QTest::newRow("one point more wraps")
            << QList<QSize>{{40, 20}, {55, 20}} << 100 << Rects{{0, 0, 40, 20}, {0, 26, 55, 20}} << 46;
        // The row is as tall as its tallest child (20): the 10-tall child sits at y (20 − 10) / 2
        // = 5 and the 14-tall one at 3; row 2 is only 8 tall, giving a height of 26 + 8 = 34.
        QTest::newRow("shorter children centred in their row")
            << QList<QSize>{{30, 10}, {30, 20}, {20, 14}, {90, 8}} << 100
            << Rects{{0, 5, 30, 10}, {36, 0, 30, 20}, {72, 3, 20, 14}, {0, 26, 90, 8}} << 34;
        // A child wider than the width gets a row to itself at x 0 and overflows; the child after
        // it starts another row at 26 + 26 = 52.
        QTest::newRow("child wider than the width sits alone and overflows")
            << QList<QSize>{{30, 20}, {150, 20}, {20, 20}} << 100
            << Rects{{0, 0, 30, 20}, {0, 26, 150, 20}, {0, 52, 20, 20}} << 72;
        QTest::newRow("first child wider than the width")
            << QList<QSize>{{150, 10}} << 100 << Rects{{0, 0, 150, 10}} << 10;
        // With no room at all, each child wraps: rows 20, 30 and 20 tall put them at y 0, 26 and
        // 26 + 30 + 6 = 62, ending at 82.
        QTest::newRow("width zero puts every child on its own row")
            << QList<QSize>{s20, {10, 30}, s20} << 0 << Rects{{0, 0, 40, 20}, {0, 26, 10, 30}, {0, 62, 40, 20}} << 82;
        // 60 + 6 + 60 = 126 wraps, and row 2 then takes the following children in order: 66 and 66
        // + 10 + 6 = 82.
        QTest::newRow("rows take consecutive children")
            << QList<QSize>{{60, 20}, {60, 20}, {10, 20}, {10, 20}} << 100
            << Rects{{0, 0, 60, 20}, {0, 26, 60, 20}, {66, 26, 10, 20}, {82, 26, 10, 20}} << 46;
    }

    void placement()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, width);
        QFETCH(Rects, expected);
        QFETCH(int, height);
        Flow flow(sizes);
        // heightForWidth is checked before any layout pass, so it must not depend on geometry
        // already set.
        QCOMPARE(flow.layout->heightForWidth(width), height);
        QCOMPARE(flow.place(width), expected);
    }

    void spacingsAndMargins()
    {
        // 40 + 10 + 40 = 90 fills width 90, so the third child wraps to y 20 + 3 = 23.
        Flow flow({{40, 20}, {40, 20}, {40, 20}}, 10, 3);
        QCOMPARE(flow.place(90), (Rects{{0, 0, 40, 20}, {50, 0, 40, 20}, {0, 23, 40, 20}}));
        // Spacings and margins changed after a first layout must take effect on the next
        // placement.
        flow.layout->setItemSpacing(2);
        flow.layout->setLineSpacing(4);
        flow.layout->setContentsMargins(5, 7, 5, 1);
        // spacing() reports the item spacing just set.
        QCOMPARE(flow.layout->spacing(), 2);
        // 82 wide inside the margins: 40 + 2 + 40 fits exactly.
        QCOMPARE(flow.layout->heightForWidth(92), 7 + 20 + 4 + 20 + 1);
        // Everything shifts by the left and top margins: the second child is at 5 + 40 + 2 = 47,
        // and row 2 is at 7 + 20 + 4 = 31.
        QCOMPARE(flow.place(92), (Rects{{5, 7, 40, 20}, {47, 7, 40, 20}, {5, 31, 40, 20}}));
        // sizeHint ignores the width and puts all three on one row, plus the margins.
        QCOMPARE(flow.layout->sizeHint(), QSize(5 + 40 + 2 + 40 + 2 + 40 + 5, 7 + 20 + 1));
    }

    void fractionalSpacing()
    {
        // Positions come from the exact sums: the second child at 12.5 shows as 13, but the third
        // stays at 25, not 26, so rounding does not pile up.
        Flow flow({{10, 10}, {10, 10}, {10, 10}}, 2.5, 1.5);
        QCOMPARE(flow.place(40), (Rects{{0, 0, 10, 10}, {13, 0, 10, 10}, {25, 0, 10, 10}}));
        // At width 30 the third child needs 22.5 + 2.5 + 10 = 35, so it wraps.
        QCOMPARE(flow.layout->heightForWidth(30), 22); // 10 + 1.5 + 10, rounded up
    }

    void requestedSize()
    {
        Flow flow({{40, 20}, {30, 24}, {50, 10}});
        // Without a width everything goes on one row.
        QCOMPARE(flow.layout->sizeHint(), QSize(40 + 6 + 30 + 6 + 50, 24));
        QCOMPARE(flow.layout->heightForWidth(1000), 24);
        QCOMPARE(flow.layout->heightForWidth(0), 20 + 6 + 24 + 6 + 10);
        QVERIFY(flow.layout->hasHeightForWidth());
        // A minimum width of 0 lets a parent squeeze the flow to any width; children that don't
        // fit overflow, as in the placement rows.
        QCOMPARE(flow.layout->minimumSize().width(), 0);

        // With no children, every size is zero, with no stray spacing.
        Flow empty({});
        QCOMPARE(empty.layout->sizeHint(), QSize(0, 0));
        QCOMPARE(empty.layout->heightForWidth(200), 0);
        QCOMPARE(empty.layout->minimumSize(), QSize(0, 0));
    }

    void hiddenChildrenTakeNoPlace()
    {
        Flow flow({{40, 20}, {30, 40}, {50, 20}});
        // A hidden child takes neither its width nor a gap, so the hint is 40 + 6 + 50.
        flow.children[1]->hide();
        QCOMPARE(flow.layout->sizeHint(), QSize(40 + 6 + 50, 20));
        const Rects placed = flow.place(200);
        QCOMPARE(placed[0], QRect(0, 0, 40, 20));
        // The third child moves into the hidden one's slot, at 40 + 6.
        QCOMPARE(placed[2], QRect(46, 0, 50, 20));
    }

    void childrenAddedAndRemoved()
    {
        Flow flow({{40, 20}, {40, 20}});
        QCOMPARE(flow.layout->count(), 2);
        // Removed from the helper's list so place() no longer reads it; the QPointer notices when
        // the widget is deleted.
        QPointer<QWidget> first = flow.children.takeFirst();
        // takeAt hands over the layout item, and deleting it leaves the widget alive, which is why
        // the widget is deleted separately below.
        delete flow.layout->takeAt(0);
        // An index past the end gives null and changes nothing.
        QVERIFY(!flow.layout->takeAt(5));
        QCOMPARE(flow.layout->count(), 1);
        QCOMPARE(flow.place(100), (Rects{{0, 0, 40, 20}}));
        delete first;
        // Only one item remains, so index 1 is past the end.
        QVERIFY(!flow.layout->itemAt(1));
    }

    // Inside a vertical box the flow gets the height its rows need at the
    // width it is given, and follows a new width.
    void parentGivesTheRowsTheirHeight()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *bar = new QWidget;
        auto *flow = new FlowLayout(6, 6, bar);
        QList<QWidget *> pills;
        for (int i = 0; i < 6; ++i) {
            auto *pill = new QWidget;
            pill->setFixedSize(50, 20);
            flow->addWidget(pill);
            pills << pill;
        }
        auto *below = new QWidget;
        below->setFixedHeight(30);
        column->addWidget(bar);
        column->addWidget(below);
        column->addStretch();

        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 50 + 6 per pill: six fit on one row of 400? 6 * 50 + 5 * 6 = 330.
        QCOMPARE(bar->geometry(), QRect(0, 0, 400, 20));
        QCOMPARE(below->y(), 20);

        window.resize(120, 300);
        // Delivers the posted resize and layout requests so the new width reaches the flow before
        // the column is activated.
        QApplication::sendPostedEvents();
        column->activate();
        // Two pills a row (50 + 6 + 50 = 106), three rows.
        QCOMPARE(bar->geometry(), QRect(0, 0, 120, 3 * 20 + 2 * 6));
        // The widget below follows the flow's new height of 72.
        QCOMPARE(below->y(), 72);
        // At 120 wide two pills fit per row, so pills[2] starts row 2 at y 26 and pills[5] is
        // second on row 3, at x 56 and y 52.
        QCOMPARE(pills[2]->geometry(), QRect(0, 26, 50, 20));
        QCOMPARE(pills[5]->geometry(), QRect(56, 52, 50, 20));
    }

    // The related-tickers look: text pills of their natural size, wrapped.
    void rendersWrappedPills()
    {
        QWidget bar;
        // A filled white background lets the pixel check below tell a gap from a pill.
        bar.setAutoFillBackground(true);
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Window, Qt::white);
        bar.setPalette(palette);
        auto *flow = new FlowLayout(6, 6, &bar);
        flow->setContentsMargins(8, 8, 8, 8);
        const QStringList tickers{u"AAPL"_s, u"MSFT"_s, u"GOOGL"_s, u"AMZN"_s, u"NVDA"_s, u"META"_s,
                                  u"BRK.B"_s, u"TSLA"_s, u"JPM"_s, u"V"_s, u"UNH"_s, u"XOM"_s};
        QList<QLabel *> pills;
        for (int i = 0; i < tickers.size(); ++i) {
            auto *pill = new QLabel(tickers[i]);
            pill->setTextFormat(Qt::PlainText);
            // Every third pill is taller, to show the vertical centring.
            pill->setStyleSheet(i % 3 == 2 ? u"background:#3b5bdb;color:white;border-radius:6px;padding:9px 10px;"_s
                                           : u"background:#3b5bdb;color:white;border-radius:6px;padding:3px 10px;"_s);
            flow->addWidget(pill);
            pills << pill;
        }
        const int width = 260;
        // The bar is sized from heightForWidth, as a parent layout would size it.
        bar.resize(width, flow->heightForWidth(width));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        // Several rows, none wider than the bar, each starting at the left margin.
        QSet<int> rowTops;
        for (QLabel *pill : pills) {
            // right() is inclusive, so this keeps every pill inside the 8-pixel right margin.
            QVERIFY(pill->geometry().right() < width - 8 + 1);
            // Rows are counted by vertical centre, which centring makes common to a row's pills.
            rowTops.insert(pill->y() + pill->height() / 2);
        }
        QVERIFY2(rowTops.size() >= 3, "pills should wrap onto at least three rows");

        // Saved to the temp directory so the rendered look can be inspected.
        const QImage image = bar.grab().toImage();
        const QString path = QDir::temp().filePath(u"flowlayout.png"_s);
        QVERIFY(image.save(path, "PNG"));
        qInfo("rendered %s", qPrintable(path));
        // A pill's left edge area is the pill colour; the gap after it is the background.
        const QRect first = pills[0]->geometry();
        // Two pixels inside the first pill's left edge, at its vertical centre, is the pill's
        // background colour.
        QCOMPARE(image.pixelColor(first.left() + 2, first.center().y()), QColor(0x3b, 0x5b, 0xdb));
        // Three pixels past its right edge falls in the 6-pixel gap, which shows the white bar.
        QCOMPARE(image.pixelColor(first.right() + 3, first.center().y()), QColor(Qt::white));
    }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
