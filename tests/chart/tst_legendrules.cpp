// The legend's pure rules: entries, chip layout, hit test, collapse, menu
// and the canvas's drawing choices.
#include "ui/chart/LegendCanvas.h"
#include "ui/chart/LegendChipOverlay.h"
#include "ui/chart/LegendEntries.h"
#include "ui/chart/LegendHeader.h"
#include "ui/chart/LegendLayout.h"

#include "model/ChartFocus.h"
#include "model/Palette.h"
#include "support/TestSupport.h"

#include <QFontMetricsF>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kv;
using namespace Qt::StringLiterals;

// Both declarations let QTest::addColumn and QFETCH carry std::optional<int> and LegendEntry as
// data-table columns; std::optional<double> and the other column types used below get no
// declaration here.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(kv::LegendEntry)

namespace {

// "AAPL=0.1", "NVDA=" (a row without a return), "X=nan".
Comparison comparison(const QStringList &rows, std::optional<double> benchmarkReturn)
{
    Comparison c;
    for (const QString &row : rows) {
        // The ticker is the text before the first '=', and the value is everything after it, so
        // "NVDA=" yields an empty value and leaves the return unset.
        const QString ticker = row.section(u'=', 0, 0);
        const QString value = row.section(u'=', 1);
        std::optional<double> ret;
        if (value == u"nan")
            ret = std::nan("");
        else if (value == u"inf")
            ret = std::numeric_limits<double>::infinity();
        else if (!value.isEmpty())
            ret = value.toDouble();
        // Rows are appended in input order, so a ticker given twice reaches legend::entries twice,
        // in that order, for the "first of two rows wins" case.
        c.rows.append(RankRow{.ticker = ticker, .name = {}, .netReturn = ret});
    }
    // Left as nullopt, this is the "benchmark return absent" case.
    c.benchmarkReturn = benchmarkReturn;
    return c;
}

// "AAPL(1)", "[SPY]", "NVDA".
QStringList describe(const QList<LegendEntry> &entries)
{
    QStringList out;
    for (const LegendEntry &e : entries) {
        // The brackets go on before any rank, so a ticker that is listed and ranked but is not the
        // benchmark chip reads "SPY(1)", not "[SPY]".
        QString text = e.isBenchmark ? u"["_s + e.ticker + u"]"_s : e.ticker;
        if (e.rank)
            text += u"(%1)"_s.arg(*e.rank);
        out.append(text);
    }
    return out;
}

// Each call makes a fresh uuid, names the list "L", uses a one-year timeframe, and defaults the
// benchmark to SPY, which the entries rows rely on.
ComparisonList list(const QStringList &tickers, const QString &benchmark = u"SPY"_s)
{
    return ComparisonList::make(QUuid::createUuid(), u"L"_s, tickers, benchmark, Timeframe::oneYear);
}

// Ticker texts 7.3 a character, value texts 6.1: fractions that the layout
// must round up.
qreal measure(const QString &text, ChipLayout::Text kind)
{
    // "AAPL" measures 4 × 7.3 = 29.2 and "+10.0%" measures 6 × 6.1 = 36.6, so the layout has to
    // round them up to 30 and 37.
    return text.size() * (kind == ChipLayout::Text::ticker ? 7.3 : 6.1);
}

// Tickers are zero-padded to three digits ("T000", "T007"), so each is four characters: 4 × 7.3 =
// 29.2, rounded to 30, plus 38 gives the 68-wide chip the wrapping rows assume.
QList<LegendEntry> plain(int count)
{
    QList<LegendEntry> out;
    for (int i = 0; i < count; ++i)
        out.append(LegendEntry{.ticker = u"T%1"_s.arg(i, 3, 10, QChar(u'0'))});
    return out;
}

// "x,y,w" per item.
QStringList frames(const ChipLayout &layout)
{
    QStringList out;
    // Height is left out because chipWidths pins every chip at 27 high.
    for (const ChipItem &item : layout.items)
        out.append(u"%1,%2,%3"_s.arg(item.frame.x()).arg(item.frame.y()).arg(item.frame.width()));
    return out;
}

} // namespace

