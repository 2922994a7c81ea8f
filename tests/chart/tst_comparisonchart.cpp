// The returns chart: its drawing read back from pixels, and the view on the
// page's store with its line image, pager and redraw rules.
#include "ChartFixtures.h"
#include "page/PageHarness.h"
#include "store/FeatureFlags.h"
#include "model/Format.h"
#include "model/Palette.h"
#include "ui/chart/ChartExportCard.h"
#include "ui/chart/ChartHover.h"
#include "ui/chart/ChartPainter.h"
#include "ui/chart/EndLabels.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/LabelPager.h"
#include "ui/chart/LineRaster.h"
#include "ui/common/Appearance.h"
#include "ui/floating/WidgetChart.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <thread>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

const ChartInk lightInk{Qt::black, QColor(0, 0, 0, 140), Qt::white};

QImage render(const ChartInputs &inputs, QSize size, const ChartOptions &options = {}, ChartScene *scene = nullptr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    const ChartScene drawn = ChartPainter::paint(p, inputs, options, QSizeF(size), lightInk);
    if (scene)
        *scene = drawn;
    return image;
}

// The row in column x where `score` is highest, searched in rows [from, to).
template <class Score>
int bestRow(const QImage &image, int x, int from, int to, Score score)
{
    int best = -1;
    double bestScore = 0;
    for (int y = std::max(0, from); y < std::min(image.height(), to); ++y) {
        const double s = score(image.pixelColor(x, y));
        if (s > bestScore)
            best = y, bestScore = s;
    }
    return best;
}

// The largest difference of any channel of any pixel of two pictures of a
// size, and where it lies.
std::pair<int, QPoint> largestDifference(const QImage &one, const QImage &other)
{
    int largest = 0;
    QPoint at;
    for (int y = 0; y < one.height(); ++y) {
        const uchar *a = one.constScanLine(y), *b = other.constScanLine(y);
        for (int x = 0; x < one.width() * 4; ++x) {
            const int d = std::abs(int(a[x]) - int(b[x]));
            if (d > largest)
                largest = d, at = {x / 4, y};
        }
    }
    return {largest, at};
}

// Strokes the segments between `points` (in device pixels) as the chart
// would with Qt, on a painter scaled by `dpr`.
void strokeWithQt(QPainter &painter, const QPolygonF &points, const QColor &colour, qreal width, qreal dpr)
{
    painter.setPen(ChartPainter::linePen(colour, width, false));
    QList<QLineF> segments;
    for (qsizetype k = 1; k < points.size(); ++k)
        segments.append(QLineF(points.at(k - 1) / dpr, points.at(k) / dpr));
    painter.drawLines(segments);
}

double blueness(const QColor &c) { return c.blue() - (c.red() + c.green()) / 2.0; }
double darkness(const QColor &c) { return 255 - (c.red() + c.green() + c.blue()) / 3.0; }

FeatureFlags::Row row(const QString &key) { return {key, FeatureAccess::free}; }

QStringList tickersOf(const QList<EndLabel> &labels)
{
    QStringList out;
    for (const EndLabel &l : labels)
        out.append(l.ticker());
    return out;
}

