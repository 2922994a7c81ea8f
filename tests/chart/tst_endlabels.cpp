// Stacking end labels, free rows, and which labels the column shows.
#include "ChartFixtures.h"
#include "ui/chart/EndLabels.h"
#include "ui/chart/HighlightLabels.h"

#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

EndLabel label(const QString &ticker, double value, double lineY, bool benchmark = false)
{
    return EndLabel{ChartSeries{ticker, {}, benchmark}, value, 0, lineY, lineY};
}

QStringList tickersOf(const QList<EndLabel> &labels)
{
    QStringList out;
    for (const EndLabel &l : labels)
        out.append(l.ticker());
    return out;
}

QList<double> ysOf(const QList<EndLabel> &labels)
{
    QList<double> out;
    for (const EndLabel &l : labels)
        out.append(l.y);
    return out;
}

// The benchmark, pins P1 and P2, and others O1 (best) … On (worst), the
// lines ending in reverse order so that stacking reorders them.
QList<EndLabel> field(int others)
{
    QList<EndLabel> out{label(u"SPY"_s, 0.05, 60, true)};
    for (int i = others; i >= 1; --i)
        out.append(label(u"O%1"_s.arg(i), 1.0 - i * 0.05, 5.0 * i));
    out.insert(3, label(u"P1"_s, -0.2, 90));
    out.append(label(u"P2"_s, 0.9, 3));
    return out;
}

} // namespace

class TestEndLabels : public QObject {
    Q_OBJECT

private slots:
    void stacked()
    {
        const QRectF plot(0, 0, 100, 100);
        QVERIFY(HighlightLabels::stacked({}, plot).isEmpty());
        // One label is held inside the limits.
        QCOMPARE(ysOf(HighlightLabels::stacked({label(u"A"_s, 0, -40)}, plot)), QList<double>{7});
        QCOMPARE(ysOf(HighlightLabels::stacked({label(u"A"_s, 0, 50)}, plot)), QList<double>{50});
        // Same line end: the greater return keeps the place, the other goes a row below.
        const auto same = HighlightLabels::stacked({label(u"B"_s, 0.1, 40), label(u"A"_s, 0.3, 40)}, plot);
        QCOMPARE(tickersOf(same), (QStringList{u"A"_s, u"B"_s}));
        QCOMPARE(ysOf(same), (QList<double>{40, 54}));
        // All below the plot: the last on the bottom limit, the others a row apart upwards.
        const auto below = HighlightLabels::stacked(
            {label(u"A"_s, 0, 130), label(u"B"_s, 0, 120), label(u"C"_s, 0, 140)}, plot);
        QCOMPARE(tickersOf(below), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
        QCOMPARE(ysOf(below), (QList<double>{65, 79, 93}));
        // More than fit: order and pitch stay, the first rise above the top limit.
        QList<EndLabel> many;
        for (int i = 0; i < 9; ++i)
            many.append(label(u"L%1"_s.arg(i), 0, 50));
        const QList<double> ys = ysOf(HighlightLabels::stacked(many, plot));
        QCOMPARE(ys.last(), 93.0);
        QCOMPARE(ys.first(), 93.0 - 8 * 14);
    }

    void freeSlot_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<QList<double>>("taken");
        QTest::addColumn<QRectF>("plot");
        QTest::addColumn<std::optional<double>>("expected");
        const QRectF plot(0, 0, 100, 100);
        QTest::newRow("nothing taken") << 40.0 << QList<double>{} << plot << std::optional(40.0);
        QTest::newRow("above the plot starts at the top limit") << -20.0 << QList<double>{} << plot << std::optional(7.0);
        QTest::newRow("exactly a row away is free") << 40.0 << QList<double>{26, 54} << plot << std::optional(40.0);
        QTest::newRow("blocked: below wins a tie") << 40.0 << QList<double>{40} << plot << std::optional(54.0);
        QTest::newRow("blocked: nearest") << 40.0 << QList<double>{45} << plot << std::optional(31.0);
        QTest::newRow("plot lower than a row") << 5.0 << QList<double>{} << QRectF(0, 0, 10, 10) << std::optional<double>();
        QTest::newRow("all taken") << 20.0 << QList<double>{7, 21, 35} << QRectF(0, 0, 10, 42) << std::optional<double>();
    }
    void freeSlot()
    {
        QFETCH(double, y);
        QFETCH(QList<double>, taken);
        QFETCH(QRectF, plot);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(HighlightLabels::freeSlot(y, taken, plot), expected);
    }