class TestLegendRules : public QObject {
    Q_OBJECT

private slots:
    void longLegendKeepsItsLastPictureUntilTheNextIsWhole()
    {
        // Forty chips: drawn anew in slices, with the whole last picture up meanwhile.
        QList<LegendEntry> entries;
        QList<QColor> colors;
        // Each chip gets rank i + 1 and value 0.01 × i, so every chip carries a value text and
        // uses the real font measure.
        for (int i = 0; i < 40; ++i) {
            entries.append({u"T%1"_s.arg(i), i + 1, 0.01 * i, false});
            colors.append(Palette::seriesColor(i));
        }
        const ChipLayout layout(entries, 900, false);
        ChartFocus focus;
        LegendCanvas canvas(focus);
        // The height is the last chip's bottom rounded up, plus 2, so that the last chip sits
        // wholly inside the canvas.
        canvas.resize(900, int(std::ceil(layout.items.last().frame.bottom())) + 2);
        canvas.setChips(entries, layout.items, colors);
        const QImage first = canvas.grab().toImage();
        // Only the first setChips is checked this way: the last chip's centre is already painted
        // after a single grab.
        QVERIFY(first.pixelColor(layout.items.last().frame.center().toPoint()).alpha() > 0); // all drawn at once

        QList<QColor> others = colors;
        std::reverse(others.begin(), others.end());
        // Reversed colours force a new picture, yet the grab right after must still equal the old
        // one, so the slices draw off screen.
        canvas.setChips(entries, layout.items, others);
        QCOMPARE(canvas.grab().toImage(), first); // nothing half drawn
        const int renders = canvas.renders();
        // Changed again mid-way: that drawing is dropped, the latest one finishes.
        QCoreApplication::processEvents();
        canvas.setChips(entries, layout.items, colors);
        canvas.grab();
        canvas.setChips(entries, layout.items, others);
        // Slices follow one another on timers: under the sanitizers, beside the
        // rest of the suite, they have needed 7 s.
        QTRY_VERIFY_WITH_TIMEOUT(canvas.grab().toImage() != first, test::backgroundLimitMs);
        QVERIFY(canvas.renders() > renders);

        LegendCanvas fresh(focus);
        fresh.resize(canvas.size());
        fresh.setChips(entries, layout.items, others);
        // A canvas handed the same chips in one go must match pixel for pixel, so drawing in
        // slices leaves no trace.
        QCOMPARE(canvas.grab().toImage(), fresh.grab().toImage());

        // Merely resized, it is drawn at once at its new size.
        canvas.resize(canvas.width() + 40, canvas.height());
        const QImage wider = canvas.grab().toImage();
        // The grab right after the resize must already have the new size; no slice timer is waited
        // on here.
        QCOMPARE(wider.size(), canvas.size());
        fresh.resize(canvas.size());
        QCOMPARE(wider, fresh.grab().toImage());
    }

    void resizedLegendKeepsItsPictureWhileTheChipsStay_data()
    {
        QTest::addColumn<bool>("pinned");
        QTest::newRow("plain") << false;
        QTest::newRow("a chip pinned") << true;
    }

    void resizedLegendKeepsItsPictureWhileTheChipsStay()
    {
        QFETCH(bool, pinned);
        QList<LegendEntry> entries;
        QList<QColor> colors;
        for (int i = 0; i < 10; ++i) {
            entries.append({u"T%1"_s.arg(i), i + 1, 0.01 * i, false});
            colors.append(Palette::seriesColor(i));
        }
        const ChipLayout layout(entries, 600, false);
        // Rows wrap, so the rightmost edge comes from whichever chip reaches furthest, not from
        // the last item.
        const qreal right = std::max_element(layout.items.cbegin(), layout.items.cend(), [](const auto &a, const auto &b) {
                                return a.frame.right() < b.frame.right();
                            })->frame.right();
        ChartFocus focus;
        if (pinned)
            focus.setPinned({entries.first().ticker});
        // Both canvases share one focus, so in the pinned row the pin applies equally to the
        // canvas under test and to its reference.
        LegendCanvas canvas(focus), fresh(focus);
        const int height = int(std::ceil(layout.items.last().frame.bottom()));
        // Four pixels beyond the rightmost chip, so no chip is cut at the starting width.
        canvas.resize(int(std::ceil(right)) + 4, height);
        canvas.setChips(entries, layout.items, colors);
        fresh.setChips(entries, layout.items, colors);
        // Grabbing once first lets the initial drawing count before renders is recorded.
        canvas.grab();
        const int renders = canvas.renders();
        // Dragged wider a step at a time, the chips where they were: the
        // picture is kept, and is what a new drawing at that size would be.
        const int from = canvas.width();
        // Five widths, from +12 to +60 in steps of 12, each compared with a fresh canvas of the
        // same size.
        for (int width = from + 12; width <= from + 60; width += 12) {
            canvas.resize(width, height);
            fresh.resize(canvas.size());
            QCOMPARE(canvas.grab().toImage(), fresh.grab().toImage());
        }
        // Narrower than the chips' right end, they are cut as a new drawing cuts them.
        canvas.resize(int(right) - 30, height);
        fresh.resize(canvas.size());
        QCOMPARE(canvas.grab().toImage(), fresh.grab().toImage());
        // None of the resizes above, wider or cut, may start a new drawing.
        QCOMPARE(canvas.renders(), renders);
        // Chips flowed anew for a taller area: drawn anew.
        const ChipLayout reflowed(entries, 300, false);
        const QSize taller(300, int(std::ceil(reflowed.items.last().frame.bottom())));
        canvas.resize(taller);
        canvas.setChips(entries, reflowed.items, colors);
        fresh.resize(taller);
        fresh.setChips(entries, reflowed.items, colors);
        QCOMPARE(canvas.grab().toImage(), fresh.grab().toImage());
        QVERIFY(canvas.renders() > renders);
    }