// The x of 1 January of each year from `from` to `to` on the mapper's plot.
QList<double> newYears(const ChartMapper &mapper, int from, int to)
{
    QList<double> out;
    for (int y = from; y <= to; ++y)
        out.append(mapper.point(QDateTime(QDate(y, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch(), 0).x());
    return out;
}

// Every year as wide as the mean, within 2 %.
void verifyEvenYears(const QList<double> &xs)
{
    QVERIFY(xs.size() >= 3);
    const double mean = (xs.last() - xs.first()) / double(xs.size() - 1);
    QVERIFY(mean > 0);
    for (qsizetype i = 1; i < xs.size(); ++i)
        QVERIFY2(std::abs(xs[i] - xs[i - 1] - mean) <= 0.02 * mean,
                 qPrintable(u"year %1: %2 against %3"_s.arg(i).arg(xs[i] - xs[i - 1]).arg(mean)));
}

} // namespace

class TestComparisonChart : public QObject {
    Q_OBJECT

private slots:
    // A series value and the grid line of the same value share a pixel row.
    void seriesAndGridShareRows_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<double>("value"); // a return that is a mark in that scale
        QTest::newRow("linear 40%") << false << 0.4;
        QTest::newRow("log 100% (mark 2)") << true << 1.0;
        QTest::newRow("log −50% (mark 0.5)") << true << -0.5;
    }
    void seriesAndGridShareRows()
    {
        QFETCH(bool, log);
        QFETCH(double, value);
        // "A" (the first colour, blue) holds the value over the second half
        // only; "B" stays near the start, so in the first half the grid line
        // of that value stands alone.
        QList<double> a, b;
        for (int i = 0; i < 40; ++i) {
            a.append(value);
            b.append(i % 2 ? 0.01 : -0.01);
        }
        Comparison c;
        c.interval = u"1D"_s;
        ChartSeries late = series(u"A"_s, a);
        late.points = late.points.mid(20);
        c.series = {late, series(u"B"_s, b)};
        ChartInputs inputs{c, {u"A"_s, u"B"_s}, u"SPY"_s, false, log, false};
        ChartScene scene;
        const QImage image = render(inputs, QSize(700, 360), {}, &scene);
        const double mark = log ? value + 1 : value;
        QVERIFY2(scene.yMarks.contains(mark), qPrintable(QString::number(mark)));
        const int lineX = int(scene.plot().right()) - 30;
        const int gridX = int(scene.plot().left()) + 20;
        const double expected = scene.mapper.yOf(value);
        const int lineRow = bestRow(image, lineX, int(expected) - 6, int(expected) + 7, blueness);
        const int gridRow = bestRow(image, gridX, lineRow - 4, lineRow + 5, darkness);
        QVERIFY(lineRow >= 0);
        QCOMPARE(gridRow, lineRow);
        // And the label of that mark reads the return.
        QVERIFY(ChartAxes::yMarkLabel(mark, log) == Format::percent(value, false));
    }

    // A one-day range: the axis spans the day up to its date, the point ends
    // the plot as a dot beside its end label, and the hover names the bar's own date, as the
    // export does.
    void oneDayRangeDrawsItsPoint()
    {
        Comparison c;
        c.interval = u"1D"_s;
        c.series = {series(u"A"_s, {0.012}), series(u"SPY"_s, {0.003}, true)};
        const ChartInputs inputs{c, {u"A"_s}, u"SPY"_s, false, false, false};
        ChartScene scene;
        const QImage image = render(inputs, QSize(700, 360), {}, &scene);
        const QPointF point = scene.mapper.point(c.series[0].points[0]);
        QCOMPARE(point.x(), scene.plot().right());
        QVERIFY2(point.y() > scene.plot().top() && point.y() < scene.plot().bottom(), qPrintable(QString::number(point.y())));
        QVERIFY(blueness(image.pixelColor(point.toPoint())) > 100);
        QCOMPARE(tickersOf(scene.labels), (QStringList{u"A"_s, u"SPY"_s}));
        const std::optional<qint64> exported = ChartExportCard::exportDate(c);
        QCOMPARE(exported, day0());
        for (const qreal x : {scene.plot().left(), point.x(), scene.plot().right()})
            QCOMPARE(ChartHover::dateAt(scene.mapper, x), exported);
    }

    void lineWidthsOrderAndColours_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::newRow("30") << 30 << 1.8;
        QTest::newRow("31") << 31 << 1.1;
        QTest::newRow("100") << 100 << 1.1;
        QTest::newRow("101") << 101 << 0.9;
    }
    void lineWidthsOrderAndColours()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        Comparison c;
        QStringList tickers;
        // The benchmark first in the comparison, the rest after it.
        c.series.append(series(u"SPY"_s, {0, 0.1}, true));
        for (int i = 1; i < count; ++i) {
            tickers.append(u"T%1"_s.arg(i));
            c.series.append(series(tickers.last(), {0, 0.01 * i}));
        }
        const ChartInputs inputs{c, tickers, u"SPY"_s, false, false, false};
        const ChartScene scene = ChartScene::build(inputs, ChartData::build(c), QSizeF(800, 400), {}, lightInk);
        QCOMPARE(scene.lineWidth, width);
        const ChartPainter::LineJob job = ChartPainter::lineJob(scene, lightInk, 1);
        QCOMPARE(job.width, width);
        QCOMPARE(job.series.last().ticker, u"SPY"_s);
        QVERIFY(job.dashed.last());
        QVERIFY(!job.dashed.first());
        QCOMPARE(job.colors.first(), Palette::seriesColor(0));
        if (count > 29) // the 29th ticker repeats the first one's colour
            QCOMPARE(job.colors.at(28), job.colors.first());
    }

    // The line image is stroked in side by side bands on several threads,
    // and opaque lines wider than a device pixel by our own rasteriser. The
    // bands meet, and the picture is the one a single painter draws with
    // round caps, dashed and translucent lines included.
    void lineImageBandsMeet_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("201 lines, ratio 1") << 201 << 1.0;
        QTest::newRow("201 lines, ratio 2") << 201 << 2.0;
        QTest::newRow("20 lines, ratio 2") << 20 << 2.0;
        QTest::newRow("20 lines, ratio 1") << 20 << 1.0;
        QTest::newRow("50 lines, ratio 1.5") << 50 << 1.5;
        QTest::newRow("6 lines, ratio 3") << 6 << 3.0;
    }
    void lineImageBandsMeet()
    {
        QFETCH(int, count);
        QFETCH(qreal, dpr);
        Comparison c;
        QStringList tickers;
        QRandomGenerator random(7);
        for (int i = 0; i < count; ++i) {
            QList<double> values{0};
            for (int d = 1; d < 400; ++d)
                values.append(values.last() + (random.generateDouble() - 0.5) * 0.04);
            const bool benchmark = i == count - 1;
            c.series.append(series(benchmark ? u"SPY"_s : u"T%1"_s.arg(i), values, benchmark));
            if (!benchmark)
                tickers.append(c.series.last().ticker);
        }
        const ChartInputs inputs{c, tickers, u"SPY"_s, false, false, false};
        const ChartScene scene = ChartScene::build(inputs, ChartData::build(c), QSizeF(1000, 400), {}, lightInk);
        ChartPainter::LineJob job = ChartPainter::lineJob(scene, lightInk, dpr);
        job.colors[3].setAlphaF(0.5);
        const QImage banded = ChartPainter::renderLines(job);
        QImage whole(banded.size(), QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(dpr);
        whole.fill(Qt::transparent);
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipRect(job.clip);
            for (qsizetype i = 0; i < job.series.size(); ++i) {
                const double width = job.dashed.at(i) && job.dashedWidth > 0 ? job.dashedWidth : job.width;
                p.setPen(ChartPainter::linePen(job.colors.at(i), width, job.dashed.at(i), job.dash));
                if (job.dashed.at(i) || job.colors.at(i).alpha() < 255) {
                    p.drawPath(ChartPainter::linePath(job.series.at(i), job.mapper, dpr));
                    continue;
                }
                // Opaque lines segment by segment, each segment blended on its own.
                const QPolygonF points = ChartPainter::linePoints(job.series.at(i), job.mapper, dpr);
                QList<QLineF> segments;
                for (qsizetype k = 1; k < points.size(); ++k)
                    segments.append(QLineF(points.at(k - 1), points.at(k)));
                p.drawLines(segments);
            }
        }
        QCOMPARE(banded.size(), whole.size());
        // Nothing is missing or doubled, in any column (a band's edge), at
        // any joint or anywhere else.
        const auto [largest, at] = largestDifference(banded, whole);
        // Within 3 steps everywhere, where every line begins too.
        QVERIFY2(largest <= 4, qPrintable(u"largest difference %1 at (%2, %3)"_s.arg(largest).arg(at.x()).arg(at.y())));
        // Lines were drawn across the whole plot, in every band.
        for (int x = 100; x < 850; x += 50) {
            int inked = 0;
            for (int y = 0; y < banded.height(); ++y)
                inked += qAlpha(banded.pixel(int(x * dpr), y)) > 128;
            QVERIFY2(inked >= 4, qPrintable(QString::number(x)));
        }
    }

    // A line the line image strokes itself covers each pixel as Qt's own
    // stroke of its segments with round caps does, within a few steps of a
    // channel: single segments (flat, steep, diagonal, short), and polylines
    // whose joints overlap, sharp and shallow, over more segments than Qt
    // fills at once; at the chart's widths on screens of ratio 1, 1.5 and 2
    // wherever the line image strokes them itself, with the painter scaled
    // as on such a screen.
    void rasterisedSegmentsMatchQt_data()
    {
        QTest::addColumn<QPolygonF>("points"); // in device pixels
        QTest::addColumn<qreal>("width"); // in points
        QTest::addColumn<qreal>("dpr");
        QPolygonF walk, straight, dense;
        for (int k = 0; k <= 40; ++k) {
            // A chart's line: steps of a device pixel or two up and down.
            walk.append(QPointF(3.3 + 1.45 * k, 16.2 + 6 * std::sin(0.7 * k) + 3 * std::sin(2.3 * k + 1)));
            straight.append(QPointF(3.3 + 1.45 * k, 10.4 + 0.31 * k));
        }
        // Many more points than pixels (40 years of days): a dozen caps
        // and more summed over each pixel of a fill.
        for (int k = 0; k <= 200; ++k)
            dense.append(QPointF(4.1 + 0.27 * k, 20.3 + 7 * std::sin(0.09 * k) + 1.6 * std::sin(1.9 * k)));
        const QList<std::pair<const char *, QPolygonF>> lines{
            {"flat", {{5.3, 10.4}, {31.7, 12.1}}},
            {"steep", {{12.2, 3.6}, {15.9, 27.3}}},
            {"diagonal", {{5.3, 5.4}, {25.3, 25.1}}},
            {"short", {{10.3, 10.4}, {11.1, 12.0}}},
            {"level", {{4.5, 15.5}, {30.5, 15.5}}},
            {"upright", {{16.0, 3.2}, {16.0, 26.8}}},
            {"far end", {{10.3, 12.4}, {300000.7, 200000.1}}},
            {"sharp joints", {{5.3, 10.2}, {30.1, 12.9}, {6.2, 15.4}, {32.0, 19.1}, {8.3, 24.6}}},
            {"steep zigzag", {{5.3, 4.2}, {8.1, 26.9}, {11.2, 5.4}, {14.0, 27.1}, {17.3, 6.6}, {20.1, 26.3}}},
            {"shallow joints", {{3.3, 20.2}, {13.1, 17.9}, {23.2, 19.4}, {33.0, 16.1}, {43.3, 18.6}, {55.1, 19.0}}},
            {"walk", walk},
            {"straight", straight},
            {"dense", dense}};
        for (const auto &[name, line] : lines)
            for (const qreal width : {0.9, 1.1, 1.8})
                for (const qreal dpr : {1.0, 1.5, 2.0})
                    if (width * dpr > 1)
                        QTest::addRow("%s, %g pt, ratio %g", name, width, dpr) << line << width << dpr;
    }
    void rasterisedSegmentsMatchQt()
    {
        QFETCH(QPolygonF, points);
        QFETCH(qreal, width);
        QFETCH(qreal, dpr);
        const QColor colour(30, 90, 200);
        const auto blank = [] {
            QImage image(64, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        QImage qt = blank();
        {
            QPainter p(&qt);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            strokeWithQt(p, points, colour, width, dpr);
        }
        QImage own = blank();
        LineRaster(width * dpr).strokePolyline({own.bits(), own.bytesPerLine(), own.rect()}, points, colour.rgba());
        int largest = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                largest = std::max(largest, std::abs(qAlpha(own.pixel(x, y)) - qAlpha(qt.pixel(x, y))));
        // Qt rounds where each edge crosses a pixel: at most 2 steps apart.
        QVERIFY2(largest <= 3, qPrintable(u"largest difference %1"_s.arg(largest)));
    }

    // Every line of a chart begins at one point, where its start cap is
    // blended over all the others: a cap covered a step differently from
    // Qt's, line after line, shifts that pixel's colour many steps. Lines of
    // the chart's colours fanning out from one point, each stroked on its
    // own, look like Qt's there too.
    void pointWhereLinesBeginMatchesQt_data()
    {
        QTest::addColumn<qreal>("width"); // in points
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("0.9 pt, ratio 2") << 0.9 << 2.0;
        QTest::newRow("1.1 pt, ratio 1.5") << 1.1 << 1.5;
        QTest::newRow("1.8 pt, ratio 1") << 1.8 << 1.0;
        QTest::newRow("1.8 pt, ratio 2") << 1.8 << 2.0;
    }
    void pointWhereLinesBeginMatchesQt()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, dpr);
        const auto blank = [] {
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        QImage qt = blank(), own = blank();
        QPainter p(&qt);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        const QPointF start(6.37, 24.21); // in device pixels
        for (int i = 0; i < 201; ++i) {
            const QColor colour = Palette::seriesColor(i);
            // Three segments each, leaving the point at many angles.
            const qreal angle = -1.2 + 2.4 * i / 200;
            const QPolygonF points{start, start + QPointF(std::cos(angle), std::sin(angle)) * 5.3,
                                   start + QPointF(11.2, 14 * std::sin(angle) + std::sin(0.7 * i)),
                                   start + QPointF(30.5, 18 * std::sin(1.3 * angle))};
            strokeWithQt(p, points, colour, width, dpr);
            LineRaster(width * dpr).strokePolyline({own.bits(), own.bytesPerLine(), own.rect()}, points, colour.rgba());
        }
        p.end();
        const auto [largest, at] = largestDifference(own, qt);
        // A step's difference in a cap, blended 201 times over: at most 4.
        QVERIFY2(largest <= 6, qPrintable(u"largest difference %1 at (%2, %3)"_s.arg(largest).arg(at.x()).arg(at.y())));
    }

    // Dashes are 5 on and 4 off in points at every width.
    void benchmarkDash_data()
    {
        QTest::addColumn<double>("width");
        QTest::newRow("0.9") << 0.9;
        QTest::newRow("1.1") << 1.1;
        QTest::newRow("1.8") << 1.8;
    }
    void benchmarkDash()
    {
        QFETCH(double, width);
        QImage image(400, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            QPen pen = ChartPainter::linePen(Qt::black, width, true);
            pen.setCapStyle(Qt::FlatCap); // measure the pattern itself, not the caps
            p.setPen(pen);
            p.drawLine(QPointF(0, 10.5), QPointF(400, 10.5));
        }
        // Starts of dashes along the row, where the ink rises.
        QList<int> starts;
        bool inked = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool now = darkness(image.pixelColor(x, 10)) > 100;
            if (now && !inked)
                starts.append(x);
            inked = now;
        }
        QVERIFY(starts.size() > 10);
        const double period = double(starts.last() - starts.first()) / double(starts.size() - 1);
        QVERIFY2(std::abs(period - 9) < 0.2, qPrintable(QString::number(period)));
        // Qt counts dashes in pen widths, but never in less than one.
        const double unit = std::max(width, 1.0);
        QCOMPARE(ChartPainter::linePen(Qt::black, width, true).dashPattern(), (QList<qreal>{5 / unit, 4 / unit}));
        QCOMPARE(ChartPainter::linePen(Qt::black, width, false).style(), Qt::SolidLine);
    }

    void followsTheStore()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"AMZN"_s});
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({row(u"highlightZoom"_s)}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart chart(page.store(), focus, flags);
        chart.resize(900, 420);
        chart.show();
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        QCOMPARE(chart.rebuilds(), 1);
        QVERIFY(chart.inputs()->zoomsToPinned);
        QCOMPARE(tickersOf(chart.scene().labels).size(), 5);
        QVERIFY(chart.pager()->isHidden());
        PageHarness::snapshot(chart, u"chart-4-light"_s);

        // Nothing in the redraw test changed: no rebuild.
        emit page.store().listsChanged();
        QCOMPARE(chart.rebuilds(), 1);

        // A pin re-evaluates without a rebuild and zooms (the flag is on).
        const ValueDomain all = chart.scene().mapper.y;
        const int evaluations = chart.evaluations();
        focus.setPinned({u"MSFT"_s});
        QCOMPARE(chart.rebuilds(), 1);
        QVERIFY(chart.evaluations() > evaluations);
        QVERIFY(chart.scene().spread);
        QVERIFY(!(chart.scene().mapper.y == all));
        // The priority labels (benchmark and pin) come first.
        QStringList first = tickersOf(chart.scene().labels.mid(0, 2));
        first.sort();
        QCOMPARE(first, (QStringList{u"MSFT"_s, u"SPY"_s}));
        // Pins without points do not zoom.
        focus.setPinned({u"ZZZZ"_s});
        QVERIFY(!chart.scene().spread);
        QCOMPARE(chart.scene().mapper.y, all);
        focus.setPinned({});

        // The scale is an input: rebuild, growth-factor marks.
        page.store().setLogScale(true);
        QCOMPARE(chart.rebuilds(), 2);
        QVERIFY(chart.scene().inputs.logScale);
        QCOMPARE(chart.scene().yMarks, ChartAxes::logTicks(chart.scene().mapper.y));
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        PageHarness::snapshot(chart, u"chart-4-log"_s);

        // Dark appearance: the lines are redrawn with the new benchmark colour.
        chart.setPalette(Appearance::darkPalette());
        QVERIFY(!chart.hasLines());
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        const QImage dark = PageHarness::snapshot(chart, u"chart-4-dark"_s);
        QVERIFY(dark.pixelColor(int(chart.scene().plot().left()) + 5, 2).lightness() < 128
                || dark.pixelColor(int(chart.scene().plot().left()) + 5, 2).alpha() == 0);
    }

    void pagerTurnsLabelPages()
    {
        QStringList tickers{u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"AMZN"_s, u"GOOGL"_s, u"META"_s,
                            u"TSLA"_s, u"KO"_s,   u"JPM"_s,  u"XOM"_s,  u"PEP"_s,   u"WMT"_s};
        PageHarness page(tickers);
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        focus.setPinned({u"AAPL"_s, u"MSFT"_s});
        ComparisonChart chart(page.store(), focus, flags);
        chart.resize(700, 100);
        chart.show();
        // Grow until the plot holds 7 rows: benchmark + 2 pins + 10 others = 3 a page, 4 pages.
        int h = 100;
        while (EndLabels::capacity(chart.scene().plot().height()) < 7)
            chart.resize(700, ++h);
        QCOMPARE(EndLabels::capacity(chart.scene().plot().height()), 7);
        LabelPager *pager = chart.pager();
        QVERIFY(pager->isVisible());
        QCOMPARE(pager->text(), u"1/4"_s);
        QVERIFY(!pager->previousButton()->isEnabled());
        QVERIFY(pager->nextButton()->isEnabled());
        QCOMPARE(chart.scene().labels.size(), 6);
        const QRectF column(chart.scene().plot().right(), chart.scene().plot().bottom() - 14, 96, 14);
        QVERIFY(column.contains(QRectF(pager->geometry()).center()));
        PageHarness::snapshot(chart, u"chart-pager"_s);

        QTest::mouseClick(pager->nextButton(), Qt::LeftButton);
        QCOMPARE(chart.labelPage(), 1);
        QCOMPARE(pager->text(), u"2/4"_s);
        // Keyboard: the buttons take focus and Space presses them.
        pager->nextButton()->setFocus();
        QTest::keyClick(pager->nextButton(), Qt::Key_Space);
        QCOMPARE(pager->text(), u"3/4"_s);

        chart.setLabelPage(9);
        QCOMPARE(chart.labelPage(), 9); // never clamped in place
        QCOMPARE(pager->text(), u"4/4"_s);
        QVERIFY(!pager->nextButton()->isEnabled());
        QTest::mouseClick(pager->previousButton(), Qt::LeftButton);
        QCOMPARE(chart.labelPage(), 2); // steps from the page shown

        // An export shows the first page and no pager.
        ChartOptions options{focus.pinned(), chart.labelPage(), false};
        QImage card(chart.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&card);
        const ChartScene exported = ChartPainter::paint(painter, *chart.inputs(), {focus.pinned(), 0, false},
                                                        QSizeF(chart.size()), lightInk);
        QVERIFY(!exported.showsPager);
        QCOMPARE(exported.pages, 4);
        QCOMPARE(exported.page, 0);

        // A new comparison starts on the first page.
        page.store().refresh(true);
        page.h.settle();
        QTRY_COMPARE_WITH_TIMEOUT(chart.labelPage(), 0, 10000);
        QCOMPARE(pager->text(), u"1/4"_s);
    }

    // A late starter is sampled more densely than the lines that ran the
    // whole period; the axis still gives each year the same width, on the
    // page's chart and on a floating widget's.
    void calendarTimeAcrossALateStarter()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"ARM"_s});
        page.store().setTimeframe(Timeframe::fiveYear);
        page.h.settle();
        QTRY_VERIFY_WITH_TIMEOUT(page.store().comparison() && page.store().comparison()->interval == u"1D"_s, backgroundLimitMs);
        const Comparison comparison = *page.store().comparison();
        QVERIFY(std::any_of(comparison.lateStarters.cbegin(), comparison.lateStarters.cend(),
                            [](const auto &l) { return l.ticker == u"ARM"_s; }));
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart chart(page.store(), focus, flags);
        chart.resize(1000, 400);
        chart.show();
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        const int last = QDateTime::fromMSecsSinceEpoch(comparison.tradingDates.last(), QTimeZone::utc()).date().year();
        verifyEvenYears(newYears(chart.scene().mapper, last - 4, last));
        PageHarness::snapshot(chart, u"chart-5y-late-starter"_s);

        WidgetReadout readout;
        WidgetChart widget(&readout, std::nullopt);
        widget.resize(400, 200);
        widget.setData(comparison.series, {}, comparison.interval, false, comparison.tradingDates);
        verifyEvenYears(newYears(widget.mapper(), last - 4, last));
    }

    void intradayAxis()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s});
        page.store().setTimeframe(Timeframe::twoDay);
        page.h.settle();
        QTRY_VERIFY_WITH_TIMEOUT(page.store().comparison() && page.store().comparison()->interval == u"15min"_s, backgroundLimitMs);
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart chart(page.store(), focus, flags);
        chart.resize(800, 360);
        chart.show();
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        QVERIFY(chart.inputs()->intraday);
        QVERIFY(chart.scene().data->axis->intraday());
        QVERIFY(!chart.scene().data->axis->breakPositions().empty()); // the night between the days
        QVERIFY(!chart.scene().xTicks.isEmpty());
        PageHarness::snapshot(chart, u"chart-2d"_s);
    }

    // A line image that arrives after the geometry changed is dropped, and
    // a chart that goes away leaves no work behind.
    // The chart's composed picture is kept across sizes: grown and shrunk
    // again it draws what a chart made at that size draws.
    void drawsAfterResizes()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart resized(page.store(), focus, flags);
        resized.resize(600, 300);
        resized.show();
        QTRY_VERIFY_WITH_TIMEOUT(resized.hasLines(), backgroundLimitMs);
        // Resized while shown, its picture is drawn off the GUI thread before the paint.
        const int ahead = resized.composedAhead();
        resized.resize(1100, 500);
        QCOMPARE(resized.composedAhead(), ahead + 1);
        QTRY_VERIFY_WITH_TIMEOUT(resized.hasLines(), backgroundLimitMs);
        resized.grab();
        resized.resize(800, 360);
        ComparisonChart fresh(page.store(), focus, flags);
        fresh.resize(800, 360);
        fresh.show();
        QTRY_VERIFY_WITH_TIMEOUT(resized.hasLines() && fresh.hasLines(), backgroundLimitMs);
        QCOMPARE(resized.grab().toImage(), fresh.grab().toImage());
    }

    // While the size changes (a window's edge dragged), the last lines are
    // stretched onto the plot and no line image is begun for a size that
    // the next step replaces. Once the size holds one is, and the chart
    // draws what a chart made at that size draws.
    void linesWaitForTheSizeToHold()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart chart(page.store(), focus, flags);
        chart.resize(600, 300);
        chart.show();
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        auto *settle = chart.findChild<QTimer *>(u"sizeSettle"_s);
        QVERIFY(settle);
        QVERIFY(settle->isSingleShot());
        QVERIFY(settle->interval() > 0);
        // The size holds when the test says so.
        settle->setInterval(3600 * 1000);
        const int begun = chart.lineJobs();
        QImage stretched;
        for (int width = 612; width <= 900; width += 12) {
            chart.resize(width, 300);
            QVERIFY(settle->isActive());
            stretched = chart.grab().toImage();
            // The turn after the paint, when an image would begin.
            QCoreApplication::processEvents();
        }
        QCOMPARE(chart.lineJobs(), begun);
        QVERIFY(!chart.hasLines());
        // The lines show meanwhile: the plot's left half has their colours.
        const QRect half = chart.scene().plot().toAlignedRect().adjusted(0, 0, -int(chart.scene().plot().width() / 2), 0);
        int coloured = 0;
        for (int y = half.top(); y < half.bottom(); ++y)
            for (int x = half.left(); x < half.right(); ++x) {
                const QColor c = stretched.pixelColor(x, y);
                coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
            }
        QVERIFY2(coloured > 1000, qPrintable(QString::number(coloured)));

        settle->setInterval(0);
        settle->start();
        QTRY_VERIFY_WITH_TIMEOUT(chart.hasLines(), backgroundLimitMs);
        QCOMPARE(chart.lineJobs(), begun + 1);
        ComparisonChart fresh(page.store(), focus, flags);
        fresh.resize(chart.size());
        fresh.show();
        QTRY_VERIFY_WITH_TIMEOUT(fresh.hasLines(), backgroundLimitMs);
        QCOMPARE(chart.grab().toImage(), fresh.grab().toImage());
    }

    // The end labels' texts come from pictures kept across frames, per
    // thread. A chart drawn after many others (other widths, so labels that
    // moved; the other palette) is what a drawing with nothing kept is: one
    // made on another thread, at pixel ratio 1 and 2.
    void keptLabelsDrawAsNew_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }

    void keptLabelsDrawAsNew()
    {
        QFETCH(qreal, ratio);
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"AMZN"_s, u"TSLA"_s, u"KO"_s});
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        ComparisonChart chart(page.store(), focus, flags);
        QTRY_VERIFY_WITH_TIMEOUT(chart.inputs(), 10000);
        const ChartInputs inputs = *chart.inputs();
        const ChartInk darkInk{Qt::white, QColor(255, 255, 255, 150), QColor(0x1e, 0x1e, 0x20)};
        const auto draw = [&](QSize size, const ChartInk &ink) {
            QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            const ChartScene scene = ChartPainter::paint(painter, inputs, {}, QSizeF(size), ink);
            return std::pair{image, scene.labels.size()};
        };
        for (int width = 600; width <= 900; width += 7)
            for (const ChartInk &ink : {lightInk, darkInk})
                draw({width, 320}, ink);
        for (const QSize size : {QSize(761, 320), QSize(880, 331)}) {
            for (const ChartInk &ink : {lightInk, darkInk}) {
                const auto [here, labels] = draw(size, ink);
                QVERIFY(labels >= 6);
                QImage there;
                std::thread([&] { there = draw(size, ink).first; }).join();
                QCOMPARE(here, there);
            }
        }
    }

    void lateImagesAreDropped()
    {
        PageHarness page({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        page.loaded();
        Defaults defaults(page.h.defaultsDir.filePath(u"flags.ini"_s));
        FeatureFlags flags({}, false, defaults, {});
        ChartFocus focus;
        // Built at its default size, the chart starts an image for it at once.
        auto *chart = new ComparisonChart(page.store(), focus, flags);
        QSignalSpy shown(chart, &ComparisonChart::linesShown);
        const QSize first = chart->size();
        QVERIFY(!first.isEmpty());
        // Before that image can arrive, the size changes twice.
        chart->resize(640, 300);
        chart->show();
        chart->resize(600, 280);
        QTRY_VERIFY_WITH_TIMEOUT(chart->hasLines(), backgroundLimitMs);
        // Every image begun has come back (each one's watcher goes once it has).
        QTRY_VERIFY_WITH_TIMEOUT(chart->findChildren<QFutureWatcherBase *>().isEmpty(), backgroundLimitMs);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(chart->scene().size, QSizeF(600, 280));

        // Going away mid-drawing: the destructor stops the job and waits for it.
        page.h.settle();
        chart->resize(700, 320);
        delete chart;
        QCOMPARE(ComparisonChart::runningJobs(), 0);
    }
};

QTEST_MAIN(TestComparisonChart)
#include "tst_comparisonchart.moc"
