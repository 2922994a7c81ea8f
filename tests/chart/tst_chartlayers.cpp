// The highlight layer and the cursor layer as widgets: what they draw,
// which rectangles a pointer move repaints, and the scripted hover.
#include "model/Palette.h"
#include "page/PageHarness.h"
#include "store/FeatureFlags.h"
#include "ui/chart/ChartHoverLayer.h"
#include "ui/chart/ChartLayers.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/HighlightLayer.h"
#include "ui/chart/HoverDrawing.h"
#include "ui/common/Appearance.h"
#include "ui/common/PageStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWheelEvent>
#include <QPainter>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 day = 24 * 3600 * 1000LL;
constexpr qint64 monday = 1748822400000LL;

ChartSeries flat(const QString &ticker, double value, bool benchmark = false)
{
    ChartSeries s{ticker, {}, benchmark};
    for (int i = 0; i < 5; ++i)
        s.points.append({monday + i * day, value, 10.0 + i});
    return s;
}

ChartMapper mapper(QRectF plot = QRectF(100, 0, 400, 300))
{
    std::vector<qint64> dates;
    for (int i = 0; i < 5; ++i)
        dates.push_back(monday + i * day);
    return ChartMapper{plot, std::make_shared<const TimeAxis>(dates, u"1D"), ValueDomain{0, 300}, false};
}

QStringList tickers(const QList<HighlightLayer::Label> &labels)
{
    QStringList out;
    for (const auto &l : labels)
        out << l.label.ticker();
    return out;
}

// A loaded page's comparison, mapped into a 900 × 420 layer.
ChartHoverLayer::Setup setupFor(const Comparison &c, const QStringList &list, QRectF plot)
{
    ChartHoverLayer::Setup s;
    s.series = c.series;
    s.mapper = ChartMapper{plot, std::make_shared<const TimeAxis>(c.series, c.interval), {-0.5, 0.8}, false};
    for (qsizetype i = 0; i < list.size(); ++i)
        s.colors.insert(list[i], Palette::seriesColor(i));
    s.benchmark = u"SPY"_s;
    for (const ChartSeries &series : c.series)
        s.labels.append({series.ticker, plot.top() + 20 + 14 * qreal(s.labels.size())});
    return s;
}

} // namespace

class TestChartLayers : public QObject {
    Q_OBJECT

private slots:
    void highlightNothing()
    {
        HighlightLayer::Inputs in{.series = {flat(u"A"_s, 100)}, .mapper = mapper()};
        const auto plan = HighlightLayer::plan(in);
        QVERIFY(plan.lines.isEmpty());
        QVERIFY(plan.labels.isEmpty());
        QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        HighlightLayer::draw(p, plan, in, ChartInk::from(QPalette()));
        p.end();
        QCOMPARE(image.pixel(300, 150), qRgba(0, 0, 0, 0));
    }