    void entries_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<std::optional<double>>("benchmarkReturn");
        QTest::addColumn<QStringList>("expected");
        const QStringList three{u"AAPL"_s, u"MSFT"_s, u"NVDA"_s};
        // AAPL 0.10 > SPY 0.07 > MSFT 0.05, and NVDA has no return. The benchmark takes a place
        // but no rank number, so MSFT is 2 and NVDA stays unranked at the end.
        QTest::newRow("benchmark where its return falls")
            << three << true << QStringList{u"AAPL=0.10"_s, u"MSFT=0.05"_s, u"NVDA="_s} << std::optional(0.07)
            << QStringList{u"AAPL(1)"_s, u"[SPY]"_s, u"MSFT(2)"_s, u"NVDA"_s};
        // On a tie at 0.07, the listed ticker goes before the benchmark chip.
        QTest::newRow("tied benchmark after the ticker")
            << QStringList{u"A"_s, u"B"_s} << true << QStringList{u"A=0.07"_s, u"B=0.05"_s} << std::optional(0.07)
            << QStringList{u"A(1)"_s, u"[SPY]"_s, u"B(2)"_s};
        QTest::newRow("benchmark below all, above the missing")
            << QStringList{u"A"_s, u"B"_s} << true << QStringList{u"A=0.1"_s, u"B="_s} << std::optional(-0.5)
            << QStringList{u"A(1)"_s, u"[SPY]"_s, u"B"_s};
        QTest::newRow("benchmark return absent: last")
            << QStringList{u"A"_s, u"B"_s} << true << QStringList{u"A=0.1"_s, u"B="_s} << std::optional<double>()
            << QStringList{u"A(1)"_s, u"B"_s, u"[SPY]"_s};
        // Without a comparison there are no ranks. A listed SPY shows as a plain chip, and the
        // benchmark chip is still added last.
        QTest::newRow("no comparison: list order, benchmark last although listed")
            << QStringList{u"B"_s, u"SPY"_s, u"A"_s} << false << QStringList{} << std::optional<double>()
            << QStringList{u"B"_s, u"SPY"_s, u"A"_s, u"[SPY]"_s};
        // When the benchmark is in the list and has a row, it is ranked there and no separate
        // bracketed chip appears.
        QTest::newRow("benchmark in the list is ranked, no chip")
            << QStringList{u"A"_s, u"SPY"_s} << true << QStringList{u"A=0.1"_s, u"SPY=0.2"_s} << std::optional(0.2)
            << QStringList{u"SPY(1)"_s, u"A(2)"_s};
        // C and A both have 0.1 and keep their list order, C before A. D has no row, so it comes
        // last, and the benchmark at 0.5 comes first.
        QTest::newRow("equal returns keep list order")
            << QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s} << true
            << QStringList{u"C=0.1"_s, u"A=0.1"_s, u"B=0.2"_s} << std::optional(0.5)
            << QStringList{u"[SPY]"_s, u"B(1)"_s, u"C(2)"_s, u"A(3)"_s, u"D"_s};
        // NaN and infinity rank like missing returns, after D at -0.2, and a NaN benchmark return
        // puts the benchmark chip last.
        QTest::newRow("NaN and infinite returns count as missing")
            << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s} << true
            << QStringList{u"A=nan"_s, u"B=0.1"_s, u"C=inf"_s, u"D=-0.2"_s} << std::optional(std::nan(""))
            << QStringList{u"B(1)"_s, u"D(2)"_s, u"A"_s, u"C"_s, u"[SPY]"_s};
        // A's first row, 0.1, counts, so B at 0.2 ranks above it; the later 0.3 is ignored.
        QTest::newRow("first of two rows wins")
            << QStringList{u"A"_s, u"B"_s} << true << QStringList{u"A=0.1"_s, u"B=0.2"_s, u"A=0.3"_s}
            << std::optional<double>() << QStringList{u"B(1)"_s, u"A(2)"_s, u"[SPY]"_s};
    }
    void entries()
    {
        QFETCH(QStringList, tickers);
        QFETCH(bool, loaded);
        QFETCH(QStringList, rows);
        QFETCH(std::optional<double>, benchmarkReturn);
        QFETCH(QStringList, expected);
        // An unloaded row passes nullopt in place of a Comparison whose rows are empty.
        const auto c = loaded ? std::optional(comparison(rows, benchmarkReturn)) : std::nullopt;
        const QList<LegendEntry> entries = legend::entries(list(tickers), c);
        QCOMPARE(describe(entries), expected);
        for (const LegendEntry &e : entries) {
            // Values travel with ranks; the benchmark chip carries the benchmark's return.
            QCOMPARE(e.value.has_value(), e.rank.has_value() || (e.isBenchmark && loaded && benchmarkReturn));
            // The "benchmark:" prefix keeps the benchmark chip's id apart from a listed ticker of
            // the same name, as in the "no comparison" row.
            QCOMPARE(e.id(), e.isBenchmark ? u"benchmark:"_s + e.ticker : e.ticker);
        }
    }

    void countAndColours()
    {
        // A and B plus the benchmark give 3. A listed SPY is not counted twice, giving 2, and an
        // empty list still counts the benchmark, giving 1.
        QCOMPARE(legend::tickerCount(list({u"A"_s, u"B"_s})), 3);
        QCOMPARE(legend::tickerCount(list({u"A"_s, u"SPY"_s})), 2);
        QCOMPARE(legend::tickerCount(list({})), 1);
        const QList<LegendEntry> entries{{.ticker = u"B"_s}, {.ticker = u"SPY"_s, .isBenchmark = true},
                                         {.ticker = u"A"_s}};
        // Each position is the ticker's first index in the given order: B is at 1, and A is at 0
        // even though A is repeated at 2. The benchmark chip gets no position.
        const QList<std::optional<qsizetype>> expected{1, std::nullopt, 0};
        QCOMPARE(legend::colorPositions(entries, {u"A"_s, u"B"_s, u"A"_s}), expected);
        const QList<QColor> colours = legend::chipColors(entries, {u"A"_s, u"B"_s});
        // B's position 1 picks series colour 1.
        QCOMPARE(colours[0], Palette::seriesColor(1));
        QVERIFY(!colours[1].isValid()); // the secondary colour, at paint time
    }

    void chipWidths_data()
    {
        QTest::addColumn<LegendEntry>("entry");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("tickerWidth");
        // "AAPL" is 29.2 → 30; "+10.0%" is 36.6 → 37.
        QTest::newRow("plain") << LegendEntry{.ticker = u"AAPL"_s} << true << 68.0 << 30.0;
        // 30 for the ticker, 37 for "+10.0%", a 6 gap and a 38 end.
        QTest::newRow("with value") << LegendEntry{.ticker = u"AAPL"_s, .rank = 1, .value = 0.1} << false
                                    << 30.0 + 37 + 6 + 38 << 30.0;
        // The same 30-wide ticker makes an 84-wide benchmark chip when editable and a 64-wide one
        // when curated, against 68 for a plain chip either way.
        QTest::newRow("benchmark, own list") << LegendEntry{.ticker = u"AAPL"_s, .isBenchmark = true} << true << 84.0
                                             << 30.0;
        QTest::newRow("benchmark, curated") << LegendEntry{.ticker = u"AAPL"_s, .isBenchmark = true} << false
                                            << 64.0 << 30.0;
        // "SPY" is 3 × 7.3 = 21.9, rounded to 22, and "-10.0%" rounds to 37; a benchmark chip with
        // a value ends in 34 rather than 38.
        QTest::newRow("benchmark with value, curated")
            << LegendEntry{.ticker = u"SPY"_s, .value = -0.1, .isBenchmark = true} << false
            << 22.0 + 37 + 6 + 34 << 22.0;
    }
    void chipWidths()
    {
        QFETCH(LegendEntry, entry);
        QFETCH(bool, editable);
        QFETCH(qreal, width);
        QFETCH(qreal, tickerWidth);
        // At width 500 every chip in this table fits in one row.
        const ChipLayout layout({entry}, 500, editable, measure);
        QCOMPARE(layout.rows, 1);
        QCOMPARE(layout.items[0].frame, QRectF(0, 0, width, 27));
        QCOMPARE(layout.items[0].tickerWidth, tickerWidth);
    }

    void wrapping_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("frames");
        // Every chip "Tnnn" is 30 + 38 = 68 wide.
        QTest::newRow("empty") << 0 << 500.0 << 0 << QStringList{};
        // 68 + 6 + 68 = 142, so two chips fit exactly; the third starts a new row at y 33, which
        // is 27 high plus a 6 gap.
        QTest::newRow("exact fit stays") << 3 << 142.0 << 2 << QStringList{u"0,0,68"_s, u"74,0,68"_s, u"0,33,68"_s};
        QTest::newRow("a hair short wraps") << 2 << 141.9 << 2 << QStringList{u"0,0,68"_s, u"0,33,68"_s};
        // A chip never drops out: at width 0, or when narrower than a chip, each chip still gets a
        // row of its own.
        QTest::newRow("width 0: a row each") << 3 << 0.0 << 3 << QStringList{u"0,0,68"_s, u"0,33,68"_s, u"0,66,68"_s};
        QTest::newRow("narrower than a chip") << 2 << 50.0 << 2 << QStringList{u"0,0,68"_s, u"0,33,68"_s};
    }
    void wrapping()
    {
        QFETCH(int, count);
        QFETCH(qreal, width);
        QFETCH(int, rows);
        QFETCH(QStringList, frames);
        const ChipLayout layout(plain(count), width, false, measure);
        QCOMPARE(layout.rows, rows);
        QCOMPARE(::frames(layout), frames);
        for (qsizetype i = 0; i < layout.items.size(); ++i) {
            QCOMPARE(layout.items[i].entry, int(i));
            // Items keep entry order, and the row number follows from y over the 33 pitch.
            QCOMPARE(layout.items[i].row, int(layout.items[i].frame.y() / 33));
        }
    }

    void fontMeasureMatchesTheFonts()
    {
        const LegendEntry entry{.ticker = u"BRK.B"_s, .rank = 3, .value = 0.1234};
        const ChipLayout layout({entry}, 800, false);
        const qreal ticker = std::ceil(QFontMetricsF(chipfont::ticker()).horizontalAdvance(u"BRK.B"_s));
        // 0.1234 is shown with one decimal and a sign, as "+12.3%".
        const qreal value = std::ceil(QFontMetricsF(chipfont::value()).horizontalAdvance(u"+12.3%"_s));
        QCOMPARE(layout.items[0].tickerWidth, ticker);
        QCOMPARE(layout.items[0].frame.width(), ticker + 6 + value + 38);
        // Widths come from the faces as they are, however they are worked out.
        const ChipLayout::Measure measure = ChipLayout::fontMeasure();
        // The default measure must equal QFontMetricsF exactly, with no rounding, for wide,
        // narrow, punctuated and accented text alike.
        for (const QString &text : {u"^GSPC"_s, u"WWWWWW"_s, u"IIIIII"_s, u"BF-B"_s, u"X"_s, u"ÅÉÎ"_s})
            QCOMPARE(measure(text, ChipLayout::Text::ticker),
                     QFontMetricsF(chipfont::ticker()).horizontalAdvance(text));
    }

    void hitTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<std::optional<int>>("hovered");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<std::optional<int>>("expected");
        const std::optional<int> none;
        // A (0,0,90,27), B (96,0,90,27), benchmark (192,0,80,27), C (0,33,90,27).
        QTest::newRow("inside A") << QPointF(45, 13) << none << false << std::optional(0);
        QTest::newRow("left edge of B is B") << QPointF(96, 5) << none << false << std::optional(1);
        QTest::newRow("right edge of A is not A") << QPointF(90, 5) << none << false << none;
        QTest::newRow("bottom edge of A is not A") << QPointF(5, 27) << none << false << none;
        QTest::newRow("top edge of C") << QPointF(5, 33) << none << false << std::optional(3);
        QTest::newRow("gap, nothing hovered") << QPointF(93, 5) << none << false << none;
        // In a gap, the hovered chip stays hovered, whichever side it is on.
        QTest::newRow("gap keeps A") << QPointF(93, 5) << std::optional(0) << false << std::optional(0);
        QTest::newRow("gap keeps B") << QPointF(93, 5) << std::optional(1) << false << std::optional(1);
        // With A hovered, a point up to 8 above it still counts; at 8.5 it does not.
        QTest::newRow("grace is 8") << QPointF(45, -8) << std::optional(0) << false << std::optional(0);
        QTest::newRow("beyond grace") << QPointF(45, -8.5) << std::optional(0) << false << none;
        // The benchmark chip is never returned, whether a point lies on it or it was the hovered
        // one.
        QTest::newRow("benchmark, A hovered") << QPointF(200, 5) << std::optional(0) << true << none;
        QTest::newRow("benchmark hovered is no hover") << QPointF(189, 5) << std::optional(2) << false << none;
        // With A hovered in an editable list, (99, 3) past A's right end still gives A, (101, 3)
        // gives B, and a curated list gives B at once.
        QTest::newRow("remove square keeps A over B") << QPointF(99, 3) << std::optional(0) << true << std::optional(0);
        QTest::newRow("curated: B") << QPointF(99, 3) << std::optional(0) << false << std::optional(1);
        QTest::newRow("remove square's right edge is out") << QPointF(101, 3) << std::optional(0) << true
                                                           << std::optional(1);
        QTest::newRow("above the chip to the square's top") << QPointF(88, -11) << std::optional(0) << true
                                                           << std::optional(0);
        // Hover indices outside the four visible items are ignored rather than looked up.
        QTest::newRow("stale hover ignored") << QPointF(93, 5) << std::optional(7) << true << none;
        QTest::newRow("negative hover ignored") << QPointF(93, 5) << std::optional(-1) << true << none;
    }
    void hitTest()
    {
        QFETCH(QPointF, point);
        QFETCH(std::optional<int>, hovered);
        QFETCH(bool, editable);
        QFETCH(std::optional<int>, expected);
        const QList<LegendEntry> entries{{.ticker = u"A"_s}, {.ticker = u"B"_s},
                                         {.ticker = u"SPY"_s, .isBenchmark = true}, {.ticker = u"C"_s}};
        const QList<ChipItem> visible{{0, QRectF(0, 0, 90, 27), 0, 10},
                                      {1, QRectF(96, 0, 90, 27), 0, 10},
                                      {2, QRectF(192, 0, 80, 27), 0, 10},
                                      {3, QRectF(0, 33, 90, 27), 1, 10}};
        QCOMPARE(legend::chipIndex(point, entries, visible, hovered, editable), expected);
    }

    void removeSquare()
    {
        // For a frame ending at 80 + 90 = 170, the 20-wide square spans 157 to 177 and −7 to 13,
        // so it juts 7 past the top-right corner.
        QCOMPARE(removebutton::square(QRectF(80, 0, 90, 27)), QRectF(157, -7, 20, 20));
    }

    void collapse_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<int>("visible");
        // Two chips a row at width 142.
        QTest::newRow("3 rows: no collapse") << 6 << false << false << 6;
        QTest::newRow("4 rows collapse to 3") << 7 << false << true << 6;
        QTest::newRow("expanded shows all") << 10 << true << false << 10;
    }
    void collapse()
    {
        QFETCH(int, count);
        QFETCH(bool, expanded);
        QFETCH(bool, collapsed);
        QFETCH(int, visible);
        const ChipLayout layout(plain(count), 142, false, measure);
        QCOMPARE(legend::collapsed(layout, expanded), collapsed);
        const QList<ChipItem> shown = legend::visibleItems(layout, expanded);
        QCOMPARE(shown.size(), visible);
        // Visible items are always a prefix of the layout's items.
        QCOMPARE(shown, layout.items.first(visible));
    }

    void areaHeights()
    {
        QCOMPARE(legend::areaHeight(0), 0.0);
        // 3 × 27 + 2 × 6 = 93, and 5 × 27 + 4 × 6 = 159.
        QCOMPARE(legend::areaHeight(3), 93.0);
        QCOMPARE(legend::areaHeight(5), 159.0);
    }

    void expandsForHiddenAdds_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("expands");
        // Eight chips at two a row put T006 and T007 in the fourth row, which is hidden when
        // collapsed, so adding T007 expands the legend.
        QTest::newRow("in a hidden row") << QStringList{u"T001"_s, u"T007"_s} << false << true;
        QTest::newRow("in rows 0 to 2") << QStringList{u"T000"_s, u"T005"_s} << false << false;
        QTest::newRow("already expanded") << QStringList{u"T007"_s} << true << false;
        QTest::newRow("nothing added") << QStringList{} << false << false;
    }
    void expandsForHiddenAdds()
    {
        QFETCH(QStringList, added);
        QFETCH(bool, expanded);
        QFETCH(bool, expands);
        const QList<LegendEntry> entries = plain(8);
        const ChipLayout layout(entries, 142, false, measure);
        QCOMPARE(legend::expandsFor(layout, entries, QSet<QString>(added.cbegin(), added.cend()), expanded), expands);
    }

    void chipMenu()
    {
        using K = legend::MenuItem::Kind;
        const QList<legend::MenuItem> own{{K::pin, u"Pin AAPL"_s},
                                          {K::makeBenchmark, u"Make AAPL the Benchmark"_s},
                                          {K::divider, {}},
                                          {K::remove, u"Remove AAPL"_s}};
        // In an editable list, an unpinned ticker gets pin, make-benchmark, a divider and remove;
        // a pinned one in a curated list gets only unpin.
        QCOMPARE(legend::chipMenu(u"AAPL"_s, {u"MSFT"_s}, true), own);
        QCOMPARE(legend::chipMenu(u"AAPL"_s, {u"AAPL"_s}, false),
                 (QList<legend::MenuItem>{{K::pin, u"Unpin AAPL"_s}}));
    }

    void canvasRules()
    {
        const std::optional<QString> none;
        QVERIFY(!legend::fades(u"A"_s, {}, none));
        // Pinning another ticker fades A, pinning A does not, and passing A as the third argument
        // keeps it unfaded too.
        QVERIFY(legend::fades(u"A"_s, {u"B"_s}, none));
        QVERIFY(!legend::fades(u"A"_s, {u"A"_s}, none));
        QVERIFY(!legend::fades(u"A"_s, {u"B"_s}, u"A"_s));
        QCOMPARE(legend::rankTextSize(99), 9.0);
        // Rank text drops from 9 to 7 points once the rank reaches three digits.
        QCOMPARE(legend::rankTextSize(100), 7.0);
        // The pulse moves between 0.35 and 1.0 and starts at their midpoint, 0.675; 100.125
        // matching 0.125 shows that it repeats.
        QCOMPARE(legend::pulseOpacity(0), 0.675);
        QCOMPARE(legend::pulseOpacity(0.125), 1.0);
        QCOMPARE(legend::pulseOpacity(0.375), 0.35);
        QCOMPARE(legend::pulseOpacity(100.125), legend::pulseOpacity(0.125));

        const QList<LegendEntry> entries{{.ticker = u"A"_s}, {.ticker = u"SPY"_s, .isBenchmark = true},
                                         {.ticker = u"B"_s}};
        const QList<ChipItem> items{{0, QRectF(0, 0, 50, 27), 0, 10}, {1, QRectF(56, 0, 50, 27), 0, 10}};
        // Only A gets a ring: the benchmark chip is skipped, and B has no visible item here.
        QCOMPARE(legend::ringFrames(entries, items, {u"A"_s, u"SPY"_s, u"B"_s}), QList<QRectF>{QRectF(0, 0, 50, 27)});
        QVERIFY(legend::ringFrames(entries, items, {u"B"_s}).isEmpty());
    }

    void headerCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << u"1 ticker · ranked by return"_s;
        // The singular "ticker" is used only for 1; zero takes the plural.
        QTest::newRow("none") << 0 << u"0 tickers · ranked by return"_s;
        QTest::newRow("twelve") << 12 << u"12 tickers · ranked by return"_s;
    }
    void headerCount()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(LegendHeader::countText(count), text);
    }
};

QTEST_MAIN(TestLegendRules)
#include "tst_legendrules.moc"
