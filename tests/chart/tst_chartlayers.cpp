// The highlight layer and the cursor layer as widgets: what they draw,
// which rectangles a pointer move repaints, and the scripted hover.
#include "model/Contrast.h"
#include "model/Palette.h"
#include "page/PageHarness.h"
#include "store/FeatureFlags.h"
#include "support/PaintedText.h"
#include "ui/chart/ChartHoverLayer.h"
#include "ui/chart/ChartLayers.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/HighlightLayer.h"
#include "ui/chart/HoverDrawing.h"
#include "model/MarketTime.h"
#include "ui/chart/ChartExportCard.h"
#include "ui/common/Appearance.h"
#include "ui/common/PageStyle.h"
#include "ui/page/PageBlocks.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWheelEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// Milliseconds in one day, 24 × 3600 × 1000 = 86,400,000. It is the step between the dates of
// every test series and axis below.
constexpr qint64 day = 24 * 3600 * 1000LL;
// The first date of every `flat` series and of the axis `mapper` builds. Each later point is this
// plus a whole number of `day`s.
constexpr qint64 monday = 1748822400000LL;

// Builds a five-point series that holds `value` at every date, so its line is flat. Its y is then
// the same at every date and at its end. With the default `mapper`, value 100 lands at y 200,
// which the tests below rely on.
ChartSeries flat(const QString &ticker, double value, bool benchmark = false)
{
    // The points list starts empty. `benchmark` marks the series as the benchmark line, as SPY is
    // in several tests.
    ChartSeries s{ticker, {}, benchmark};
    // One point per axis date, `monday` plus 0 to 4 days. The third field rises from 10 to 14, so
    // the points differ by more than their date.
    for (int i = 0; i < 5; ++i)
        s.points.append({monday + i * day, value, 10.0 + i});
    return s;
}

// Maps the five `flat` dates and the values 0 to 300 into a 400 × 300 plot starting at x 100. In
// these tests one value unit is one pixel, so value v sits at y 300 − v. For example, B at 150
// ends at y 150 and C at 153 at y 147.
ChartMapper mapper(QRectF plot = QRectF(100, 0, 400, 300))
{
    // The same five dates as `flat`, so every series point falls on an axis date.
    std::vector<qint64> dates;
    for (int i = 0; i < 5; ++i)
        dates.push_back(monday + i * day);
    // The axis is built from the explicit date list with the "1D" interval. The last argument is
    // left false in every test here.
    return ChartMapper{plot, std::make_shared<const TimeAxis>(dates, u"1D"), ValueDomain{0, 300}, false};
}

// Collects the label tickers in plan order, so a test can compare the whole order in one QCOMPARE.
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
    // Builds the hover layer's input by hand rather than through the chart. The tests can then
    // choose the plot rectangle and the end-label rows exactly.
    ChartHoverLayer::Setup s;
    s.series = c.series;
    // The value domain is fixed at −0.5 to 0.8 and is not derived from the series. The returns in
    // the harness's comparison and in the tests are placed on that scale.
    s.mapper = ChartMapper{plot, std::make_shared<const TimeAxis>(c.series, c.interval), {-0.5, 0.8}, false};
    // Colours follow the order of `list`, not of `c.series`. A series whose ticker is not in the
    // list, such as the benchmark, gets no entry here.
    for (qsizetype i = 0; i < list.size(); ++i)
        s.colors.insert(list[i], Palette::seriesColor(i));
    s.benchmark = u"SPY"_s;
    // End labels are stacked 14 points apart, starting 20 below the plot's top. With a plot top of
    // 10 they sit at 30, 44, 58, and so on.
    for (const ChartSeries &series : c.series)
        s.labels.append({series.ticker, plot.top() + 20 + 14 * qreal(s.labels.size())});
    return s;
}

} // namespace