    void veil_data()
    {
        QTest::addColumn<bool>("fromChart");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<double>("veil");
        QTest::newRow("hovered in the chart") << true << false << 0.45;
        QTest::newRow("hovered in the chart, a pin elsewhere") << true << true << 0.84;
        QTest::newRow("an end label hovered") << false << false << 0.84;
    }
    void veil()
    {
        QFETCH(bool, fromChart);
        QFETCH(bool, pinned);
        QFETCH(double, veil);
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .hoverFromChart = fromChart, .anyPinned = pinned,
                                  .series = {flat(u"A"_s, 100)}, .mapper = mapper()};
        QCOMPARE(HighlightLayer::plan(in).veil, veil);
    }

    void labelsAndErasing()
    {
        // B and C end 3 points apart, neither with an ordinary label; A has one.
        HighlightLayer::Inputs in{.highlighted = {u"A"_s, u"B"_s, u"C"_s, u"SPY"_s},
                                  .series = {flat(u"A"_s, 50), flat(u"B"_s, 150), flat(u"C"_s, 153),
                                             flat(u"SPY"_s, 100, true)},
                                  .mapper = mapper(),
                                  .placed = {{u"A"_s, 240}, {u"X"_s, 186.2}, {u"Y"_s, 100}, {u"Z"_s, 122}},
                                  .leaders = true};
        const auto plan = HighlightLayer::plan(in);
        QCOMPARE(plan.lines.first().ticker, u"SPY"_s); // stroked first, beneath
        // Labels on an ordinary label's row first, then the others.
        QCOMPARE(tickers(plan.labels), (QStringList{u"A"_s, u"SPY"_s, u"B"_s, u"C"_s}));
        QCOMPARE(plan.labels[0].label.y, 240.0); // covers its ordinary label
        QCOMPARE(plan.labels[1].label.y, 200.0);
        QCOMPARE(plan.labels[2].label.y, 150.0); // B keeps its line's end
        QCOMPARE(plan.labels[3].label.y, 136.0); // C (147): the nearest free row, 14 above B
        QList<double> erased;
        for (const QRectF &r : plan.erased)
            erased << r.center().y();
        std::sort(erased.begin(), erased.end());
        // A's own label and X (13.8 from SPY's); not Y, nor Z exactly 14 from C's.
        QCOMPARE(erased, (QList<double>{186.2, 240.0}));
    }

    void eraseBoundary_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("erased");
        QTest::newRow("13.9 apart") << 13.9 << true;
        QTest::newRow("14 apart") << 14.0 << false;
    }
    void eraseBoundary()
    {
        QFETCH(double, gap);
        QFETCH(bool, erased);
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .series = {flat(u"A"_s, 100)}, .mapper = mapper(),
                                  .placed = {{u"A"_s, 200}, {u"X"_s, 200 + gap}}};
        const auto plan = HighlightLayer::plan(in);
        QCOMPARE(plan.erased.size(), erased ? 2 : 1);
        QCOMPARE(plan.erased.first().x(), 505.0);
        QCOMPARE(plan.erased.first().width(), 91.0);
    }

    void drawsOverTheLines()
    {
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .hoverFromChart = true, .series = {flat(u"A"_s, 100), flat(u"B"_s, 60)},
                                  .colors = {{u"A"_s, Qt::red}}, .mapper = mapper()};
        QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::blue, 2));
        p.drawLine(QPointF(100, 240), QPointF(500, 240)); // line B below the veil
        HighlightLayer::draw(p, HighlightLayer::plan(in), in, ChartInk::from(QPalette()));
        p.end();
        image.save(QDir::temp().filePath(u"kv-page-png/highlight.png"_s));
        QCOMPARE(QColor(image.pixel(300, 200)).rgb(), QColor(Qt::red).rgb()); // A redrawn on top
        const QColor veiled(image.pixel(300, 240));
        QVERIFY(veiled.blue() > 200 && veiled.red() > 80); // B behind the veil
    }

    void leadersOnlyWhenSpread_data()
    {
        QTest::addColumn<bool>("leaders");
        QTest::newRow("spread") << true;
        QTest::newRow("paged") << false;
    }
    void leadersOnlyWhenSpread()
    {
        QFETCH(bool, leaders);
        // The line ends at y 200; its label is held on a row 30 points lower.
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .series = {flat(u"A"_s, 100)},
                                  .colors = {{u"A"_s, Qt::red}}, .mapper = mapper(), .placed = {{u"A"_s, 230}},
                                  .leaders = leaders};
        QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        HighlightLayer::draw(p, HighlightLayer::plan(in), in, ChartInk::from(QPalette()));
        p.end();
        // Halfway along the leader from (503, 200) to (506, 230).
        const QColor mid = image.pixelColor(504, 215);
        QCOMPARE(mid.red() > 200 && mid.green() < 150, leaders);
    }

    // MARK: the nearby tag and the panel's title

    void tagPlace_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<QString>("edge"); // which limit holds the tag
        QTest::newRow("room to the right") << QPointF(200, 200) << false << u"above"_s;
        QTest::newRow("near the right edge: flips") << QPointF(560, 200) << true << u"above"_s;
        QTest::newRow("near the top: held at minY + 4") << QPointF(200, 12) << false << u"top"_s;
    }
    void tagPlace()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, flipped);
        QFETCH(QString, edge);
        const QRectF plot(100, 0, 400, 300);
        ChartHover::Nearby nearby{{{u"A"_s, 1, point, 0.1, Qt::red, false}}, 0};
        const auto tag = HoverDrawing::tagLayout(nearby, {}, plot);
        QVERIFY(tag);
        QCOMPARE(tag->rect.height(), 29.0); // one row without a universe entry: 19 + 10
        QCOMPARE(tag->rect.left(), flipped ? point.x() - 14 - tag->rect.width() : point.x() + 14);
        if (edge == u"above"_s)
            QCOMPARE(tag->rect.top(), point.y() - 29 - 10);
        else
            QCOMPARE(tag->rect.top(), plot.top() + 4);
    }

    void tagSizes()
    {
        const QRectF plot(100, 0, 400, 300);
        Universe universe{{u"A"_s, TickerInfo{.symbol = u"A"_s, .name = u"Acme Holdings, Inc."_s, .sector = u"Tech"_s}}};
        ChartHover::NearLine a{u"A"_s, 1, {200, 200}, 0.1, Qt::red, false};
        ChartHover::NearLine b{u"B"_s, 2, {200, 202}, 0.2, Qt::blue, true};
        auto tag = HoverDrawing::tagLayout({{a, b}, 3}, universe, plot);
        QCOMPARE(tag->rowHeights, (QList<double>{49, 15}));
        QCOMPARE(tag->rect.height(), 3 + 49 + 15 + 14 + 10.0);
        QCOMPARE(tag->name, u"Acme"_s);
        QCOMPARE(tag->kind, u"Stock · Tech"_s);
        // A plot lower than the tag: its bottom stays 4 above the plot's.
        tag = HoverDrawing::tagLayout({{a, b}, 3}, universe, QRectF(100, 0, 400, 60));
        QCOMPARE(tag->rect.bottom(), 60 - 4.0);
        QVERIFY(!HoverDrawing::tagLayout({}, universe, plot));
    }

    void names()
    {
        const QString longName = u"Extraordinarily Long Diversified International Equity Income Fund"_s;
        const QString fitted = HoverDrawing::fitName(longName);
        QVERIFY(fitted.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetricsF(style::font(11.5, QFont::Medium)).horizontalAdvance(fitted) <= ChartHover::nameWidth + 1);
        QCOMPARE(HoverDrawing::fitName(u"Abcd"_s), u"Abcd"_s);
        QCOMPARE(HoverDrawing::fitName(u"Apple"_s), u"Apple"_s);
    }

    void panelTitle()
    {
        // 3 June 2025, 19:45 UTC: 3:45 PM in New York.
        const qint64 t = QDateTime(QDate(2025, 6, 3), QTime(19, 45), Qt::UTC).toMSecsSinceEpoch();
        QCOMPARE(HoverDrawing::dateTitle(t, true), u"Tue, Jun 3, 3:45 PM ET"_s);
        QCOMPARE(HoverDrawing::dateTitle(t, false), u"Jun 3, 2025"_s);
        // Just after midnight UTC the daily title is the UTC day.
        const qint64 late = QDateTime(QDate(2025, 6, 4), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch();
        QCOMPARE(HoverDrawing::dateTitle(late, false), u"Jun 4, 2025"_s);
        QCOMPARE(HoverDrawing::dateTitle(late, true), u"Tue, Jun 3, 8:30 PM ET"_s);
    }

    // MARK: the cursor layer

    void pointerMoveRepaintsOnlyItsRectangles()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        ChartFocus focus;
        ChartHoverLayer layer(page.store(), focus);
        layer.resize(900, 420);
        const QRectF plot(60, 10, 900 - 60 - 96, 380);
        layer.setSetup(setupFor(*page.store().comparison(), page.current().tickers, plot));
        layer.show();

        layer.pointerAt(QPointF(700, 200));
        ChartHoverLayer::Frame f = layer.frame();
        QVERIFY(f.shown);
        QCOMPARE(f.panel.left(), plot.left() + 8); // pointer right of 326 points: top-left
        QCOMPARE(f.rows.size(), 4); // three tickers and the benchmark
        QVERIFY(focus.chartHovering());
        const QRegion repainted = layer.lastRepaint();
        QVERIFY(!repainted.isEmpty());
        // Far less than the layer: the panel, the cursor line and the tag.
        qint64 area = 0;
        for (const QRect &r : repainted)
            area += qint64(r.width()) * r.height();
        QVERIFY2(area < 900 * 420 / 3, qPrintable(QString::number(area)));
        QVERIFY(repainted.contains(f.cursor.toAlignedRect()));

        // The wheel scrolls the page under the pointer: the layer looks again
        // and, the page scrolling, lets go of the date.
        focus.setScrolling(true);
        QWheelEvent wheel(QPointF(700, 200), layer.mapToGlobal(QPointF(700, 200)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&layer, &wheel);
        QVERIFY(!wheel.isAccepted()); // the page still scrolls
        QTRY_VERIFY(!layer.frame().shown);
        focus.setScrolling(false);
        layer.pointerAt(QPointF(700, 200));
        QVERIFY(layer.frame().shown);

        // Near the left edge the panel moves to the top-right corner.
        layer.pointerAt(QPointF(plot.left() + 20, 200));
        f = layer.frame();
        QCOMPARE(f.panel.left(), plot.right() - 294);
        layer.pointerLeft();
        QVERIFY(!layer.frame().shown);
        QVERIFY(!focus.chartHovering());
    }

    void scriptedLabel()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s});
        page.loaded();
        ChartFocus focus;
        qputenv("KESTRELVIEW_HOVER", "label:MSFT");
        auto layer = std::make_unique<ChartHoverLayer>(page.store(), focus);
        layer->resize(900, 420);
        auto setup = setupFor(*page.store().comparison(), page.current().tickers, QRectF(60, 10, 744, 380));
        layer->setSetup(setup);
        QVERIFY(!layer->tracker().hoveredLabel());
        QTRY_COMPARE_WITH_TIMEOUT(layer->tracker().hoveredLabel(), std::optional(u"MSFT"_s), 3000);
        QCOMPARE(focus.hovered(), std::optional(u"MSFT"_s));

        // Destroyed during the wait: the run goes with it.
        focus.setHovered(std::nullopt);
        layer = std::make_unique<ChartHoverLayer>(page.store(), focus);
        layer->setSetup(setup);
        layer.reset();
        QTest::qWait(1300);
        QCOMPARE(focus.hovered(), std::nullopt);

        // A new width cancels the wait: the label is hovered at once.
        layer = std::make_unique<ChartHoverLayer>(page.store(), focus);
        layer->setSetup(setup);
        auto wider = setup;
        wider.mapper.plot.setWidth(700);
        layer->setSetup(wider);
        QCOMPARE(layer->tracker().hoveredLabel(), std::optional(u"MSFT"_s));
        qunsetenv("KESTRELVIEW_HOVER");
    }

    void scriptedPositionAndNaN()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        const auto setup = setupFor(*page.store().comparison(), page.current().tickers, QRectF(60, 10, 744, 380));
        qputenv("KESTRELVIEW_HOVER", "0.5");
        {
            ChartHoverLayer layer(page.store(), focus);
            layer.setSetup(setup);
            QVERIFY(layer.frame().shown); // at once
            QCOMPARE(layer.tracker().cursorX(), 60 + 372.0);
        }
        for (const char *value : {"nan", "inf", "-inf", "Sweep"}) {
            qputenv("KESTRELVIEW_HOVER", value);
            ChartHoverLayer layer(page.store(), focus);
            layer.setSetup(setup);
            QTest::qWait(50);
            QVERIFY2(!layer.frame().shown, value);
        }
        qunsetenv("KESTRELVIEW_HOVER");
    }

    void drawsPanelAndTag()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s});
        page.loaded();
        ChartFocus focus;
        focus.toggle(u"KO"_s);
        QWidget host;
        host.resize(900, 420);
        host.setAutoFillBackground(true);
        ChartHoverLayer layer(page.store(), focus, &host);
        layer.resize(900, 420);
        const auto setup = setupFor(*page.store().comparison(), page.current().tickers, QRectF(60, 10, 744, 380));
        layer.setSetup(setup);
        host.show();
        // Onto a line: its point at the middle date, 2 points below.
        const ChartSeries &s = setup.series.first();
        const ChartPoint &pt = s.points[s.points.size() / 2];
        const QPointF onLine = setup.mapper.point(pt) + QPointF(0, 2);
        layer.pointerAt(onLine);
        QVERIFY(layer.frame().tag);
        QCOMPARE(layer.tracker().hoveredLine(), std::optional(s.ticker));
        const QImage light = PageHarness::snapshot(host, u"hoverlayer-light"_s);
        host.setPalette(Appearance::darkPalette());
        const QImage dark = PageHarness::snapshot(host, u"hoverlayer-dark"_s);
        const QPoint inPanel = layer.frame().panel.center().toPoint() + QPoint(0, 0);
        QVERIFY(qGray(light.pixel(inPanel.x(), int(layer.frame().panel.bottom()) - 4)) > 200);
        QVERIFY(qGray(dark.pixel(inPanel.x(), int(layer.frame().panel.bottom()) - 4)) < 90);

        // The exported form: top-left, no cursor line, no hovered row.
        QImage fixed(900, 420, QImage::Format_ARGB32_Premultiplied);
        fixed.fill(Qt::white);
        QPainter p(&fixed);
        ChartHoverLayer::paintFixed(p, setup, s.points.last().date, page.store(), focus, QPalette());
        p.end();
        fixed.save(QDir::temp().filePath(u"kv-page-png/hoverlayer-fixed.png"_s));
        QVERIFY(qGray(fixed.pixel(60 + 8 + 5, 10 + 8 + 30)) < 255); // the card is there
    }

    // The layers laid over the page's chart: hovering a line veils the
    // others and redraws it on top; leaving clears everything.
    void overThePagesChart()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart chart(page.store(), focus, flags);
        attachChartLayers(chart, page.store());
        chart.resize(900, 420);
        chart.show();
        QTRY_VERIFY(chart.hasLines());
        auto *hover = chart.findChild<ChartHoverLayer *>(u"chartHoverLayer"_s);
        QVERIFY(hover);
        QCOMPARE(hover->geometry(), chart.rect());
        QCOMPARE(hover->setup().mapper.plot, chart.scene().plot());
        QCOMPARE(hover->setup().labels.size(), chart.scene().labels.size());

        const QImage before = chart.grab().toImage();
        const ChartSeries &s = chart.scene().series().first();
        const ChartPoint &pt = s.points[s.points.size() / 2];
        QTest::mouseMove(hover, (chart.scene().mapper.point(pt) + QPointF(0, 1)).toPoint());
        QTRY_COMPARE(focus.hovered(), std::optional(s.ticker));
        QVERIFY(focus.hoverFromChart());
        QVERIFY(focus.chartHovering());
        const QImage hovered = PageHarness::snapshot(chart, u"chart-hovered"_s);
        // Beside the tag and the panel, the veil lightens the plot.
        const QPointF probe(chart.scene().plot().left() + 4, chart.scene().plot().bottom() - 4);
        QVERIFY(qGray(hovered.pixel(probe.toPoint())) >= qGray(before.pixel(probe.toPoint())));
        // A click pins the line under the pointer.
        QTest::mouseClick(hover, Qt::LeftButton, {}, (chart.scene().mapper.point(pt) + QPointF(0, 1)).toPoint());
        QCOMPARE(focus.pinned(), QSet{s.ticker});
        hover->pointerLeft();
        QVERIFY(!focus.chartHovering());
        QCOMPARE(focus.hovered(), std::nullopt);
        PageHarness::snapshot(chart, u"chart-pinned"_s);
    }
};

QTEST_MAIN(TestChartLayers)
#include "tst_chartlayers.moc"
