/*
 * Checks the floating widget's rules by feeding built inputs to its static helpers and comparing
 * exact results: subtitle and age text, reload keys, which series are drawn and in what colour,
 * footer counts and width forms, chart ranges and label layout, hover parsing, and readout content
 * and placement. The helpers in the anonymous namespace build comparison lists, series with one
 * point per day, and rank rows, so that every test shares one date grid. Only the crosshair test
 * shows a real window; it compares the pixels on screen with a fresh whole-widget paint.
 */
#include "ui/floating/FloatingWidgetView.h"
#include "ui/floating/WidgetChart.h"
#include "ui/floating/WidgetModel.h"
#include "ui/floating/WidgetReadout.h"

#include "model/Palette.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Stands for a gap or a non-numeric value; each rule below is expected to skip it, rank it last,
// or fall back to the last real number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// One day in milliseconds, the step between consecutive points made by line().
const qint64 day = 86400000;
const qint64 start = 1735776000000; // 2025-01-02 00:00 UTC

// Each call gets a new id, the name "L" and a one-year timeframe; the benchmark defaults to SPY,
// so every expected subtitle ends "vs SPY".
ComparisonList listOf(const QStringList &tickers, const QString &benchmark = u"SPY"_s)
{
    return ComparisonList::make(QUuid::createUuid(), u"L"_s, tickers, benchmark, Timeframe::oneYear);
}

// Point i is dated from + i * day, so values[0] sits at from; a later from, as for LATE in the
// readout test, starts the series after the others.
ChartSeries line(const QString &ticker, const QList<double> &values, qint64 from = start, bool benchmark = false)
{
    ChartSeries s{.ticker = ticker, .isBenchmark = benchmark};
    for (qsizetype i = 0; i < values.size(); ++i)
        s.points.append({.date = from + i * day, .value = values[i]});
    return s;
}

// vsBenchmark defaults to none, so the row has no comparison with the benchmark unless one is
// given.
RankRow row(const QString &ticker, std::optional<double> net, std::optional<double> vs = std::nullopt)
{
    return {.ticker = ticker, .netReturn = net, .vsBenchmark = vs};
}

} // namespace

class WidgetRulesTest : public QObject {
    Q_OBJECT
private slots:
    // When the benchmark is not a list ticker, it is counted and drawn on top of the top N: 14
    // tickers give 15 in all and 10 + 1 = 11 drawn. A listed SPY competes inside the top N instead
    // (25 gives 10 of 25). An empty list leaves only the benchmark (1 of 1), and top N of -3 acts
    // as 0 (1 of 6).
    void subtitle_data()
    {
        QTest::addColumn<int>("tickers");
        QTest::addColumn<bool>("benchmarkListed");
        QTest::addColumn<int>("pins");
        QTest::addColumn<int>("topN");
        QTest::addColumn<QString>("expected");
        QTest::newRow("14, top 10") << 14 << false << 0 << 10 << u"11 of 15 · vs SPY"_s;
        QTest::newRow("3 pins") << 14 << false << 3 << 10 << u"3 highlighted · vs SPY"_s;
        QTest::newRow("benchmark listed, 4") << 4 << true << 0 << 10 << u"4 of 4 · vs SPY"_s;
        QTest::newRow("benchmark listed, 25") << 25 << true << 0 << 10 << u"10 of 25 · vs SPY"_s;
        QTest::newRow("benchmark apart, 25") << 25 << false << 0 << 10 << u"11 of 26 · vs SPY"_s;
        QTest::newRow("empty list") << 0 << false << 0 << 10 << u"1 of 1 · vs SPY"_s;
        QTest::newRow("negative top N reads 0") << 5 << false << 0 << -3 << u"1 of 6 · vs SPY"_s;
    }
    void subtitle()
    {
        QFETCH(int, tickers);
        QFETCH(bool, benchmarkListed);
        QFETCH(int, pins);
        QFETCH(int, topN);
        QFETCH(QString, expected);
        QStringList symbols;
        for (int i = 0; i < tickers; ++i)
            symbols.append(u"T%1"_s.arg(i));
        // Replacing the last ticker rather than appending keeps the ticker count equal to the
        // column value.
        if (benchmarkListed)
            symbols.last() = u"SPY"_s;
        QSet<QString> pinned;
        // The pins are the first tickers of the list, and any pin switches the subtitle to the
        // "highlighted" form.
        for (int i = 0; i < pins; ++i)
            pinned.insert(symbols[i]);
        QCOMPARE(FloatingWidgetView::subtitle(listOf(symbols), pinned, topN), expected);
        // With no list the prompt is returned whatever the pins or top N.
        QCOMPARE(FloatingWidgetView::subtitle(std::nullopt, pinned, topN), u"Pick a list from ⋯"_s);
    }