    void capacity_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("expected");
        QTest::newRow("200") << 200.0 << 14;
        QTest::newRow("100") << 100.0 << 7;
        QTest::newRow("27.9") << 27.9 << 1;
        QTest::newRow("0") << 0.0 << 1;
    }
    void capacity()
    {
        QFETCH(double, height);
        QFETCH(int, expected);
        QCOMPARE(EndLabels::capacity(height), expected);
    }

    void allFitOnOnePage()
    {
        QList<EndLabel> candidates{label(u"SPY"_s, 0.1, 100, true)};
        for (int i = 0; i < 10; ++i)
            candidates.append(label(u"T%1"_s.arg(i), 0.01 * i, 100));
        const auto placed = EndLabels::placed(candidates, {}, 3, QRectF(0, 0, 100, 200));
        QCOMPARE(placed.labels.size(), 11);
        QCOMPARE(placed.pages, 1);
        QCOMPARE(placed.page, 0);
        // Exactly as many as rows: stacked over the whole height, no row kept free.
        const auto full = EndLabels::placed(candidates.mid(0, 7), {}, 0, QRectF(0, 0, 100, 98));
        QCOMPARE(full.pages, 1);
        QCOMPARE(full.labels.last().y, 91.0);
    }

    void paging_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("shown");
        // Capacity 7, benchmark + 2 pins + 10 others: 3 per page, 4 pages.
        QTest::newRow("first") << 0 << 0 << QStringList{u"P2"_s, u"O1"_s, u"O2"_s, u"O3"_s, u"SPY"_s, u"P1"_s};
        QTest::newRow("second") << 1 << 1 << QStringList{u"P2"_s, u"O4"_s, u"O5"_s, u"O6"_s, u"SPY"_s, u"P1"_s};
        QTest::newRow("last holds one") << 3 << 3 << QStringList{u"P2"_s, u"O10"_s, u"SPY"_s, u"P1"_s};
        QTest::newRow("beyond: the last") << 9 << 3 << QStringList{u"P2"_s, u"O10"_s, u"SPY"_s, u"P1"_s};
        QTest::newRow("negative: the first") << -1 << 0 << QStringList{u"P2"_s, u"O1"_s, u"O2"_s, u"O3"_s, u"SPY"_s, u"P1"_s};
    }
    void paging()
    {
        QFETCH(int, requested);
        QFETCH(int, page);
        QFETCH(QStringList, shown);
        const QRectF plot(0, 0, 100, 100);
        const auto placed = EndLabels::placed(field(10), {u"P1"_s, u"P2"_s}, requested, plot);
        QCOMPARE(placed.pages, 4);
        QCOMPARE(placed.page, page);
        QCOMPARE(tickersOf(placed.labels), shown);
        // The bottom row stays free for the pager.
        for (const EndLabel &l : placed.labels)
            QVERIFY(l.y <= 100 - 14 - 7);
    }

    void morePriorityThanRows()
    {
        // Capacity 3, benchmark + 5 pins + 4 others: every page shows the first two priority labels.
        QList<EndLabel> candidates{label(u"SPY"_s, 0, 10, true)};
        QSet<QString> pins;
        for (int i = 1; i <= 5; ++i) {
            candidates.append(label(u"P%1"_s.arg(i), 0, 10 + i));
            pins.insert(u"P%1"_s.arg(i));
        }
        for (int i = 1; i <= 4; ++i)
            candidates.append(label(u"O%1"_s.arg(i), 0.1 * i, 40));
        for (int page = 0; page < 4; ++page) {
            const auto placed = EndLabels::placed(candidates, pins, page, QRectF(0, 0, 100, 42));
            QCOMPARE(placed.pages, 4);
            QCOMPARE(tickersOf(placed.labels), (QStringList{u"SPY"_s, u"P1"_s}));
        }
    }

    void capacityOne()
    {
        const QRectF low(0, 0, 100, 20);
        const auto withPriority = EndLabels::placed({label(u"A"_s, 0.5, 5), label(u"SPY"_s, 0, 5, true)}, {}, 0, low);
        QCOMPARE(tickersOf(withPriority.labels), QStringList{u"SPY"_s});
        QCOMPARE(withPriority.pages, 1);
        const auto others = EndLabels::placed({label(u"A"_s, 0.5, 5), label(u"B"_s, 0.7, 5)}, {}, 1, low);
        QCOMPARE(others.pages, 2);
        QCOMPARE(tickersOf(others.labels), QStringList{u"A"_s});
    }

    void spread()
    {
        const QRectF plot(0, 0, 100, 100);
        // The pin stacks first; the others by return into free rows near their ends.
        const QList<EndLabel> candidates{
            label(u"P"_s, 0.0, 50),
            label(u"OUT"_s, 0.9, 101),  // ends below the plot: no label
            label(u"NEAR"_s, 0.3, 52),  // blocked around 50: the nearest free row, 64
            label(u"FAR"_s, 0.8, 7),    // served first (better return)
            label(u"LOW"_s, 0.2, 50),   // 64 taken: 36
        };
        const auto placed = EndLabels::spread(candidates, {u"P"_s}, plot);
        QCOMPARE(tickersOf(placed), (QStringList{u"P"_s, u"FAR"_s, u"NEAR"_s, u"LOW"_s}));
        QCOMPARE(ysOf(placed), (QList<double>{50, 7, 64, 36}));

        const QRectF narrow(0, 0, 100, 57); // limits 7 … 50
        const auto edge = EndLabels::spread({label(u"P"_s, 0, 7), label(u"X"_s, 0, 8), label(u"Y"_s, -1, 9)},
                                            {u"P"_s}, narrow);
        QCOMPARE(tickersOf(edge), (QStringList{u"P"_s, u"X"_s, u"Y"_s}));
        QCOMPARE(ysOf(edge), (QList<double>{7, 21, 35}));
        const auto tooFar = EndLabels::spread(
            {label(u"P"_s, 0, 7), label(u"Q"_s, 0, 21), label(u"R"_s, 0, 35), label(u"X"_s, 0, 6)},
            {u"P"_s, u"Q"_s, u"R"_s}, QRectF(0, 0, 100, 70));
        // X ends at 6 (inside the plot); its nearest free row is 49, 43 away.
        QCOMPARE(tickersOf(tooFar), (QStringList{u"P"_s, u"Q"_s, u"R"_s}));
        const auto justIn = EndLabels::spread(
            {label(u"P"_s, 0, 7), label(u"Q"_s, 0, 21), label(u"R"_s, 0, 35), label(u"X"_s, 0, 7)},
            {u"P"_s, u"Q"_s, u"R"_s}, QRectF(0, 0, 100, 70));
        QCOMPARE(tickersOf(justIn), (QStringList{u"P"_s, u"Q"_s, u"R"_s, u"X"_s}));
        QCOMPARE(justIn.last().y, 49.0);

        // Priority labels beyond the capacity get no row.
        const auto crowded = EndLabels::spread({label(u"SPY"_s, 0, 5, true), label(u"P"_s, 0, 6), label(u"Q"_s, 0, 7)},
                                               {u"P"_s, u"Q"_s}, QRectF(0, 0, 100, 28));
        QCOMPARE(tickersOf(crowded), (QStringList{u"SPY"_s, u"P"_s}));
    }
};

QTEST_MAIN(TestEndLabels)
#include "tst_endlabels.moc"
