// The chart's orders, selections, colours, redraw test and short names.
#include "ChartFixtures.h"
#include "model/Palette.h"
#include "ui/chart/ChartRules.h"
#include "ui/chart/CompanyName.h"

#include <QTest>

#include <limits>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a label with x zero and both vertical positions at lineY, so the order tests below tell
// labels apart only by lineY and return.
EndLabel label(const QString &ticker, double value, double lineY)
{
    return EndLabel{ChartSeries{ticker, {}, false}, value, 0, lineY, lineY};
}

// Reduces results to ticker lists so that QCOMPARE reports an order in readable form; one overload
// for labels, one for series.
QStringList tickersOf(const QList<EndLabel> &labels)
{
    QStringList out;
    for (const EndLabel &l : labels)
        out.append(l.ticker());
    return out;
}

QStringList tickersOf(const QList<ChartSeries> &series)
{
    QStringList out;
    for (const ChartSeries &s : series)
        out.append(s.ticker);
    return out;
}

// A minimal row for the generic orders and groups, which read the value through the lambda passed
// to them; readoutGroups sends rows with isBenchmark set to the benchmark group.
struct Row {
    QString ticker;
    bool isBenchmark = false;
    double value = 0;
};

// The colours test shows the first colour, with alpha 0.6, marking benchmark series and the second
// marking tickers absent from the list.
const ChartInk ink{QColor(20, 20, 20), QColor(20, 20, 20, 140), QColor(250, 250, 250)};

} // namespace

class TestChartRules : public QObject {
    Q_OBJECT

private slots:
    void stackingOrder()
    {
        // LOW has the larger lineY and ends last although its return is not the lowest, so lineY
        // decides first and the return only among labels that share it.
        QList<EndLabel> labels{label(u"LOW"_s, 0.1, 50), label(u"A"_s, 0.2, 10), label(u"B"_s, 0.5, 10),
                               label(u"N"_s, kNaN, 10), label(u"C"_s, 0.5, 10)};
        ChartOrder::stacking(labels);
        // Same lineY: greater return first, equal returns keep their order, NaN after.
        QCOMPARE(tickersOf(labels), (QStringList{u"B"_s, u"C"_s, u"A"_s, u"N"_s, u"LOW"_s}));
    }

    void returnOrderPutsNonFiniteLast()
    {
        QList<EndLabel> labels{label(u"N"_s, kNaN, 0), label(u"A"_s, 0.1, 0), label(u"B"_s, 0.3, 0),
                               label(u"C"_s, 0.1, 0), label(u"I"_s, -std::numeric_limits<double>::infinity(), 0)};
        // Descending return, with the tie A and C kept in input order; both NaN and minus infinity
        // go after every finite value, still in input order.
        ChartOrder::byReturn(labels);
        QCOMPARE(tickersOf(labels), (QStringList{u"B"_s, u"A"_s, u"C"_s, u"N"_s, u"I"_s}));
    }