    // Minutes and hours are floored (59m59s gives 59m, 119 minutes gives 1h), there is no day unit
    // (25h), and anything under a minute or in the future reads "now".
    void age_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("30 s") << qint64(30) << u"now"_s;
        QTest::newRow("59m59s") << qint64(59 * 60 + 59) << u"59m"_s;
        QTest::newRow("60 min") << qint64(3600) << u"1h"_s;
        QTest::newRow("119 min") << qint64(119 * 60) << u"1h"_s;
        QTest::newRow("25 h") << qint64(25 * 3600) << u"25h"_s;
        QTest::newRow("future") << qint64(-120) << u"now"_s;
    }
    void age()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        // A fixed UTC instant keeps the results independent of the machine's clock and zone.
        const QDateTime now(QDate(2025, 6, 18), QTime(20, 0), QTimeZone::utc());
        QCOMPARE(FloatingWidgetView::age(now.addSecs(-seconds), now), expected);
    }

    void refreshHelpAndReloadKey()
    {
        WidgetModel model({.id = QUuid::createUuid(), .item = u"featured:abc"_s});
        QCOMPARE(FloatingWidgetView::refreshHelp(model), u"Refreshes every 5 minutes. Click to refresh now."_s);
        ComparisonList list = listOf({u"AAPL"_s, u"MSFT"_s});
        // The key joins the model's item, "1D", the benchmark and the comma-joined tickers with
        // "|"; the 1D does not follow the list's one-year timeframe.
        QCOMPARE(FloatingWidgetView::reloadKey(model, list), u"featured:abc|1D|SPY|AAPL,MSFT"_s);
        // Without a list, the benchmark and ticker parts are empty, but their separators stay, so
        // the key still has four parts.
        QCOMPARE(FloatingWidgetView::reloadKey(model, std::nullopt), u"featured:abc|1D||"_s);
    }

    void selection()
    {
        const ComparisonList list = listOf({u"A"_s, u"B"_s, u"C"_s, u"SPY"_s});
        Comparison comparison;
        comparison.series = {line(u"A"_s, {0, 0.1}), line(u"B"_s, {0, 0.2}), line(u"C"_s, {0, -0.1}),
                             line(u"SPY"_s, {0, 0.05})};
        // Rank order is B, A, SPY, C; the expected selections come back in series order (A before
        // B), not in rank order.
        comparison.rows = {row(u"B"_s, 0.2), row(u"A"_s, 0.1), row(u"SPY"_s, 0.05), row(u"C"_s, -0.1)};
        const QPalette palette = QApplication::palette();
        const auto tickers = [](const WidgetSelection &s) {
            QStringList out;
            for (const ChartSeries &series : s.series)
                out.append(series.ticker);
            return out;
        };
        // The benchmark is a list ticker: drawn only when among the top N.
        QCOMPARE(tickers(FloatingWidgetView::select(comparison, list, {}, 2, palette)), (QStringList{u"A"_s, u"B"_s}));
        QCOMPARE(tickers(FloatingWidgetView::select(comparison, list, {}, 3, palette)),
                 (QStringList{u"A"_s, u"B"_s, u"SPY"_s}));
        // Pins override top N; a pin without a series draws nothing.
        QCOMPARE(tickers(FloatingWidgetView::select(comparison, list, {u"C"_s, u"ZZZ"_s}, 25, palette)),
                 QStringList{u"C"_s});
        // Colours by list position, not by rank.
        const WidgetSelection all = FloatingWidgetView::select(comparison, list, {}, 25, palette);
        // B is position 1 and SPY position 3 of the list, although SPY ranks third and B first.
        QCOMPARE(all.colors.value(u"B"_s), Palette::seriesColor(1));
        QCOMPARE(all.colors.value(u"SPY"_s), Palette::seriesColor(3));

        // A benchmark apart from the list is always drawn, in the primary colour at 0.55.
        const ComparisonList apart = listOf({u"A"_s, u"B"_s, u"C"_s});
        // The last series is SPY, and index 2 of rows is SPY's row, so SPY becomes a benchmark
        // that no longer ranks.
        comparison.series.last().isBenchmark = true;
        comparison.rows.removeAt(2);
        // Top N of 0 leaves nothing to rank, yet the benchmark is still drawn.
        const WidgetSelection none = FloatingWidgetView::select(comparison, apart, {}, 0, palette);
        QCOMPARE(tickers(none), QStringList{u"SPY"_s});
        QCOMPARE(none.colors.value(u"SPY"_s).alphaF(), 0.55f);
        // A pin that matches no series still overrides top N, so only the benchmark remains
        // although top N is 10.
        QCOMPARE(tickers(FloatingWidgetView::select(comparison, apart, {u"ZZZ"_s}, 10, palette)), QStringList{u"SPY"_s});

        // Position 30 takes the colour of position 2.
        QStringList many;
        // Thirty-one tickers are needed so that T30 sits at list position 30.
        for (int i = 0; i < 31; ++i)
            many.append(u"T%1"_s.arg(i));
        Comparison wide;
        wide.series = {line(u"T30"_s, {0, 1})};
        wide.rows = {row(u"T30"_s, 1)};
        QCOMPARE(FloatingWidgetView::select(wide, listOf(many), {}, 10, palette).colors.value(u"T30"_s),
                 Palette::seriesColor(2));
    }

    void footer()
    {
        Comparison comparison;
        // A beats by 0.05, B by exactly 0 does not, C has no values, and D's comparison is NaN, so
        // only A counts towards beat, while all four count as rows.
        comparison.rows = {row(u"A"_s, 0.1234, 0.05), row(u"B"_s, -0.056, 0), row(u"C"_s, std::nullopt, std::nullopt),
                           row(u"D"_s, 0.01, nan)};
        comparison.benchmarkReturn = 0.07;
        const FooterCounts counts = FloatingWidgetView::footerCounts(comparison);
        QCOMPARE(counts.beat, 1);
        QCOMPARE(counts.rows, 4);
        QCOMPARE(counts.leader->ticker, u"A"_s);

        WidgetFooter footer;
        footer.setContent(comparison, u"SPY"_s);
        // 0.1234 shows as +12.3% and the benchmark's 0.07 as +7.0%, each with one decimal and a
        // sign; the narrow form keeps only the leader and benchmark parts.
        QCOMPARE(footer.texts(WidgetFooter::Form::wide),
                 (QStringList{u"Leader"_s, u"A"_s, u"+12.3%"_s, u"·"_s, u"SPY"_s, u"+7.0%"_s, u"·"_s, u"1/4 beat SPY"_s}));
        QCOMPARE(footer.texts(WidgetFooter::Form::narrow),
                 (QStringList{u"A"_s, u"+12.3%"_s, u"·"_s, u"SPY"_s, u"+7.0%"_s}));
        // Forms by width: the widest that fits, the narrow one however narrow.
        footer.resize(footer.sizeHint().width() + 10, 16);
        QCOMPARE(footer.form(), WidgetFooter::Form::wide);
        footer.resize(footer.sizeHint().width() - 30, 16);
        QCOMPARE(footer.form(), WidgetFooter::Form::medium);
        footer.resize(40, 16);
        QCOMPARE(footer.form(), WidgetFooter::Form::narrow);

        Comparison empty;
        WidgetFooter none;
        none.setContent(empty, u"SPY"_s);
        // With no rows there is no leader, so its parts drop out, the missing benchmark return
        // shows as an em dash, and the count reads 0/0.
        QCOMPARE(none.texts(WidgetFooter::Form::wide),
                 (QStringList{u"·"_s, u"SPY"_s, u"—"_s, u"·"_s, u"0/0 beat SPY"_s}));
    }

    void chartGeometry()
    {
        // An empty or flat set of series gets a fixed band of ±0.002 instead of a zero-height
        // range.
        QCOMPARE(WidgetChart::yRange({}), (ValueDomain{-0.002, 0.002}));
        QCOMPARE(WidgetChart::yRange({line(u"A"_s, {0, 0, 0})}), (ValueDomain{-0.002, 0.002}));
        const ValueDomain positive = WidgetChart::yRange({line(u"A"_s, {0.1, 0.5, nan})});
        // -0.04 and 0.54 are 0 and 0.5 each moved out by 0.04, which is 8% of their 0.5 span, so
        // the range reaches down to zero although no value is below 0.1; the NaN is ignored.
        QCOMPARE(positive.lower, -0.04);
        QCOMPARE(positive.upper, 0.54);

        const QPen pen = WidgetChart::dashedPen(Qt::black, 1.2, 4, 3);
        // A QPen dash pattern is in units of pen width, so 4 and 3 pixels become 4/1.2 and 3/1.2.
        QCOMPARE(pen.dashPattern(), (QList<qreal>{4 / 1.2, 3 / 1.2}));

        // A 200-high chart: a plot 180 high holds 15 labels, 12 apart, at least 6 from its edges.
        const QRectF plot = WidgetChart::plotRect(QSizeF(400, 200));
        // The plot is 4 below the top and 180 high, and it leaves 78 of the 400 on its right for
        // the end labels.
        QCOMPARE(plot, QRectF(0, 4, 322, 180));
        QList<ChartSeries> series;
        for (int i = 0; i < 20; ++i)
            series.append(line(u"S%1"_s.arg(i), {0, i % 2 ? 0.5 : -0.5}));
        const auto axis = std::make_shared<TimeAxis>(series, u"1D"_s);
        const ChartMapper mapper{.plot = plot, .axis = axis, .y = WidgetChart::yRange(series)};
        const auto labels = WidgetChart::endLabels(series, mapper);
        // Label centres can run from 6 to 174, which is 168, or 14 gaps of 12, so 15 labels fit;
        // of the 20 series, the ten at 0.5 and five at -0.5 keep labels.
        QCOMPARE(labels.size(), 15);
        QVERIFY(labels.first().y >= plot.top() + 6);
        QVERIFY(labels.last().y <= plot.bottom() - 6);
        for (qsizetype i = 1; i < labels.size(); ++i)
            QVERIFY(labels[i].y - labels[i - 1].y >= 12 - 1e-9);
        // The highest lines keep their labels; equal heights keep the series order.
        QCOMPARE(labels[0].series, 1);
        QCOMPARE(labels[1].series, 3);

        // A line whose last value is not a number is labelled at its last number.
        const auto gap = WidgetChart::endLabels({line(u"A"_s, {0, 0.2, nan})}, mapper);
        QCOMPARE(gap.size(), 1);
        QCOMPARE(gap.first().value, 0.2);
        // A series with no number at all gets no label.
        QVERIFY(WidgetChart::endLabels({line(u"A"_s, {nan})}, mapper).isEmpty());
    }

    void hover_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("hovered");
        QTest::newRow("0.5") << u"0.5"_s << true;
        QTest::newRow("120") << u"120"_s << true;
        // The seed must parse as a whole number string: a leading blank, letters or "nan" give no
        // seed.
        QTest::newRow("leading blank") << u" 0.5"_s << false;
        QTest::newRow("abc") << u"abc"_s << false;
        QTest::newRow("nan") << u"nan"_s << false;
    }
    void hover()
    {
        QFETCH(QString, seed);
        QFETCH(bool, hovered);
        QProcessEnvironment environment;
        environment.insert(u"KESTRELVIEW_WIDGET_HOVER"_s, seed);
        QCOMPARE(WidgetChart::hoverSeed(environment).has_value(), hovered);
        // With the variable absent there is no seed whatever the row.
        QVERIFY(!WidgetChart::hoverSeed(QProcessEnvironment()));

        const QRectF plot(0, 4, 300, 180);
        // 300.5 lies past the 300-wide plot, in the gutter, so no x is tracked.
        QVERIFY(!WidgetChart::trackedX(300.5, plot)); // the gutter
        // x is kept at least 2 inside the plot's left edge, while 120 passes unchanged.
        QCOMPARE(WidgetChart::trackedX(0, plot), 2.0);
        QCOMPARE(WidgetChart::trackedX(120, plot), 120.0);
        const TimeAxis axis(std::vector<qint64>{start, start + day, start + 2 * day}, u"1D");
        QCOMPARE(WidgetChart::hoverDate(0.5, plot, axis), start + day);
        QCOMPARE(WidgetChart::hoverDate(299.0, plot, axis), start + 2 * day);
        // An empty axis has no date to return.
        QVERIFY(!WidgetChart::hoverDate(0.5, plot, TimeAxis()));
    }

    // A pointer move repaints only the crosshair's old and new columns over
    // the cached picture: what is on screen then is what a whole paint draws,
    // with no rule or dot left behind.
    void hoverRepaintsTheCrosshair()
    {
        QList<ChartSeries> series;
        QHash<QString, QColor> colours;
        for (int i = 0; i < 12; ++i) {
            QList<double> values;
            for (int d = 0; d < 60; ++d)
                values.append(0.01 * i * std::sin(d * 0.3 + i));
            // Only the last of the 12 series is a benchmark; series 0 is flat at zero because its
            // amplitude is 0.01 * 0.
            series.append(line(u"T%1"_s.arg(i), values, start, i == 11));
            colours.insert(series.last().ticker, Palette::seriesColor(i));
        }
        WidgetChart chart(nullptr, std::nullopt);
        chart.resize(380, 200);
        chart.setData(series, colours, u"1D"_s, false);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const auto onScreen = [&chart] {
            // grabWindow reads the window's actual pixels from the screen, while grab() renders a
            // whole paint; both are converted to RGB32 so that the image comparison ignores
            // format.
            return chart.screen()->grabWindow(chart.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto painted = [&chart] { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        // 61 is the column next to 60, so the old and new crosshair columns touch, and the later
        // moves go back left over earlier columns.
        for (int x : {60, 61, 200, 120, 40}) {
            QTest::mouseMove(&chart, QPoint(x, 80));
            QCOMPARE(chart.hoverX(), double(x));
            // The screen updates asynchronously, so the comparison is retried until the pixels
            // match or 10 seconds pass.
            QTRY_COMPARE_WITH_TIMEOUT(onScreen(), painted(), 10000);
        }
        // Leaving takes the crosshair away.
        const QImage hovered = onScreen();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&chart, &leave);
        QVERIFY(!chart.hoverX());
        QTRY_COMPARE_WITH_TIMEOUT(onScreen(), painted(), 10000);
        // The final on-screen image must differ from the hovered one, which shows that the
        // crosshair was actually removed rather than the paint simply matching.
        QVERIFY(onScreen() != hovered);
    }

    void readoutContent()
    {
        const QList<ChartSeries> series{line(u"A"_s, {0, 0.1, 0.2}), line(u"B"_s, {0, 0.3, nan}),
                                        line(u"C"_s, {0, 0.1, 0.2}), line(u"LATE"_s, {0.4}, start + 2 * day),
                                        line(u"SPY"_s, {0, -0.1, 0.05}, start, true)};
        const QHash<QString, QColor> colors{{u"A"_s, Qt::red}};
        // At start + day the values are A 0.1, B 0.3, C 0.1 and SPY -0.1, so the rows sort
        // descending, with A before C by series order.
        const auto content = WidgetChart::readoutContent(series, colors, false, start + day, Qt::gray);
        QStringList order;
        for (const auto &r : content.rows)
            order.append(r.ticker);
        QCOMPARE(order, (QStringList{u"B"_s, u"A"_s, u"C"_s, u"SPY"_s})); // no row for a later start
        QCOMPARE(content.rows[1].color, QColor(Qt::red));
        // B has no entry in colors, so it takes the fallback colour passed in.
        QCOMPARE(content.rows[0].color, QColor(Qt::gray));
        QVERIFY(content.rows[3].isBenchmark);
        // The title is the hovered day in the default locale's format.
        QCOMPARE(content.title, QLocale().toString(QDate(2025, 1, 3), u"MMM d, yyyy"_s));

        // Values that are not numbers go last; ties keep the series order.
        const auto later = WidgetChart::readoutContent(series, colors, false, start + 2 * day, Qt::gray);
        order.clear();
        for (const auto &r : later.rows)
            order.append(r.ticker);
        // At start + 2 * day LATE leads with 0.4, A and C tie at 0.2, SPY has 0.05, and B's NaN
        // sorts last.
        QCOMPARE(order, (QStringList{u"LATE"_s, u"A"_s, u"C"_s, u"SPY"_s, u"B"_s}));

        // Intraday: the weekday and time in market time, " ET".
        const qint64 bar = QDateTime(QDate(2025, 6, 18), QTime(14, 30), QTimeZone::utc()).toMSecsSinceEpoch();
        const auto intraday = WidgetChart::readoutContent({line(u"A"_s, {0.01}, bar)}, {}, true, bar, Qt::gray);
        QVERIFY(intraday.title.startsWith(QLocale().toString(QDate(2025, 6, 18), u"ddd"_s)));
        QVERIFY(intraday.title.contains(u"10:30"_s));
        QVERIFY(intraday.title.endsWith(u" ET"_s));
    }

    void readoutPlacement_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect visible(0, 25, 1440, 850);
        Q_UNUSED(visible);
        // Card = frame inset by 14.
        QTest::newRow("right of the card") << QRect(100, 100, 380, 260) << QRect(100 + 366 + 6, 114, 168, 200);
        QTest::newRow("card 100 from the right edge: left")
            << QRect(1440 - 100 - 366, 100, 380, 260) << QRect(1440 - 100 - 366 + 14 - 6 - 168, 114, 168, 200);
        // The card top of -6 is above the visible top, so the readout's top is raised to 25.
        QTest::newRow("top above the visible top") << QRect(100, -20, 380, 260) << QRect(472, 25, 168, 200);
        // Card top 814 plus 200 would pass the visible bottom at 875, so the readout is moved up
        // to 675.
        QTest::newRow("near the bottom: moved up") << QRect(100, 800, 380, 260) << QRect(472, 875 - 200, 168, 200);
    }
    void readoutPlacement()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        QCOMPARE(WidgetReadout::placement(QSize(168, 200), frame, QRect(0, 25, 1440, 850)), expected);
        // Taller than the visible area: its top on the visible top.
        QCOMPARE(WidgetReadout::placement(QSize(168, 900), frame, QRect(0, 25, 1440, 850)).y(), 25);
    }
};

} // namespace kv

// QTEST_MAIN builds a QApplication, which the palette and the shown widgets need.
QTEST_MAIN(kv::WidgetRulesTest)
#include "tst_widgetrules.moc"