// Each slot builds its own inputs and layers, so the tests share no state. The exceptions are the
// process environment variable and the default locale, which two tests set and restore.
class TestChartLayers : public QObject {
    Q_OBJECT

private slots:
    // With no ticker highlighted, `plan` yields no lines and no labels, and `draw` must not even
    // lay a veil.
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
        // The centre of the plot stays fully transparent, which shows that no veil was painted
        // over it either.
        QCOMPARE(image.pixel(300, 150), qRgba(0, 0, 0, 0));
    }

    void veil_data()
    {
        // Whether the hover came from the chart rather than an end label, whether anything is
        // pinned, and the veil's expected opacity.
        QTest::addColumn<bool>("fromChart");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<double>("veil");
        // The light veil, 0.45, applies only to a chart hover with no pin. A pin, or a hover over
        // an end label, gives the heavier 0.84.
        QTest::newRow("hovered in the chart") << true << false << 0.45;
        QTest::newRow("hovered in the chart, a pin elsewhere") << true << true << 0.84;
        QTest::newRow("an end label hovered") << false << false << 0.84;
    }
    void veil()
    {
        QFETCH(bool, fromChart);
        QFETCH(bool, pinned);
        QFETCH(double, veil);
        // Only the two flags change between rows; the highlighted ticker and its series stay the
        // same.
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .hoverFromChart = fromChart, .anyPinned = pinned,
                                  .series = {flat(u"A"_s, 100)}, .mapper = mapper()};
        QCOMPARE(HighlightLayer::plan(in).veil, veil);
    }

    // Traced with value v at y 300 − v: A ends at 250, B at 150, C at 147 and SPY at 200. A has a
    // placed label at 240.
    void labelsAndErasing()
    {
        // B and C end 3 points apart, neither with an ordinary label; A has one.
        HighlightLayer::Inputs in{.highlighted = {u"A"_s, u"B"_s, u"C"_s, u"SPY"_s},
                                  .series = {flat(u"A"_s, 50), flat(u"B"_s, 150), flat(u"C"_s, 153),
                                             flat(u"SPY"_s, 100, true)},
                                  .mapper = mapper(),
                                  .placed = {{u"A"_s, 240}, {u"X"_s, 186.2}, {u"Y"_s, 100}, {u"Z"_s, 122}},
                                  .leaders = true};
        // The same plan is checked for line order, label order and rows, and for the erased
        // rectangles.
        const auto plan = HighlightLayer::plan(in);
        QCOMPARE(plan.lines.first().ticker, u"SPY"_s); // stroked first, beneath
        // Labels on an ordinary label's row first, then the others.
        QCOMPARE(tickers(plan.labels), (QStringList{u"A"_s, u"SPY"_s, u"B"_s, u"C"_s}));
        QCOMPARE(plan.labels[0].label.y, 240.0); // covers its ordinary label
        // SPY has no placed row, so its label sits at its line's end, value 100 → y 200.
        QCOMPARE(plan.labels[1].label.y, 200.0);
        QCOMPARE(plan.labels[2].label.y, 150.0); // B keeps its line's end
        QCOMPARE(plan.labels[3].label.y, 136.0); // C (147): the nearest free row, 14 above B
        // Only the vertical centres are compared; the rectangles' x and width are checked in
        // eraseBoundary.
        QList<double> erased;
        for (const QRectF &r : plan.erased)
            erased << r.center().y();
        // Sorted, because the order of `plan.erased` is not part of what is asserted.
        std::sort(erased.begin(), erased.end());
        // A's own label and X (13.8 from SPY's); not Y, nor Z exactly 14 from C's.
        QCOMPARE(erased, (QList<double>{186.2, 240.0}));
    }

    void eraseBoundary_data()
    {
        // `gap` is the distance between A's placed label and another label X; `erased` says
        // whether X must be cleared.
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("erased");
        QTest::newRow("13.9 apart") << 13.9 << true;
        // The rule is strict: a label exactly 14 away stays, and 13.9 away is erased.
        QTest::newRow("14 apart") << 14.0 << false;
    }
    void eraseBoundary()
    {
        QFETCH(double, gap);
        QFETCH(bool, erased);
        // A's own placed label at 200 is always erased, because the highlighted label covers it. X
        // at 200 + gap is erased only when it is too close.
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .series = {flat(u"A"_s, 100)}, .mapper = mapper(),
                                  .placed = {{u"A"_s, 200}, {u"X"_s, 200 + gap}}};
        const auto plan = HighlightLayer::plan(in);
        // Two rectangles when X is cleared as well, one when only A's own label goes.
        QCOMPARE(plan.erased.size(), erased ? 2 : 1);
        // Every erased rectangle spans the label column: 5 right of the plot's right edge, 500 + 5
        // = 505, and 91 wide. This is the same column as `spyLabel` further down.
        QCOMPARE(plan.erased.first().x(), 505.0);
        QCOMPARE(plan.erased.first().width(), 91.0);
    }

    void drawsOverTheLines()
    {
        // Only A is highlighted. B's line at value 60 (y 240) is drawn by hand below, because
        // `draw` strokes only the planned lines.
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .hoverFromChart = true, .series = {flat(u"A"_s, 100), flat(u"B"_s, 60)},
                                  .colors = {{u"A"_s, Qt::red}}, .mapper = mapper()};
        QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::blue, 2));
        p.drawLine(QPointF(100, 240), QPointF(500, 240)); // line B below the veil
        HighlightLayer::draw(p, HighlightLayer::plan(in), in, ChartInk::from(QPalette()));
        p.end();
        // Written to the temp directory for inspection; none of the assertions read the file.
        image.save(QDir::temp().filePath(u"kv-page-png/highlight.png"_s));
        QCOMPARE(QColor(image.pixel(300, 200)).rgb(), QColor(Qt::red).rgb()); // A redrawn on top
        // Pure blue has red 0. A red channel above 80 shows that the veil's lighter tone was laid
        // over B, while blue above 200 shows that B still shows through.
        const QColor veiled(image.pixel(300, 240));
        QVERIFY(veiled.blue() > 200 && veiled.red() > 80); // B behind the veil
    }

    // A pinned or hovered ticker brings the benchmark up with it, so the two
    // can be compared; with nothing highlighted nothing is drawn.
    void benchmarkStaysOverTheVeil()
    {
        // SPY at 200 maps to y 100, where the hand-drawn benchmark line below is placed.
        HighlightLayer::Inputs in{.highlighted = {u"A"_s}, .anyPinned = true,
                                  .series = {flat(u"A"_s, 100), flat(u"B"_s, 60), flat(u"SPY"_s, 200, true)},
                                  .colors = {{u"A"_s, Qt::red}, {u"B"_s, Qt::green}, {u"SPY"_s, Qt::blue}},
                                  .mapper = mapper()};
        const auto plan = HighlightLayer::plan(in);
        QStringList lines;
        for (const ChartSeries &line : plan.lines)
            lines << line.ticker;
        QCOMPARE(lines, (QStringList{u"SPY"_s, u"A"_s})); // beneath the highlighted line
        // The label order matches the line order: the benchmark's label comes before A's.
        QCOMPARE(tickers(plan.labels), (QStringList{u"SPY"_s, u"A"_s}));

        QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        // A 1.8-wide pure blue line stands in the image where the chart's own benchmark stroke
        // would lie, before the veil is laid over it.
        p.setPen(QPen(Qt::blue, 1.8));
        p.drawLine(QPointF(100, 100), QPointF(500, 100)); // the benchmark in the line image
        HighlightLayer::draw(p, plan, in, ChartInk::from(QPalette()));
        p.end();
        // Measures blue minus red along y 100 between x 150 and 449. The veil raises red wherever
        // it covers the line, so a difference above 200 only remains where `draw` stroked blue
        // again on top.
        int strongest = 0;
        for (int x = 150; x < 450; ++x)
            strongest = std::max(strongest, image.pixelColor(x, 100).blue() - image.pixelColor(x, 100).red());
        QVERIFY2(strongest > 200, qPrintable(QString::number(strongest))); // a dash drawn over the veil

        // `anyPinned` stays true, yet with nothing highlighted the plan has no lines, so a pin
        // alone brings up no benchmark.
        in.highlighted.clear();
        QVERIFY(HighlightLayer::plan(in).lines.isEmpty());
    }

    void leadersOnlyWhenSpread_data()
    {
        // Whether the plan may draw a leader from a line's end to a label held away from it.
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
        // A pixel that is red-dominant is expected exactly when leaders are on, so the "paged" row
        // must leave it white.
        QCOMPARE(mid.red() > 200 && mid.green() < 150, leaders);
    }

    // MARK: the nearby tag and the panel's title

    void tagPlace_data()
    {
        // The pointer's position, whether the tag must flip to the left, and which limit fixes its
        // top.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<QString>("edge"); // which limit holds the tag
        QTest::newRow("room to the right") << QPointF(200, 200) << false << u"above"_s;
        // At x 560, placing the tag 14 to the right would take it past the edge. It is placed 14
        // to the left of the pointer instead, its right side toward the pointer.
        QTest::newRow("near the right edge: flips") << QPointF(560, 200) << true << u"above"_s;
        // At y 12 the usual top, 12 − 39 = −27, would leave the plot, so the top is held at the
        // plot top plus 4.
        QTest::newRow("near the top: held at minY + 4") << QPointF(200, 12) << false << u"top"_s;
    }
    void tagPlace()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, flipped);
        QFETCH(QString, edge);
        const QRectF plot(100, 0, 400, 300);
        // One nearby line and a trailing 0: there is no "+N more here" row, which matches the
        // one-row height checked below.
        ChartHover::Nearby nearby{{{u"A"_s, 1, point, 0.1, Qt::red, false}}, 0};
        const auto tag = HoverDrawing::tagLayout(nearby, {}, plot);
        QVERIFY(tag);
        QCOMPARE(tag->rect.height(), 29.0); // one row without a universe entry: 19 + 10
        // The tag keeps 14 points between the pointer and its near side on either side.
        QCOMPARE(tag->rect.left(), flipped ? point.x() - 14 - tag->rect.width() : point.x() + 14);
        if (edge == u"above"_s)
            QCOMPARE(tag->rect.top(), point.y() - 29 - 10);
        else
            QCOMPARE(tag->rect.top(), plot.top() + 4);
    }

    // The tag keeps clear of the readout panel as drawn and of the
    // benchmark's end label, wherever the pointer finds a line near the top:
    // the chart of a 1020-point window and a wider one.
    void tagClearOfPanelAndBenchmarkLabel_data()
    {
        // The layer's width. The plot leaves 60 on the left and 96 on the right for the label
        // column.
        QTest::addColumn<int>("width");
        QTest::newRow("1020-point window") << 760;
        QTest::newRow("wide") << 1300;
    }
    void tagClearOfPanelAndBenchmarkLabel()
    {
        QFETCH(int, width);
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        Comparison c;
        c.interval = u"1D"_s;
        const QStringList list{u"A"_s, u"B"_s, u"C"_s, u"D"_s};
        c.series = {flat(u"A"_s, 0.78), flat(u"B"_s, 0.7), flat(u"C"_s, 0.55), flat(u"D"_s, 0.1),
                    flat(u"SPY"_s, 0.76, true)};
        ChartHoverLayer layer(page.store(), focus);
        layer.resize(width, 420);
        // 96 = 5 gap + 91 label width, the column the erased rectangles above also use.
        const QRectF plot(60, 10, width - 60 - 96, 380);
        ChartHoverLayer::Setup setup = setupFor(c, list, plot);
        // Labels crowd the top of the plot, 14, 30 and 46, where A, B and SPY end. The tag
        // therefore has little room between the panel and the label column.
        setup.labels = {{u"A"_s, 14}, {u"SPY"_s, 30}, {u"B"_s, 46}, {u"C"_s, 90}, {u"D"_s, 250}};
        layer.setSetup(setup);
        // SPY's end label: 91 wide, 14 tall, centred on its row at 30.
        const QRectF spyLabel(plot.right() + 5, 30 - 7, 91, 14);
        int tags = 0;
        // Sweeps x across the whole plot every 9 points, with the pointer 1 below each line's y,
        // so every line near the top is found at many dates.
        for (qreal x = plot.left(); x <= plot.right(); x += 9) {
            for (const ChartSeries &s : c.series) {
                layer.pointerAt(QPointF(x, setup.mapper.yOf(s.points[0].value) + 1));
                const ChartHoverLayer::Frame f = layer.frame();
                // Positions where the tracker finds no line near enough give no tag and are
                // skipped.
                if (!f.tag)
                    continue;
                ++tags;
                const QString where = u"%1 at x %2: tag %3,%4 %5×%6"_s.arg(s.ticker).arg(x).arg(f.tag->rect.x())
                                          .arg(f.tag->rect.y()).arg(f.tag->rect.width()).arg(f.tag->rect.height());
                QVERIFY2(!f.tag->rect.intersects(f.panel), qPrintable(where));
                QVERIFY2(!f.tag->rect.intersects(spyLabel), qPrintable(where));
                // The tag must also stay wholly inside the layer, so escaping the panel by leaving
                // the widget does not count.
                QVERIFY2(QRectF(0, 0, width, 420).contains(f.tag->rect), qPrintable(where));
            }
        }
        // Guards that the sweep really produced tags. At 760 wide the plot is 604, giving 68 x
        // positions × 5 series.
        QVERIFY(tags > 100);
    }

    void tagSizes()
    {
        const QRectF plot(100, 0, 400, 300);
        // Only A has a universe entry, so only A's row carries a name and kind; B's row does not.
        Universe universe{{u"A"_s, TickerInfo{.symbol = u"A"_s, .name = u"Acme Holdings, Inc."_s, .sector = u"Tech"_s}}};
        ChartHover::NearLine a{u"A"_s, 1, {200, 200}, 0.1, Qt::red, false};
        ChartHover::NearLine b{u"B"_s, 2, {200, 202}, 0.2, Qt::blue, true};
        auto tag = HoverDrawing::tagLayout({{a, b}, 3}, universe, plot);
        // A's row, with its name and kind, is 49 tall; B's plain row is 15.
        QCOMPARE(tag->rowHeights, (QList<double>{49, 15}));
        // The rows plus the 14-point row for "+3 more", from the trailing count 3, plus the same
        // 10 of padding as in the one-row case of tagPlace.
        QCOMPARE(tag->rect.height(), 3 + 49 + 15 + 14 + 10.0);
        // The name shown is only "Acme" of "Acme Holdings, Inc.", and the kind joins "Stock" with
        // the sector.
        QCOMPARE(tag->name, u"Acme"_s);
        QCOMPARE(tag->kind, u"Stock · Tech"_s);
        // A plot lower than the tag: its bottom stays 4 above the plot's.
        tag = HoverDrawing::tagLayout({{a, b}, 3}, universe, QRectF(100, 0, 400, 60));
        QCOMPARE(tag->rect.bottom(), 60 - 4.0);
        // No nearby lines means no tag at all, rather than an empty one.
        QVERIFY(!HoverDrawing::tagLayout({}, universe, plot));
    }

    void names()
    {
        // Long enough that it cannot fit the name width at the tag's font.
        const QString longName = u"Extraordinarily Long Diversified International Equity Income Fund"_s;
        const QString fitted = HoverDrawing::fitName(longName);
        // A cut name ends in the ellipsis character and still fits `nameWidth` (plus 1 for
        // rounding), measured with the 11.5-point medium font the tag uses.
        QVERIFY(fitted.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetricsF(style::font(11.5, QFont::Medium)).horizontalAdvance(fitted) <= ChartHover::nameWidth + 1);
        // Short names come back unchanged, with no ellipsis.
        QCOMPARE(HoverDrawing::fitName(u"Abcd"_s), u"Abcd"_s);
        QCOMPARE(HoverDrawing::fitName(u"Apple"_s), u"Apple"_s);
    }

    void panelTitle()
    {
        // 3 June 2025, 19:45 UTC: 3:45 PM in New York.
        const qint64 t = QDateTime(QDate(2025, 6, 3), QTime(19, 45), Qt::UTC).toMSecsSinceEpoch();
        // Intraday titles carry the weekday, the clock time and "ET"; daily titles carry the date
        // and year only.
        QCOMPARE(HoverDrawing::dateTitle(t, true), u"Tue, Jun 3, 3:45 PM ET"_s);
        QCOMPARE(HoverDrawing::dateTitle(t, false), u"Jun 3, 2025"_s);
        // Just after midnight UTC the daily title is the UTC day.
        const qint64 late = QDateTime(QDate(2025, 6, 4), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch();
        QCOMPARE(HoverDrawing::dateTitle(late, false), u"Jun 4, 2025"_s);
        // 00:30 UTC is still the evening before in New York, so the intraday title falls a day
        // earlier than the daily one.
        QCOMPARE(HoverDrawing::dateTitle(late, true), u"Tue, Jun 3, 8:30 PM ET"_s);
    }

    void panelTitleFollowsTheLocale()
    {
        const QLocale before;
        // Changes the process-wide default locale that the titles and the export card format with.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const qint64 t = QDateTime(QDate(2026, 12, 14), QTime(17, 0), Qt::UTC).toMSecsSinceEpoch();
        const QString daily = HoverDrawing::dateTitle(t, false);
        const QString intraday = HoverDrawing::dateTitle(t, true);
        ComparisonList list;
        list.name = u"Tech"_s;
        // The export card's footer is built for the same instant, so the card follows the locale
        // too.
        const QString footer = ChartExportCard::texts(list, Comparison{}, false, QDateTime::fromMSecsSinceEpoch(t)).site;
        // Restored before any assertion. A failing QVERIFY returns at once and would otherwise
        // leave German as the default for later tests.
        QLocale::setDefault(before);
        QVERIFY2(daily.contains(u"Dez"_s) && daily.contains(u"2026"_s), qPrintable(daily));
        // 17:00 UTC in December is 12:00 in New York. The German form uses "Mo" and a 24-hour
        // clock, so it ends in "12:00 ET" with no AM/PM.
        QVERIFY2(intraday.contains(u"Dez"_s) && intraday.contains(u"Mo"_s) && intraday.endsWith(u"12:00 ET"_s),
                 qPrintable(intraday));
        QVERIFY2(footer.contains(u"Dez"_s) && !footer.contains(u"Dec"_s), qPrintable(footer));
    }

    // The readout panel's columns are as wide as their widest text: no two
    // texts meet, for returns of 10,000 % and more and for the long title
    // of intraday bars.
    void panelTextsNeverMeet_data()
    {
        QTest::addColumn<bool>("intraday");
        // Multiplies every return, so the panel is laid out for very large and for very small
        // numbers.
        QTest::addColumn<double>("scale"); // of the returns
        QTest::newRow("40 years, returns over 10,000 %") << false << 140.0;
        QTest::newRow("one day of 15-minute bars") << true << 0.02;
    }
    void panelTextsNeverMeet()
    {
        QFETCH(bool, intraday);
        QFETCH(double, scale);
        const qint64 date = QDateTime(QDate(2026, 12, 14), QTime(12, 0), MarketTime::eastern()).toMSecsSinceEpoch();
        QList<ChartSeries> series;
        ChartHover::Caps caps;
        ChartHover::Colors colors;
        const QStringList symbols{u"SPY"_s, u"NVDA"_s, u"GOOGL"_s, u"BRK.B"_s, u"AAPL"_s, u"MSFT"_s, u"AMZN"_s,
                                  u"TSLA"_s, u"KO"_s, u"XLK"_s};
        for (qsizetype i = 0; i < symbols.size(); ++i) {
            // Returns are fractions: NVDA's 138.29 shows as +13,829%. The others fall by 13% of
            // `scale` per row, and MSFT (i = 5) is pushed negative. At scale 140 that is 140 ×
            // 0.35 − 168 = −119.
            const double value = i == 1 && scale > 100 ? 138.29 : scale * (1.0 - 0.13 * double(i)) - (i == 5 ? scale * 1.2 : 0.0);
            // Two points per series, the day before at 0 and `date` with the return. SPY, the
            // first, is the only benchmark.
            series.append(ChartSeries{symbols[i], {ChartPoint{date - day, 0, 150.0}, ChartPoint{date, value, 1152.4 + i}},
                                      i == 0});
            // Market caps fall from 3.1e12 by the row's index, so the cap column has widths of
            // several sizes.
            caps.insert(symbols[i], 3.1e12 / double(i + 1));
            colors.insert(symbols[i], Palette::seriesColor(i));
        }
        const auto rows = ChartHover::readout(series, colors, u"SPY"_s, {u"KO"_s}, caps, 300, date, u"MSFT"_s);
        // The panel's text rectangles are measured from these rows and the title for `date`, in
        // the panel's own coordinates.
        const HoverDrawing::PanelLayout layout = HoverDrawing::panelLayout(date, intraday, rows);
        // The panel grows beyond its base width when the texts need it, and never shrinks below
        // it.
        QVERIFY(layout.width >= ChartHover::panelWidth);
        for (qsizetype a = 0; a < layout.texts.size(); ++a) {
            const QRectF ra = layout.texts[a].rect;
            // Every text lies within the panel, keeping 20 free at the right. The 0.01 allows for
            // floating-point rounding.
            QVERIFY(ra.left() >= 0 && ra.right() <= layout.width - 20 + 0.01);
            // Checks each pair of texts once, so no two columns or title pieces touch.
            for (qsizetype b = a + 1; b < layout.texts.size(); ++b)
                QVERIFY2(!ra.intersects(layout.texts[b].rect),
                         qPrintable(layout.texts[a].text + u" / "_s + layout.texts[b].text));
        }
        const auto has = [&](const QString &text) {
            return std::any_of(layout.texts.cbegin(), layout.texts.cend(), [&](const auto &t) { return t.text == text; });
        };
        QVERIFY(has(u"≈ MKT CAP"_s));
        if (intraday)
            QVERIFY(has(u"Mon, Dec 14, 12:00 PM ET"_s));
        else
            QVERIFY(has(u"+13,829%"_s));

        // As drawn, light and dark, with the tag beside the nearest line.
        const QRectF panel = ChartHover::panelRect(QRectF(0, 0, 700, 300), 600, false, rows.size(), layout.width);
        const ChartHover::Nearby nearby{{{u"NVDA"_s, 1, {560, 200}, 0.1, Palette::seriesColor(1), false},
                                         {u"SPY"_s, 2, {560, 202}, 0.2, Palette::seriesColor(0), true}},
                                        3};
        // The tag is laid out against a 604-wide plot with its lines at x 560, as it would stand
        // beside the panel.
        const auto tag = HoverDrawing::tagLayout(nearby, {}, QRectF(0, 0, 604, 300));
        QVERIFY(tag);
        for (const bool dark : {false, true}) {
            const QPalette palette = dark ? Appearance::darkPalette() : QPalette();
            // Twice the size at device pixel ratio 2, so drawing happens at high resolution while
            // all rectangles stay in logical points.
            QImage image(QSize(700, 300) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(palette.color(QPalette::Window));
            QPainter p(&image);
            const auto ink = HoverDrawing::Ink::from(palette);
            HoverDrawing::drawPanelCard(p, panel, ink);
            const QPointF origin = ChartHover::panelOrigin(panel);
            HoverDrawing::drawPanel(p, ink, layout, rows, origin);
            HoverDrawing::drawNearbyTag(p, ink, nearby, *tag);
            p.end();
            image.save(QDir::temp().filePath(u"kv-page-png/panel-%1-%2.png"_s.arg(intraday ? u"1d"_s : u"40y"_s,
                                                                                   dark ? u"dark"_s : u"light"_s)));
            // The faint texts read at 4.5 : 1: the headings, the ranks (one
            // on the hovered row's tint), the tag's "+3 more here".
            QList<std::pair<QString, QRectF>> texts{
                {u"more"_s, QRectF(tag->rect.left() + 9, tag->rect.bottom() - 19, 60, 14)}};
            for (const HoverDrawing::PanelText &t : layout.texts)
                if (t.kind == HoverDrawing::PanelText::Kind::heading || t.kind == HoverDrawing::PanelText::Kind::rank)
                    texts.append({t.text, t.rect.translated(origin)});
            // Guards that headings and ranks were found, so the contrast loop checks more than one
            // text per row.
            QVERIFY(texts.size() > rows.size());
            for (const auto &[what, area] : texts) {
                const PaintedText text = paintedText(image, area.toAlignedRect());
                // `Contrast::smallText` is the 4.5 : 1 ratio named in the comment above, measured
                // for the painted text against its background.
                QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(what + u": "_s + text.describe()));
            }
            // The tag's first ticker, in its line's orange.
            const PaintedText ticker = paintedText(image, QRectF(tag->rect.left() + 23, tag->rect.top() + 4, 50, 20).toAlignedRect(),
                                                   Palette::seriesColor(1));
            QVERIFY2(ticker.ratio >= Contrast::smallText, qPrintable(u"tag ticker: "_s + ticker.describe()));
        }
    }

    // MARK: the cursor layer

    void pointerMoveRepaintsOnlyItsRectangles()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        ChartFocus focus;
        ChartHoverLayer layer(page.store(), focus);
        layer.resize(900, 420);
        // 900 wide less 60 on the left and 96 for the label column gives a 744-wide plot.
        const QRectF plot(60, 10, 900 - 60 - 96, 380);
        layer.setSetup(setupFor(*page.store().comparison(), page.current().tickers, plot));
        layer.show();

        // x 700 is far right in the plot, so the panel takes the top-left corner, as the existing
        // comment says.
        layer.pointerAt(QPointF(700, 200));
        ChartHoverLayer::Frame f = layer.frame();
        QVERIFY(f.shown);
        QCOMPARE(f.panel.left(), plot.left() + 8); // pointer right of 326 points: top-left
        QCOMPARE(f.rows.size(), 4); // three tickers and the benchmark
        QVERIFY(focus.chartHovering());
        // The region the layer last asked to repaint, compared below with the layer's full area.
        const QRegion repainted = layer.lastRepaint();
        QVERIFY(!repainted.isEmpty());
        // Far less than the layer: the panel, the cursor line and the tag.
        qint64 area = 0;
        // QRegion keeps its rectangles from overlapping, so summing their areas gives the region's
        // area.
        for (const QRect &r : repainted)
            area += qint64(r.width()) * r.height();
        // Under a third of 378,000, which is 126,000 square points.
        QVERIFY2(area < 900 * 420 / 3, qPrintable(QString::number(area)));
        QVERIFY(repainted.contains(f.cursor.toAlignedRect()));

        // The wheel scrolls the page under the pointer: the layer looks again
        // and, the page scrolling, lets go of the date.
        focus.setScrolling(true);
        // One wheel notch downward at the pointer's own position.
        QWheelEvent wheel(QPointF(700, 200), layer.mapToGlobal(QPointF(700, 200)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&layer, &wheel);
        // The layer must let the event pass, so the page underneath still scrolls.
        QVERIFY(!wheel.isAccepted()); // the page still scrolls
        // Polled for up to 10 seconds, because the layer may hide the frame only on a later turn
        // of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!layer.frame().shown, 10000);
        focus.setScrolling(false);
        // Once scrolling ends, the same position shows the frame again without any other event.
        layer.pointerAt(QPointF(700, 200));
        QVERIFY(layer.frame().shown);

        // Near the left edge the panel moves to the top-right corner.
        layer.pointerAt(QPointF(plot.left() + 20, 200));
        f = layer.frame();
        // Near the left edge the panel goes to the top-right corner, 8 in from the plot's right,
        // and its width is the layout's measured width.
        QCOMPARE(f.panel.left(), plot.right() - f.layout.width - 8); // the panel as wide as its texts need
        // Leaving hides the frame and also clears the chart hover in the shared focus.
        layer.pointerLeft();
        QVERIFY(!layer.frame().shown);
        QVERIFY(!focus.chartHovering());
    }

    // A scroll that is no wheel (keys, a jump, automation) drops the
    // highlight, and the panel, cursor and tag with it; once the page
    // rests, the next move along the same line restores both.
    void scrollDropsHighlightAndTagTogether()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        ChartFocus focus;
        ChartHoverLayer layer(page.store(), focus);
        layer.resize(900, 420);
        const auto setup = setupFor(*page.store().comparison(), page.current().tickers, QRectF(60, 10, 744, 380));
        layer.setSetup(setup);
        layer.show();
        const ChartSeries &s = setup.series.first();
        // 1 point below the series' point at index i, close enough for the tracker to find that
        // line.
        const auto onLine = [&](qsizetype i) { return setup.mapper.point(s.points[i]) + QPointF(0, 1); };
        const qsizetype middle = s.points.size() / 2;
        layer.pointerAt(onLine(middle));
        QCOMPARE(focus.hovered(), std::optional(s.ticker));
        QVERIFY(layer.frame().tag);

        // A scroll set directly on the focus, with no wheel event, clears the hover at once, as
        // the checks straight after show without waiting.
        focus.setScrolling(true);
        QCOMPARE(focus.hovered(), std::nullopt);
        QVERIFY(!layer.frame().shown);
        QVERIFY(!layer.frame().tag);
        QVERIFY(!focus.hoverFromChart());
        focus.setScrolling(false);

        // The next date along the same line, so the restore comes from an ordinary move and not
        // from any remembered hover.
        layer.pointerAt(onLine(middle + 1));
        QCOMPARE(focus.hovered(), std::optional(s.ticker));
        QVERIFY(focus.hoverFromChart());
        QVERIFY(layer.frame().shown);
        // The tag sits on the tracker's first nearby line, at the new point.
        QCOMPARE(layer.frame().tag ? layer.frame().tag->point : QPointF(), layer.tracker().nearbyLines().lines.first().point);
    }

    // The chart is laid out anew (a taller window, new prices) under a
    // pointer that does not move: the tag stays on its line's new place.
    void restingPointerFollowsTheLines()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        const Comparison &c = *page.store().comparison();
        const QStringList list = page.current().tickers;
        ChartFocus focus;
        ChartHoverLayer layer(page.store(), focus);
        // 620 tall, so the second, lower plot (120 to 600) still fits inside the layer.
        layer.resize(900, 620);
        layer.setSetup(setupFor(c, list, QRectF(60, 10, 744, 380)));
        layer.show();
        // The pointer on the first series, in the middle of the plot.
        const ChartSeries &line = c.series.first();
        const ChartPoint point = line.points[line.points.size() / 2];
        // The pointer's position in the first layout; it is not moved afterwards.
        const QPointF at = layer.setup().mapper.point(double(point.date), point.value);
        layer.pointerAt(at);
        QVERIFY(!layer.tracker().nearbyLines().lines.isEmpty());

        // A plot shifted and resized, as a new layout would be, given under the resting pointer.
        const ChartHoverLayer::Setup moved = setupFor(c, list, QRectF(80, 120, 724, 480));
        layer.setSetup(moved);
        // A second layer with its own focus is shown the moved layout first and then the same
        // pointer. Its state is what the resting layer must now match, and its hover does not
        // touch the first focus.
        ChartFocus otherFocus;
        ChartHoverLayer fresh(page.store(), otherFocus);
        fresh.resize(900, 620);
        fresh.setSetup(moved);
        fresh.pointerAt(at);
        QCOMPARE(layer.tracker().date(), fresh.tracker().date());
        QCOMPARE(layer.tracker().hoveredLine(), fresh.tracker().hoveredLine());
        const auto &shown = layer.tracker().nearbyLines().lines;
        const auto &expected = fresh.tracker().nearbyLines().lines;
        QCOMPARE(shown.size(), expected.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].ticker, expected[i].ticker);
            QCOMPARE(shown[i].point, expected[i].point);
        }
        const ChartHoverLayer::Frame f = layer.frame(), g = fresh.frame();
        QCOMPARE(f.tag.has_value(), g.tag.has_value());
        QCOMPARE(f.tag ? f.tag->point : QPointF(), g.tag ? g.tag->point : QPointF());
    }

    void scriptedLabel()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s});
        page.loaded();
        ChartFocus focus;
        // The scripted hover is read from the environment, so it is set before the layer is made.
        // The form is "label:" plus a ticker.
        qputenv("KESTRELVIEW_HOVER", "label:MSFT");
        auto layer = std::make_unique<ChartHoverLayer>(page.store(), focus);
        layer->resize(900, 420);
        auto setup = setupFor(*page.store().comparison(), page.current().tickers, QRectF(60, 10, 744, 380));
        layer->setSetup(setup);
        // Right after the setup nothing is hovered yet; the label hover comes after a wait, polled
        // for up to 10 seconds below.
        QVERIFY(!layer->tracker().hoveredLabel());
        QTRY_COMPARE_WITH_TIMEOUT(layer->tracker().hoveredLabel(), std::optional(u"MSFT"_s), 10000);
        QCOMPARE(focus.hovered(), std::optional(u"MSFT"_s));

        // Destroyed during the wait: the run goes with it.
        focus.setHovered(std::nullopt);
        // A new layer with the same script: the pending run is a child object named "hoverRun".
        layer = std::make_unique<ChartHoverLayer>(page.store(), focus);
        layer->setSetup(setup);
        // A QPointer becomes null when its object is destroyed, which shows whether the run was
        // deleted along with the layer.
        const QPointer<QObject> run = layer->findChild<QObject *>(u"hoverRun"_s);
        QVERIFY(run);
        layer.reset();
        QVERIFY(!run); // and its wait with it
        // The run ended before its wait, so the focus still has no hover.
        QCOMPARE(focus.hovered(), std::nullopt);

        // A new width cancels the wait: the label is hovered at once.
        layer = std::make_unique<ChartHoverLayer>(page.store(), focus);
        // The first setup starts the wait. The second, with a plot 700 wide, must hover the label
        // at once instead of waiting.
        layer->setSetup(setup);
        auto wider = setup;
        wider.mapper.plot.setWidth(700);
        layer->setSetup(wider);
        QCOMPARE(layer->tracker().hoveredLabel(), std::optional(u"MSFT"_s));
        // Cleared so later tests build layers with no script.
        qunsetenv("KESTRELVIEW_HOVER");
    }

    void scriptedPositionAndNaN()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        const auto setup = setupFor(*page.store().comparison(), page.current().tickers, QRectF(60, 10, 744, 380));
        // A bare number is read as a place along the plot, here its middle.
        qputenv("KESTRELVIEW_HOVER", "0.5");
        {
            ChartHoverLayer layer(page.store(), focus);
            layer.setSetup(setup);
            QVERIFY(layer.frame().shown); // at once
            // Half of the 744-wide plot past its left at 60: 60 + 372.
            QCOMPARE(layer.tracker().cursorX(), 60 + 372.0);
        }
        // Non-finite numbers and an unrecognised word must neither start a run nor show the frame.
        for (const char *value : {"nan", "inf", "-inf", "Sweep"}) {
            qputenv("KESTRELVIEW_HOVER", value);
            ChartHoverLayer layer(page.store(), focus);
            layer.setSetup(setup);
            QVERIFY2(!layer.findChild<QObject *>(u"hoverRun"_s), value); // nothing waits to show
            QVERIFY2(!layer.frame().shown, value);
        }
        qunsetenv("KESTRELVIEW_HOVER");
    }

    // Every ticker failed: the hover has no rows to show, so it shows no
    // card, no cursor line and no date, on screen or in the export.
    void noReadoutWithoutRows()
    {
        PageHarness page({u"AAPL"_s});
        page.loaded();
        ChartFocus focus;
        // A copy of the loaded comparison with every series emptied, as when every ticker fails.
        Comparison failed = *page.store().comparison();
        for (ChartSeries &s : failed.series)
            s.points.clear();
        ChartHoverLayer layer(page.store(), focus);
        layer.resize(900, 420);
        const auto setup = setupFor(failed, page.current().tickers, QRectF(60, 10, 744, 380));
        layer.setSetup(setup);
        layer.show();
        // Near the left, middle and right of the plot, so neither panel corner is shown anywhere.
        for (const qreal x : {70.0, 430.0, 790.0}) {
            layer.pointerAt(QPointF(x, 200));
            QVERIFY(!layer.frame().shown);
            // Nothing shown also means nothing to repaint.
            QVERIFY(layer.frame().region().isEmpty());
        }
        QImage fixed(900, 420, QImage::Format_ARGB32_Premultiplied);
        fixed.fill(Qt::white);
        QPainter p(&fixed);
        // The export path given the same empty series must paint nothing at all.
        ChartHoverLayer::paintFixed(p, setup, monday, page.store(), focus, QPalette());
        p.end();
        // Every third pixel in both directions is checked, so any card or line would show on the
        // white image.
        for (int y = 0; y < fixed.height(); y += 3)
            for (int x = 0; x < fixed.width(); x += 3)
                QCOMPARE(fixed.pixel(x, y), qRgb(255, 255, 255));
    }

    void drawsPanelAndTag()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s});
        page.loaded();
        ChartFocus focus;
        // KO is pinned before the hover, so the panel is drawn with a pin present.
        focus.toggle(u"KO"_s);
        QWidget host;
        host.resize(900, 420);
        // The host fills its background, so the snapshot shows the window colour behind the
        // translucent layer.
        host.setAutoFillBackground(true);
        ChartHoverLayer layer(page.store(), focus, &host);
        layer.resize(900, 420);
        const auto setup = setupFor(*page.store().comparison(), page.current().tickers, QRectF(60, 10, 744, 380));
        layer.setSetup(setup);
        host.show();
        // Onto a line: its point at the middle date, 2 points below.
        const ChartSeries &s = setup.series.first();
        const ChartPoint &pt = s.points[s.points.size() / 2];
        // 2 points below the middle point of the first line, close enough for the tracker to make
        // it the hovered line.
        const QPointF onLine = setup.mapper.point(pt) + QPointF(0, 2);
        layer.pointerAt(onLine);
        QVERIFY(layer.frame().tag);
        QCOMPARE(layer.tracker().hoveredLine(), std::optional(s.ticker));
        const QImage light = PageHarness::snapshot(host, u"hoverlayer-light"_s);
        // Set on the host; Qt passes the palette down to the child layer, so the second snapshot
        // is the dark form.
        host.setPalette(Appearance::darkPalette());
        const QImage dark = PageHarness::snapshot(host, u"hoverlayer-dark"_s);
        const QPoint inPanel = layer.frame().panel.center().toPoint() + QPoint(0, 0);
        // Sampled 4 points above the panel's bottom: the card is light in the light palette and
        // dark in the dark one.
        QVERIFY(qGray(light.pixel(inPanel.x(), int(layer.frame().panel.bottom()) - 4)) > 200);
        QVERIFY(qGray(dark.pixel(inPanel.x(), int(layer.frame().panel.bottom()) - 4)) < 90);

        // The exported form: top-left, no cursor line, no hovered row.
        QImage fixed(900, 420, QImage::Format_ARGB32_Premultiplied);
        fixed.fill(Qt::white);
        QPainter p(&fixed);
        // The fixed form for the last date: the card at the top-left, with no cursor line and no
        // hovered row.
        ChartHoverLayer::paintFixed(p, setup, s.points.last().date, page.store(), focus, QPalette());
        p.end();
        fixed.save(QDir::temp().filePath(u"kv-page-png/hoverlayer-fixed.png"_s));
        // 5 in and 30 down from the card's corner at the plot's (60, 10) plus the 8 margin. The
        // pixel must not be the white underneath.
        QVERIFY(qGray(fixed.pixel(60 + 8 + 5, 10 + 8 + 30)) < 255); // the card is there
    }

    // The layers laid over the page's chart: hovering a line veils the
    // others and redraws it on top; leaving clears everything.
    void overThePagesChart()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        // Feature flags come from a defaults file in the harness's own directory, not from the
        // user's settings.
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart chart(page.store(), focus, flags);
        // Lays the highlight and hover layers over the chart. The hover layer is looked up by its
        // object name below.
        attachChartLayers(chart, page.store());
        chart.resize(900, 420);
        chart.show();
        // The chart lays out its lines in the background, so the test waits up to
        // `backgroundLimitMs`.
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        auto *hover = chart.findChild<ChartHoverLayer *>(u"chartHoverLayer"_s);
        QVERIFY(hover);
        // The hover layer covers the whole chart, and its setup mirrors the chart's scene: the
        // same plot and one entry per end label.
        QCOMPARE(hover->geometry(), chart.rect());
        QCOMPARE(hover->setup().mapper.plot, chart.scene().plot());
        QCOMPARE(hover->setup().labels.size(), chart.scene().labels.size());

        const QImage before = chart.grab().toImage();
        const ChartSeries &s = chart.scene().series().first();
        const ChartPoint &pt = s.points[s.points.size() / 2];
        // A real mouse move 1 point below the middle point of the first line, delivered to the
        // hover layer.
        QTest::mouseMove(hover, (chart.scene().mapper.point(pt) + QPointF(0, 1)).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(focus.hovered(), std::optional(s.ticker), 10000);
        QVERIFY(focus.hoverFromChart());
        QVERIFY(focus.chartHovering());
        const QImage hovered = PageHarness::snapshot(chart, u"chart-hovered"_s);
        // Beside the tag and the panel, the veil lightens the plot.
        const QPointF probe(chart.scene().plot().left() + 4, chart.scene().plot().bottom() - 4);
        // The veil lightens: a probe may grow lighter and never darker than before the hover.
        QVERIFY(qGray(hovered.pixel(probe.toPoint())) >= qGray(before.pixel(probe.toPoint())));
        // A click pins the line under the pointer.
        QTest::mouseClick(hover, Qt::LeftButton, {}, (chart.scene().mapper.point(pt) + QPointF(0, 1)).toPoint());
        QCOMPARE(focus.pinned(), QSet{s.ticker});
        // Leaving ends the hover and the chart hover, while the pin is kept for the snapshot that
        // follows.
        hover->pointerLeft();
        QVERIFY(!focus.chartHovering());
        QCOMPARE(focus.hovered(), std::nullopt);
        PageHarness::snapshot(chart, u"chart-pinned"_s);
    }

    // On the page the chart lies on its card, a translucent one over the
    // page's gradient: under the veil the label column shows that card as
    // painted, the same pixels as before the veil, with no band at its edge.
    void veilIsTheCardsColour_data()
    {
        // Runs the check in the light and in the dark palette.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void veilIsTheCardsColour()
    {
        QFETCH(bool, dark);
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s});
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        // The gradient page background; the card over it is translucent, so the veil must match
        // what shows through.
        BackdropGradient host;
        if (dark)
            host.setPalette(Appearance::darkPalette());
        auto *chart = new ComparisonChart(page.store(), focus, flags);
        attachChartLayers(*chart, page.store());
        auto *card = new Card(16, chart, &host);
        card->setGeometry(10, 10, 900, 420);
        host.resize(920, 440);
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(chart->hasLines(), backgroundLimitMs);
        // Also waits for the gradient's tint, so `before` is grabbed with the card as finally
        // painted.
        QTRY_VERIFY_WITH_TIMEOUT(host.tintReady(), backgroundLimitMs);
        const QImage before = host.grab().toImage();
        // Pinning KO lays the veil over the chart without a pointer.
        focus.toggle(u"KO"_s);
        QTRY_VERIFY_WITH_TIMEOUT(focus.pinned().contains(u"KO"_s), 10000);
        const QImage pinned = PageHarness::snapshot(host, dark ? u"chart-card-pinned-dark"_s : u"chart-card-pinned-light"_s);
        // The chart's top-left in the host's coordinates, used to find plot positions in the
        // host's grabs.
        const QPoint at = chart->mapTo(&host, QPoint(0, 0));
        const QRectF plot = chart->scene().plot();
        // The rows of the label column farthest from every label, across it.
        int emptiest = int(plot.top()) + 2;
        double room = 0;
        for (int y = int(plot.top()) + 2; y < int(plot.bottom()) - 2; ++y) {
            double nearest = 1e9;
            for (const EndLabel &label : chart->scene().labels)
                nearest = std::min(nearest, std::abs(label.y - y));
            if (nearest > room)
                room = nearest, emptiest = y;
        }
        // At least 10 points clear of every label, or the row could still touch label text.
        QVERIFY(room > 10);
        // Allows 1 in each channel for rounding between the two grabs.
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
                   && std::abs(a.blue() - b.blue()) <= 1;
        };
        // Samples across the label gutter every 6 points, 2 in from either side, right of the plot
        // on the emptiest row.
        for (int dx = 2; dx < int(ChartScale::labelGutter) - 2; dx += 6) {
            const QPoint p(at.x() + int(plot.right()) + dx, at.y() + emptiest);
            QVERIFY2(near(before.pixelColor(p), pinned.pixelColor(p)),
                     qPrintable(u"%1: %2 / %3"_s.arg(dx).arg(before.pixelColor(p).name(), pinned.pixelColor(p).name())));
        }
        // And the veil is there, laid on the chart's own picture.
        QVERIFY(chart->veil().opacity > 0);
        QCOMPARE(chart->veil().rect, HighlightLayer::veilRect(chart->scene().mapper));
    }
};

// QTEST_MAIN creates the QApplication that the widget tests need and runs every private slot in
// turn.
QTEST_MAIN(TestChartLayers)
#include "tst_chartlayers.moc"