    void drawOrders()
    {
        const QList<ChartSeries> all{series(u"A"_s, {}), series(u"SPY"_s, {}, true), series(u"B"_s, {}),
                                     series(u"C"_s, {})};
        QList<ChartSeries> lines = all;
        // Line drawing puts the benchmark last, so it is painted over the other lines.
        ChartOrder::lineDraw(lines);
        QCOMPARE(tickersOf(lines), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"SPY"_s}));
        QList<ChartSeries> highlighted = all;
        // Highlight drawing puts the benchmark first and keeps the rest in input order.
        ChartOrder::highlightDraw(highlighted);
        QCOMPARE(tickersOf(highlighted), (QStringList{u"SPY"_s, u"A"_s, u"B"_s, u"C"_s}));
        QList<ChartSeries> only{series(u"SPY"_s, {}, true)};
        ChartOrder::lineDraw(only);
        // A list holding only the benchmark comes out of both orders unchanged.
        ChartOrder::highlightDraw(only);
        QCOMPARE(tickersOf(only), QStringList{u"SPY"_s});
    }

    void readoutAndNearnessOrders()
    {
        QList<Row> rows{{u"A"_s, false, 0.1}, {u"N"_s, false, kNaN}, {u"B"_s, false, 0.4}, {u"C"_s, false, 0.1}};
        // Descending by the extracted value, NaN last, ties stable: B 0.4, then A and C at 0.1,
        // then N.
        ChartOrder::readout(rows, [](const Row &r) { return r.value; });
        QStringList order;
        for (const Row &r : rows)
            order.append(r.ticker);
        QCOMPARE(order, (QStringList{u"B"_s, u"A"_s, u"C"_s, u"N"_s}));

        // Applied to the readout order B, A, C, N, this gives ascending values with ties still A
        // before C and NaN still last.
        ChartOrder::nearness(rows, [](const Row &r) { return r.value; });
        order.clear();
        for (const Row &r : rows)
            order.append(r.ticker);
        QCOMPARE(order, (QStringList{u"A"_s, u"C"_s, u"B"_s, u"N"_s}));
        // The index is the ticker's position in the rows as they now stand, and an absent ticker
        // gives nullopt.
        QCOMPARE(ChartRules::nearbyIndex(rows, u"C"_s), std::optional<qsizetype>(1));
        QCOMPARE(ChartRules::nearbyIndex(rows, u"Z"_s), std::nullopt);
    }

    void readoutGroups()
    {
        const QList<Row> ranked{{u"A"_s}, {u"SPY"_s, true}, {u"B"_s}, {u"C"_s}, {u"D"_s}};
        // SPY is pinned and a benchmark, and it lands only in the benchmark group; the pins come
        // out in ranked order A, C, not in the pin list's order C, A.
        const auto groups = ChartRules::readoutGroups(ranked, {u"C"_s, u"A"_s, u"SPY"_s});
        const auto names = [](const QList<Row> &rows) {
            QStringList out;
            for (const Row &r : rows)
                out.append(r.ticker);
            return out;
        };
        QCOMPARE(names(groups.benchmark), QStringList{u"SPY"_s});
        QCOMPARE(names(groups.pinned), (QStringList{u"A"_s, u"C"_s}));
        QCOMPARE(names(groups.others), (QStringList{u"B"_s, u"D"_s}));
        const auto unpinned = ChartRules::readoutGroups(ranked, {});
        QVERIFY(unpinned.pinned.isEmpty());
        // Without pins no row is lost: every row is a benchmark or another row.
        QCOMPARE(unpinned.benchmark.size() + unpinned.others.size(), ranked.size());
    }

    void candidatesAndSelections()
    {
        // Three days spread over a 100-pixel-wide plot, so day 1 lies at x 50.
        const ChartMapper m = mapper(QRectF(0, 0, 100, 100), {0, 1}, false, 3);
        const QList<ChartSeries> all{series(u"A"_s, {0.1, 0.5, 0.2}), series(u"E"_s, {}),
                                     series(u"T"_s, {0.3, 0.4, kNaN}), series(u"SPY"_s, {0.0}, true)};
        const QList<EndLabel> labels = ChartRules::endLabelCandidates(all, m);
        // E has no points and gets no label; the others keep their input order.
        QCOMPARE(tickersOf(labels), (QStringList{u"A"_s, u"T"_s, u"SPY"_s}));
        QCOMPARE(labels.at(0).value, 0.2);
        QCOMPARE(QPointF(labels.at(0).x, labels.at(0).lineY), m.point(double(day0() + 2 * kDayMs), 0.2));
        QCOMPARE(labels.at(0).y, labels.at(0).lineY);
        // A trailing NaN: the label stands at the last finite point.
        QCOMPARE(labels.at(1).value, 0.4);
        // T's last finite value, 0.4, is on day 1, which lies at x 50.
        QCOMPARE(labels.at(1).x, 50.0);

        QVERIFY(ChartRules::zoomedSeries(all, {}).isEmpty());
        // With no pins there is nothing to zoom; the result keeps series order, not pin order.
        QCOMPARE(tickersOf(ChartRules::zoomedSeries(all, {u"T"_s, u"A"_s})), (QStringList{u"A"_s, u"T"_s}));
        QCOMPARE(tickersOf(ChartRules::highlightedSeries(all, {})), QStringList{u"SPY"_s});
        // The benchmark is always highlighted, placed after the chosen series.
        QCOMPARE(tickersOf(ChartRules::highlightedSeries(all, {u"T"_s})), (QStringList{u"T"_s, u"SPY"_s}));
    }

    void colours()
    {
        QStringList tickers;
        for (int i = 0; i < 30; ++i)
            tickers.append(u"T%1"_s.arg(i));
        tickers.append(u"T0"_s); // repeated: keeps its first place
        const QList<ChartSeries> all{series(u"T28"_s, {}), series(u"T0"_s, {}), series(u"T5"_s, {}),
                                     series(u"SPY"_s, {}, true), series(u"T1"_s, {}, true), series(u"X"_s, {})};
        // T28, at position 28 in the list, gets the same palette colour as T0 at position 0.
        QCOMPARE(ChartRules::seriesColor(all.at(0), tickers, ink), ChartRules::seriesColor(all.at(1), tickers, ink));
        QCOMPARE(ChartRules::seriesColor(all.at(1), tickers, ink), Palette::series().at(0));
        QCOMPARE(ChartRules::seriesColor(all.at(2), tickers, ink), Palette::series().at(5));
        QColor benchmark = ink.primary;
        benchmark.setAlphaF(0.6f);
        // The benchmark colour is the primary ink at 60 % opacity.
        QCOMPARE(ChartRules::seriesColor(all.at(3), tickers, ink), benchmark);
        // A benchmark series is the benchmark colour even when it is in the list.
        QCOMPARE(ChartRules::seriesColor(all.at(4), tickers, ink), benchmark);
        // A ticker not in the list falls back to the secondary ink.
        QCOMPARE(ChartRules::seriesColor(all.at(5), tickers, ink), ink.secondary);

        // A repeated series keeps its first colour in the map.
        const ChartRules::TickerColors map = ChartRules::colorMap(
            {series(u"T2"_s, {}, true), series(u"T2"_s, {}), series(u"T3"_s, {})}, tickers, ink);
        // T2 appears first as a benchmark, so the later plain T2 cannot change its colour.
        QCOMPARE(map.value(u"T2"_s), benchmark);
        QCOMPARE(map.value(u"T3"_s), Palette::series().at(3));
        // A ticker missing from the map also falls back to the secondary ink.
        QCOMPARE(ChartRules::colorOf(u"NONE"_s, map, ink), ink.secondary);
        // The map gives every series the colour it has by itself.
        const ChartRules::TickerColors full = ChartRules::colorMap(all, tickers, ink);
        // The tickers in all are distinct, so the map holds one entry per series.
        QCOMPARE(full.size(), all.size());
        for (const ChartSeries &s : all)
            QCOMPARE(full.value(s.ticker), ChartRules::seriesColor(s, tickers, ink));
    }

    void placedLabelMapAndTagHeights()
    {
        QList<EndLabel> labels{label(u"A"_s, 0, 10), label(u"B"_s, 0, 30), label(u"A"_s, 0, 50)};
        // A repeated ticker keeps its first label's lineY: A maps to 10, not 50.
        const QHash<QString, double> map = ChartRules::placedLabelMap(labels);
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(u"A"_s), 10.0);
        QCOMPARE(ChartRules::nearbyTagRowHeights(1, false), QList<double>{19});
        QCOMPARE(ChartRules::nearbyTagRowHeights(3, true), (QList<double>{49, 15, 15}));
        // A count of zero gives no rows; with the flag set only the first row is taller.
        QVERIFY(ChartRules::nearbyTagRowHeights(0, true).isEmpty());
    }

    void redrawTest()
    {
        Comparison c;
        c.series = {series(u"A"_s, {0.1})};
        const ChartInputs base{c, {u"A"_s, u"B"_s}, u"SPY"_s, false, false, false};
        QVERIFY(base == base);
        // Contents other than the id do not count.
        ChartInputs sameId = base;
        sameId.comparison.series.clear();
        sameId.comparison.interval = u"15min"_s;
        // Equality ignores the comparison's contents, so changing series or interval with the id
        // unchanged still counts as equal.
        QVERIFY(sameId == base);

        // Six copies, each differing from base in exactly one field; the reordered tickers show
        // that ticker order counts.
        QList<ChartInputs> changed(6, base);
        changed[0].comparison.id = QUuid::createUuid();
        changed[1].tickers = {u"B"_s, u"A"_s};
        changed[2].benchmark = u"QQQ"_s;
        changed[3].intraday = true;
        changed[4].logScale = true;
        changed[5].zoomsToPinned = true;
        for (const ChartInputs &c : changed)
            QVERIFY(!(c == base));
    }

    void automationPoints()
    {
        const ChartMapper m = mapper(QRectF(10, 10, 100, 100), {0, 1});
        // The plot's right edge is at 110, so the label point lies 20 to its right at 130 and
        // keeps the given y.
        QCOMPARE(ChartRules::automationLabelPoint(m.plot, 42), QPointF(130, 42));
        const ChartPoint p{day0() + kDayMs, 0.5};
        // The line point is the mapped point moved 4 down.
        QCOMPARE(ChartRules::automationLinePoint(m, p), m.point(p) + QPointF(0, 4));
    }

    void shortName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma suffix then Holdings") << u"Acme Holdings, Inc."_s << u"Acme"_s;
        // Co. and Holdings are both removed, but Group stays.
        QTest::newRow("a third suffix stays") << u"Acme Group Holdings Co."_s << u"Acme Group"_s;
        QTest::newRow("any case") << u"ACME CORP"_s << u"ACME"_s;
        QTest::newRow("N.V.") << u"Acme N.V."_s << u"Acme"_s;
        QTest::newRow("S.A.") << u"Acme S.A."_s << u"Acme"_s;
        // A suffix counts only after whitespace, so the end of Bluco stays.
        QTest::newRow("needs whitespace") << u"Bluco"_s << u"Bluco"_s;
        QTest::newRow("the ETF part") << u"Widget Trust - Widget Core Bond ETF"_s << u"Widget Core Bond ETF"_s;
        QTest::newRow("searched from the last part") << u"Widget ETF - Class B"_s << u"Widget ETF"_s;
        // Dash-separated parts are searched from the last one, so the last part ending in Fund
        // wins.
        QTest::newRow("Fund part, last one wins") << u"A Fund - B - C Fund"_s << u"C Fund"_s;
        QTest::newRow("no qualifying part") << u"Acme - Europe"_s << u"Acme - Europe"_s;
        // ETF qualifies only in upper case.
        QTest::newRow("lower-case etf does not qualify") << u"Acme - small etf"_s << u"Acme - small etf"_s;
        QTest::newRow("trimmed") << u"  \tPlain Name\t "_s << u"Plain Name"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void shortName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(CompanyName::shortName(name), expected);
        QVERIFY(CompanyName::legalSuffix().isValid());
        // One pattern object for the whole process.
        QCOMPARE(&CompanyName::legalSuffix(), &CompanyName::legalSuffix());
    }
};

// Generates main(), which runs every private slot in order, with each _data slot feeding the test
// of the same name.
QTEST_MAIN(TestChartRules)
#include "tst_chartrules.moc"
