/*
 * Exercises the grid that ranks tickers against each other over several chosen periods, from its
 * pure model up to the painted widget. The model half checks per-period ranks, average rank, wins
 * against the benchmark, sorting and column geometry on plain row lists. The view half builds
 * MultiPeriodGrid widgets on one lazily created PageHarness, whose store and defaults every view
 * shares, and checks hover, pins, keyboard focus, tints, contrast and lines drawn ahead. Tests
 * that must not see the store's own comparison arrive mid-test call store() and loaded() before
 * building a view. init() removes the multiPeriods setting before every test, so each test starts
 * with the default periods.
 */
#include "RankingsFixtures.h"

#include "model/ChartFocus.h"
#include "model/Contrast.h"
#include "model/Format.h"
#include "model/MultiPeriods.h"
#include "model/Palette.h"
#include "page/PageHarness.h"
#include "support/PaintedText.h"
#include "ui/common/Appearance.h"
#include "ui/common/TextContrast.h"
#include "ui/rankings/GridRow.h"
#include "ui/rankings/MultiPeriodChips.h"
#include "ui/rankings/MultiPeriodGrid.h"
#include "ui/rankings/RankingTableModel.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using Model = MultiPeriodGridModel;
using SortKey = Model::SortKey;

namespace {

// Only presetReturns is replaced on the base row, since that map, keyed by raw period names such
// as "1Y", is what the grid model ranks, averages and compares.
RankRow withReturns(const QString &ticker, const QMap<QString, double> &returns)
{
    RankRow row = rankRow(ticker, 0.1);
    row.presetReturns = returns;
    return row;
}

// With a single period, each line's average rank equals its rank in that period.
const QList<Timeframe> oneYear = {Timeframe::oneYear};
// Fed in as a return to check that a value which is not a number counts as missing, never as a
// rank or a shared period.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();


} // namespace

// Views built here hold references to store() and defaults(), so the harness member has to outlive
// every grid made in a test.
class TestMultiPeriodGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<PageHarness> m_page;

    Store &store()
    {
        // Loaded before any test drives a view that follows it: a comparison
        // arriving mid-test would replace the lines the test set.
        if (!m_page) {
            m_page = std::make_unique<PageHarness>(QStringList{u"AAPL"_s, u"MSFT"_s});
            m_page->loaded();
        }
        return m_page->store();
    }
    // Calls store() first so the harness exists; the returned settings are the same object every
    // grid, menu and chip strip here reads the chosen periods from.
    Defaults &defaults()
    {
        store();
        return *m_page->h.defaults;
    }

private slots:
    // Runs before each test: with the key gone every widget falls back to
    // MultiPeriods::defaults(), so a period choice written by one test never reaches the next.
    void init() { defaults().remove(u"multiPeriods"_s); }

    // --- Model ---------------------------------------------------------------

    void ranksPerPeriod()
    {
        // AAA and BBB tie at 0.10: they still get ranks 1 and 2 in input order. The total is 3
        // because DDD has no 1Y return and NAN's is not a number, so neither counts.
        const QList<RankRow> rows = {withReturns(u"AAA"_s, {{"1Y", 0.10}}), withReturns(u"BBB"_s, {{"1Y", 0.10}}),
                                     withReturns(u"CCC"_s, {{"1Y", 0.05}}), withReturns(u"DDD"_s, {}),
                                     withReturns(u"NAN"_s, {{"1Y", notANumber}})};
        // The benchmark name is not among these rows, so no line here can have beats.
        const QList<Model::Line> lines = Model::lines(rows, u"SPY"_s, oneYear);
        QCOMPARE(tickersOf(lines), (QStringList{"AAA", "BBB", "CCC", "DDD", "NAN"}));
        QCOMPARE(lines[0].ranks.value(Timeframe::oneYear), (Model::Rank{1, 3}));
        QCOMPARE(lines[1].ranks.value(Timeframe::oneYear), (Model::Rank{2, 3}));
        QCOMPARE(lines[2].ranks.value(Timeframe::oneYear), (Model::Rank{3, 3}));
        QVERIFY(lines[3].ranks.isEmpty());
        QVERIFY(lines[4].ranks.isEmpty());  // not a number: as missing
        QCOMPARE(lines[3].averageRank, std::nullopt);
        // Drawn: re-keyed by raw value, the returns as they came.
        const Model::DrawnLine drawn = lines[1].drawn();
        QCOMPARE(drawn.ranks, (QMap<QString, int>{{"1Y", 2}}));
        QCOMPARE(drawn.totals, (QMap<QString, int>{{"1Y", 3}}));
        QCOMPARE(drawn.returns, (QMap<QString, double>{{"1Y", 0.10}}));
    }

    // Worked 1M column: SPY 0.02, AAA 0.05, BBB 0.02, EEE 0.01, so AAA is 1 and SPY 2 of 4, ahead
    // of BBB on the tie because allRows puts the benchmark first. In 1Y, CCC 0.3 and EEE 0.2 lead,
    // then SPY, AAA and BBB tie at 0.10 in that order, giving AAA rank 4 and an average of (1 + 4)
    // / 2 = 2.5.
    void averageAndBeats()
    {
        const QList<Timeframe> periods = {Timeframe::oneMonth, Timeframe::oneYear, Timeframe::fiveYear};
        const RankRow bench = withReturns(u"SPY"_s, {{"1M", 0.02}, {"1Y", 0.10}, {"5Y", 0.5}});
        const QList<RankRow> rows = {
            withReturns(u"AAA"_s, {{"1M", 0.05}, {"1Y", 0.1}}),                 // ranks 1 and 4
            withReturns(u"BBB"_s, {{"1M", 0.02}, {"1Y", 0.10}, {"5Y", 0.5}}),  // equal everywhere
            withReturns(u"CCC"_s, {{"1Y", 0.3}}),                               // one period of three
            withReturns(u"DDD"_s, {{"3Y", 0.3}}),                               // nothing shared
            withReturns(u"EEE"_s, {{"1M", 0.01}, {"1Y", 0.2}, {"5Y", notANumber}}),
        };
        // allRows adds the separate benchmark row to the list, which is why SPY appears first in
        // the order checked below.
        const QList<Model::Line> lines = Model::lines(RankingTableModel::allRows(rows, bench), u"SPY"_s, periods);
        QCOMPARE(tickersOf(lines), (QStringList{"SPY", "AAA", "BBB", "CCC", "DDD", "EEE"}));
        // The separate benchmark comes first, is ranked, and never has beats.
        QCOMPARE(lines[0].ranks.value(Timeframe::oneMonth), (Model::Rank{2, 4}));
        QVERIFY(lines[0].averageRank);
        QCOMPARE(lines[0].beats, std::nullopt);
        QCOMPARE(lines[1].averageRank, std::optional(2.5));
        QCOMPARE(lines[1].beats, (std::optional(Model::Beats{1, 2})));
        QCOMPARE(lines[2].beats, (std::optional(Model::Beats{0, 3})));  // equal is no win
        // CCC ranks first in its only period, and the average runs over the periods it has, not
        // all three.
        QCOMPARE(lines[3].averageRank, std::optional(1.0));
        // DDD only has 3Y, which is not among the chosen periods, so there is nothing to compare
        // with SPY.
        QCOMPARE(lines[4].beats, std::nullopt);
        // A return that is not a number shares no period.
        QCOMPARE(lines[5].beats, (std::optional(Model::Beats{1, 2})));
        // No benchmark among the rows: nobody has beats.
        for (const auto &line : Model::lines(rows, u"QQQ"_s, periods))
            QCOMPARE(line.beats, std::nullopt);
    }

    // Each click runs through Sort::choose. The default is average rank ascending, so one click on
    // averageRank flips it to descending, while a first click on another key starts ascending and
    // a second click on it flips it.
    void sorting_data()
    {
        QTest::addColumn<QList<SortKey>>("clicks");
        QTest::addColumn<QStringList>("order");
        // Averages over 1D, 1W, 1M, 1Y: SPY (4 + 1 + 1 + 2) / 4 = 2.0, AAA (1 + 3) / 2 = 2.0, BBB
        // (2 + 2) / 2 = 2.0, CCC (3 + 4 + 2 + 1) / 4 = 2.5. The three ties keep input order, and
        // NIL, with no average, goes last.
        QTest::newRow("average, ascending") << QList<SortKey>{} << QStringList{"SPY", "AAA", "BBB", "CCC", "NIL"};
        QTest::newRow("average, descending: keyless still last")
            << QList<SortKey>{SortKey::averageRank()} << QStringList{"CCC", "BBB", "AAA", "SPY", "NIL"};
        // Sorting by ticker reverses the whole list, NIL included, because every line has a ticker
        // to sort by.
        QTest::newRow("ticker, descending: everything reversed")
            << QList<SortKey>{SortKey::ticker(), SortKey::ticker()} << QStringList{"SPY", "NIL", "CCC", "BBB", "AAA"};
        // AAA and BBB win 1D and lose 1W against SPY, which is 1 of 2, and CCC wins 2 of 4. All
        // three share are 0.5, so the sort is stable on ties, and SPY, which never has beats, goes
        // last with NIL.
        QTest::newRow("beats: ties keep their order")
            << QList<SortKey>{SortKey::beats()} << QStringList{"AAA", "BBB", "CCC", "SPY", "NIL"};
        QTest::newRow("beats, descending: ties reversed")
            << QList<SortKey>{SortKey::beats(), SortKey::beats()} << QStringList{"CCC", "BBB", "AAA", "SPY", "NIL"};
        // 1W returns: SPY 0.02, BBB 0.015, AAA and CCC both 0.01, which stay in input order.
        QTest::newRow("a period: highest first") << QList<SortKey>{SortKey::of(Timeframe::oneWeek)}
                                                 << QStringList{"SPY", "BBB", "AAA", "CCC", "NIL"};
    }
    // Sorting is done by the static Model::sorted on the model's lines, so this runs without any
    // widget.
    void sorting()
    {
        QFETCH(QList<SortKey>, clicks);
        QFETCH(QStringList, order);
        // AAA and BBB both beat SPY in 1 of 2; CCC in 2 of 4 (the same share).
        const QList<RankRow> rows = {
            withReturns(u"SPY"_s, {{"1D", 0.01}, {"1W", 0.02}, {"1M", 0.03}, {"1Y", 0.1}}),
            withReturns(u"AAA"_s, {{"1D", 0.05}, {"1W", 0.01}}),
            withReturns(u"BBB"_s, {{"1D", 0.03}, {"1W", 0.015}, {"3Y", 1.0}}),
            withReturns(u"CCC"_s, {{"1D", 0.02}, {"1W", 0.01}, {"1M", 0.0}, {"1Y", 0.2}}),
            withReturns(u"NIL"_s, {}),
        };
        Model::Sort sort;
        for (const SortKey &key : clicks)
            sort.choose(key);
        const QList<Timeframe> periods = {Timeframe::oneDay, Timeframe::oneWeek, Timeframe::oneMonth, Timeframe::oneYear};
        QCOMPARE(tickersOf(Model::sorted(Model::lines(rows, u"SPY"_s, periods), sort)), order);
    }

    // With the default eight periods on a 900 wide grid, the period columns start at x = 306 and
    // are 73 wide. So 306 + 73 × 7.5 is the middle of the eighth column, 10Y, and 306 + 73 × 8 is
    // just past the last one.
    void geometry()
    {
        QCOMPARE(Model::periodWidth(900, 8), 73.0);
        // With 24 periods the width is 40, the floor the legibility test below relies on. Two
        // periods on 2000 get 112, so the width does not grow with all the room.
        QCOMPARE(Model::periodWidth(900, 24), 40.0);
        QCOMPARE(Model::periodWidth(2000, 2), 112.0);
        const Model::GridLayout layout(MultiPeriods::defaults(), 900);
        QCOMPARE(layout.period(305.9), std::nullopt);
        QCOMPARE(layout.period(306), std::optional(Timeframe::oneDay));
        QCOMPARE(layout.period(306 + 73 * 7.5), std::optional(Timeframe::tenYear));
        QCOMPARE(layout.period(306 + 73 * 8), std::nullopt);
        // A NaN position lies in no column, so period() has to reject it and not map it to one.
        QCOMPARE(layout.period(notANumber), std::nullopt);
    }

    // --- Row drawing -----------------------------------------------------------

    // The average rank reads in the user's locale, as the returns beside it.
    void averageRankInTheUsersLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("average");
        QTest::addColumn<QString>("text");
        QTest::newRow("C, whole") << u"C"_s << 2.0 << u"2.0"_s;
        QTest::newRow("English") << u"en_US"_s << 12.34 << u"12.3"_s;
        QTest::newRow("German") << u"de_DE"_s << 2.8 << u"2,8"_s;
        QTest::newRow("German, whole") << u"de_DE"_s << 2.0 << u"2,0"_s;
        QTest::newRow("French") << u"fr_FR"_s << 2.5 << u"2,5"_s;
    }
    // The default locale is restored before QCOMPARE: a failed comparison returns from the test at
    // once, and the German or French locale would otherwise leak into the rows and tests that
    // follow.
    void averageRankInTheUsersLocale()
    {
        QFETCH(QString, locale);
        QFETCH(double, average);
        QFETCH(QString, text);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QString shown = GridRow::averageText(average);
        QLocale::setDefault(before);
        QCOMPARE(shown, text);
    }

    // Many periods and huge returns: the columns widen and scroll sideways
    // rather than shrink the values below 11 points; one size per column.
    void valuesStayLegible()
    {
        ChartFocus focus;
        // All timeframes are chosen, 24 columns, so at a 700 wide view the columns hit their floor
        // and need sideways scrolling.
        defaults().setValue(u"multiPeriods"_s, MultiPeriods::encode(QList<Timeframe>(timeframe::allCases.begin(),
                                                                                        timeframe::allCases.end())));
        auto *grid = new MultiPeriodGrid(store(), focus, defaults());
        QList<RankRow> rows = manyRows(20);
        // A return in the tens of thousands of percent is the widest text a cell must hold without
        // its font falling below 11.
        rows[3].presetReturns.insert(u"1Y"_s, 225.45);   // +22,545%
        rows[4].presetReturns.insert(u"5Y"_s, -0.9876);
        grid->setInputs(rows, std::nullopt, test::tickersOf(rows), u"SPY"_s);
        HorizontalScroller scroller(grid);
        scroller.resize(700, 10);
        scroller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroller));
        const qreal width = grid->layout().periodWidth;
        QVERIFY(width >= 40);
        QVERIFY(grid->maxScrollX() > 0);
        for (Timeframe period : grid->layout().periods) {
            const qreal size = grid->cellSize(period);
            QVERIFY2(size >= 11, qPrintable(rawValue(period)));
            const QFontMetricsF metrics(GridRow::cellFont(size));
            // Each formatted return has to fit the room the row leaves inside a column. The 0.01
            // allows for rounding in the font metrics.
            for (const auto &line : grid->otherLines())
                if (const auto r = MultiPeriodGridModel::presetReturn(line.row, period))
                    QVERIFY2(metrics.horizontalAdvance(Format::percent(*r, true)) <= GridRow::cellRoom(width) + 0.01,
                             qPrintable(line.row.ticker + u' ' + rawValue(period)));
        }
        // Wide and few: the usual sizes, 12.5 from 60 points on.
        defaults().setValue(u"multiPeriods"_s, u"1M,1Y"_s);
        scroller.resize(1600, 10);
        // The new choice and the resize reach the layout later, hence the polling wait and not a
        // direct check.
        QTRY_VERIFY_WITH_TIMEOUT(grid->layout().periodWidth >= 60, 10000);
        QCOMPARE(grid->cellSize(Timeframe::oneMonth), 12.5);
        // Shift+wheel and a sideways wheel scroll the periods, a plain wheel
        // goes on to the page.
        defaults().setValue(u"multiPeriods"_s, MultiPeriods::encode(QList<Timeframe>(timeframe::allCases.begin(),
                                                                                        timeframe::allCases.end())));
        scroller.resize(700, 10);
        QTRY_VERIFY_WITH_TIMEOUT(grid->maxScrollX() > 0, 10000);
        // The point lies inside the line stack, about 50 below its top, and inside the period
        // columns, so the wheel lands where sideways scrolling applies.
        const QPointF over(500, grid->stackTop() + 50);
        // wheelAt reports whether the grid took the wheel. Shift turns a vertical step into a
        // sideways one.
        QVERIFY(wheelAt(grid, over, QPoint(0, -120), Qt::ShiftModifier));
        const qreal afterShift = grid->scrollX();
        QVERIFY(afterShift > 0);
        QVERIFY(wheelAt(grid, over, QPoint(-120, 0), Qt::NoModifier));
        QVERIFY(grid->scrollX() > afterShift);
        // The scroller's bar and the grid's own scroll offset stay in step.
        QCOMPARE(scroller.scrollBar()->value(), int(grid->scrollX()));
        // A plain vertical wheel is not taken, so the enclosing page can scroll the lines.
        QVERIFY(!wheelAt(grid, over, QPoint(0, -120), Qt::NoModifier));
        // The ticker and its average rank stay while the periods scroll.
        scroller.scrollBar()->setValue(scroller.scrollBar()->maximum());
        // toCanvas shifts a rect by the sideways scroll. Pinned header cells come back unchanged,
        // so they stay in place at the full scroll.
        for (const auto &key : {MultiPeriodGrid::SortKey::ticker(), MultiPeriodGrid::SortKey::averageRank()})
            QCOMPARE(grid->toCanvas(grid->headerCellRect(key)), grid->headerCellRect(key));
        const QRectF last = grid->toCanvas(grid->headerCellRect(MultiPeriodGrid::SortKey::of(Timeframe::fortyYear)));
        // At the full scroll, the last period's right edge meets the widget's right edge minus the
        // model's inset, within a pixel.
        QVERIFY(std::abs(last.right() + MultiPeriodGridModel::inset - grid->width()) <= 1);
        PageHarness::snapshot(scroller, u"grid-24-narrow-scrolled"_s);
        // The choice is reset at the end as well, so the saved snapshot state does not depend on
        // init running next.
        defaults().setValue(u"multiPeriods"_s, MultiPeriods::defaultValue());
    }

    // The sign colours pass through readableText against the widget's palette, so the expected
    // values are derived the same way and not fixed colours.
    void rowParts()
    {
        QWidget widget;
        // The sign colours as tints that read on the page.
        const QColor positive = style::readableText(Palette::positive(), widget.palette());
        const QColor negative = style::readableText(Palette::negative(), widget.palette());
        // Beats above half read positive, exactly half uses plain window text, and below half, 0
        // of 1 included, read negative.
        QCOMPARE(GridRow::beatsColour(3, 4, &widget), positive);
        QCOMPARE(GridRow::beatsColour(2, 4, &widget), widget.palette().color(QPalette::WindowText));
        QCOMPARE(GridRow::beatsColour(1, 4, &widget), negative);
        QCOMPARE(GridRow::beatsColour(0, 1, &widget), negative);
        QCOMPARE(GridRow::averageText(std::nullopt), u"NA"_s);
        QCOMPARE(GridRow::pillOpacity(false), 0.14);
        QCOMPARE(GridRow::pillOpacity(true), 0.18);
        // The cell text size steps from 11 to 12.5 at a column width of 60, the same step that
        // valuesStayLegible sees once the columns widen.
        QCOMPARE(GridRow::cellTextSize(59.9), 11.0);
        QCOMPARE(GridRow::cellTextSize(60), 12.5);
    }

    void tooltips()
    {
        Model::DrawnLine line;
        line.ticker = u"AAPL"_s;
        line.returns = {{"1Y", 0.2}, {"5Y", 0.9}};
        line.ranks = {{"1Y", 2}};
        line.totals = {{"1Y", 7}};
        // With no period under the pointer, the tooltip invites a click that pins the ticker.
        QCOMPARE(MultiPeriodGrid::tooltip(line, std::nullopt), u"Click to highlight AAPL on the chart"_s);
        QCOMPARE(MultiPeriodGrid::tooltip(line, Timeframe::oneYear), u"AAPL ranked 2 of 7 over 1Y"_s);
        // 10Y has no return for this line, so the tooltip says the history is too short.
        QCOMPARE(MultiPeriodGrid::tooltip(line, Timeframe::tenYear), u"AAPL doesn't have 10Y of history"_s);
        // 5Y has a return but no rank or total, and that case gets no tooltip at all.
        QCOMPARE(MultiPeriodGrid::tooltip(line, Timeframe::fiveYear), QString());
    }

    // --- The view --------------------------------------------------------------

    void behindAHiddenTabCatchesUpWhenShown()
    {
        // Inputs that change while the other tab shows are there the moment the grid shows.
        ChartFocus focus;
        // The grid sits in a child widget that gets hidden, the way a page in an inactive tab
        // does, while its window stays shown.
        QWidget window;
        auto *tab = new QWidget(&window);
        auto *grid = new MultiPeriodGrid(store(), focus, defaults(), tab);
        window.show();
        tab->hide();
        grid->setInputs({withReturns(u"AAA"_s, {{"1Y", 0.1}}), withReturns(u"BBB"_s, {{"1Y", 0.2}})}, std::nullopt,
                        {u"AAA"_s, u"BBB"_s}, u"SPY"_s);
        // Only the latest inputs matter: the first set, given while hidden, must not be what shows
        // once the tab reappears.
        grid->setInputs({withReturns(u"CCC"_s, {{"1Y", 0.3}})}, std::nullopt, {u"CCC"_s}, u"SPY"_s);
        tab->show();
        QCOMPARE(tickersOf(grid->otherLines()), QStringList{u"CCC"_s});
        // Shown, it follows at once again.
        grid->setInputs({withReturns(u"DDD"_s, {{"1Y", 0.3}})}, std::nullopt, {u"DDD"_s}, u"SPY"_s);
        QCOMPARE(tickersOf(grid->otherLines()), QStringList{u"DDD"_s});
    }

    void benchmarkOnTopHoverAndPins()
    {
        ChartFocus focus;
        MultiPeriodGrid grid(store(), focus, defaults());
        // SPY is passed among the ordinary rows, yet the grid lifts it out as the benchmark line
        // on top for every sort tried below.
        const QList<RankRow> rows = {withReturns(u"AAA"_s, {{"1Y", 0.1}}), withReturns(u"SPY"_s, {{"1Y", 0.3}}),
                                     withReturns(u"BBB"_s, {{"1Y", 0.2}})};
        grid.setInputs(rows, std::nullopt, {u"AAA"_s, u"SPY"_s, u"BBB"_s}, u"SPY"_s);
        // After the loop the sort is average rank ascending: averageRank is chosen last, as a key
        // different from the one before, so it starts ascending.
        for (const SortKey &key : {SortKey::ticker(), SortKey::ticker(), SortKey::beats(), SortKey::averageRank()}) {
            grid.choose(key);
            QVERIFY(grid.benchmarkLine());
            QCOMPARE(grid.benchmarkLine()->row.ticker, u"SPY"_s);
            QCOMPARE(grid.otherLines().size(), 2);
        }
        // At 900 wide with the default eight periods, the columns are 73 wide, matching the model
        // geometry test.
        grid.resize(900, grid.sizeHint().height());
        QCOMPARE(grid.layout().periodWidth, 73.0);
        const qreal top = grid.stackTop();
        hoverAt(&grid, QPointF(320, top + 35.9));
        QCOMPARE(grid.hoverIndex(), std::optional(0));
        QCOMPARE(grid.hoverPeriod(), std::optional(Timeframe::oneDay));
        hoverAt(&grid, QPointF(200, top + 36));
        QCOMPARE(grid.hoverIndex(), std::optional(1));
        QCOMPARE(grid.hoverPeriod(), std::nullopt);
        // A click on the hovered line pins its ticker; again unpins.
        const QString ticker = grid.otherLines().at(1).row.ticker;
        QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(200, int(top + 40)));
        QCOMPARE(focus.pinned(), QSet<QString>{ticker});
        QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(200, int(top + 40)));
        QVERIFY(focus.pinned().isEmpty());
        // Scrolling clears the line under a still pointer.
        focus.setScrolling(true);
        hoverAt(&grid, QPointF(200, top + 10));
        QCOMPARE(grid.hoverIndex(), std::nullopt);
        focus.setScrolling(false);
        // Header clicks: the same key flips, another starts ascending.
        QCOMPARE(grid.sort(), (Model::Sort{SortKey::averageRank(), true}));
        QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.headerCellRect(SortKey::averageRank()).center().toPoint());
        QCOMPARE(grid.sort(), (Model::Sort{SortKey::averageRank(), false}));
        QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.headerCellRect(SortKey::beats()).center().toPoint());
        QCOMPARE(grid.sort(), (Model::Sort{SortKey::beats(), true}));
    }

    // As in the rankings table, the keyboard stays on its ticker through a
    // sort and takes the line now at its place when its ticker goes; the
    // reader hears each line it ends on.
    void keyboardFollowsItsTicker()
    {
        // HeardFocus gathers the names of the accessible objects announced as focused, which the
        // waits below look for.
        HeardFocus heard;
        QStringList &focused = heard.names;
        // The store's own comparison in first: the grid follows the store.
        store();
        // loaded() is called again, so the store's comparison is already in before the grid
        // follows the store.
        m_page->loaded();
        ChartFocus focus;
        MultiPeriodGrid grid(store(), focus, defaults());
        QList<RankRow> rows = manyRows(6);
        // The benchmark ticker is SPY, but no SPY row is passed, so there is no benchmark line and
        // the keyboard moves from the header straight to the other lines.
        grid.setInputs(rows, std::nullopt, test::tickersOf(rows), u"SPY"_s);
        grid.resize(1000, grid.sizeHint().height());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QApplication::setActiveWindow(&grid);
        grid.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&grid, Qt::Key_Up); // the top: the first header cell
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Down); // the second line: no benchmark line above
        const QString held = grid.otherLines().at(1).row.ticker;
        // The line the keyboard is on, read through the accessible focus child as a screen reader
        // would.
        const auto keyboardLine = [&] {
            QAccessibleInterface *line = QAccessible::queryAccessibleInterface(&grid)->focusChild();
            return line ? line->text(QAccessible::Name) : QString();
        };
        QCOMPARE(keyboardLine(), held);
        // A sort that moves it: ticker order, one way or the other.
        grid.choose(SortKey::ticker());
        // The ticker sort may happen to leave the held line at index 1. Choosing the key again
        // flips the order so the line is sure to move.
        if (tickersOf(grid.otherLines()).indexOf(held) == 1)
            grid.choose(SortKey::ticker());
        const QStringList sorted = tickersOf(grid.otherLines());
        QVERIFY(sorted.indexOf(held) != 1);
        QCOMPARE(keyboardLine(), held);
        QTRY_VERIFY_WITH_TIMEOUT(focused.contains(held), 10000);
        // Space acts on the keyboard's line and pins its ticker, just as a click does.
        QTest::keyClick(&grid, Qt::Key_Space);
        QCOMPARE(focus.pinned(), QSet<QString>{held});
        // Its ticker gone: the line after it, now at its place.
        const qsizetype at = sorted.indexOf(held);
        // The line after the removed one takes its place. If the removed line was last,
        // QStringList::value falls back to the one before.
        const QString next = sorted.value(at + 1, sorted.value(at - 1));
        focused.clear();
        rows.removeIf([&](const RankRow &row) { return row.ticker == held; });
        grid.setInputs(rows, std::nullopt, test::tickersOf(rows), u"SPY"_s);
        QCOMPARE(keyboardLine(), next);
        QTRY_VERIFY_WITH_TIMEOUT(focused.contains(next), 10000);
    }

    // The grid, the menu and the chips read and write the same settings key, so a change made in
    // any one shows in all three.
    void choiceShowsEverywhere()
    {
        ChartFocus focus;
        MultiPeriodGrid grid(store(), focus, defaults());
        MultiPeriodMenu menu(defaults());
        MultiPeriodChips chips(defaults());
        chips.resize(420, chips.heightForWidth(420));
        QCOMPARE(menu.text(), u"8 periods"_s);
        QCOMPARE(grid.layout().periods, MultiPeriods::defaults());
        QTest::mouseClick(&chips, Qt::LeftButton, {}, chips.chipRect(Timeframe::fortyYear).center().toPoint());
        QCOMPARE(menu.text(), u"9 periods"_s);
        QCOMPARE(grid.layout().periods.last(), Timeframe::fortyYear);
        // Action 23 is 40Y, the last of the 24 period actions. The separator and the reset action
        // follow it, 26 actions in all.
        QVERIFY(menu.menu()->actions().at(23)->isChecked());

        // The menu: switching off the last one leaves the text as it was.
        defaults().setValue(u"multiPeriods"_s, u"1D,xyz"_s);
        QCOMPARE(menu.text(), u"1 periods"_s);
        // Unchecking 1D would leave no period, so the stored text stays as written, unknown name
        // included, and the action stays checked.
        menu.menu()->actions().at(0)->trigger();
        QCOMPARE(defaults().stringValue(u"multiPeriods"_s), u"1D,xyz"_s);
        QVERIFY(menu.menu()->actions().at(0)->isChecked());
        // A real change rewrites the value from the decoded periods, so the unknown name is
        // dropped.
        menu.menu()->actions().at(3)->trigger();  // 1W
        QCOMPARE(defaults().stringValue(u"multiPeriods"_s), u"1D,1W"_s);
        // Reset always writes, also when the choice already is the defaults.
        QSignalSpy written(&defaults(), &Defaults::changed);
        menu.menu()->actions().last()->trigger();
        menu.menu()->actions().last()->trigger();
        QCOMPARE(written.count(), 2);
        QCOMPARE(defaults().stringValue(u"multiPeriods"_s), MultiPeriods::defaultValue());
        QCOMPARE(menu.menu()->actions().size(), 26);
        QVERIFY(menu.menu()->actions().at(24)->isSeparator());
        QCOMPARE(menu.toolTip(), u"Choose the periods to compare. Also in Settings."_s);
    }

    void chipsFromTheKeyboard()
    {
        MultiPeriodChips chips(defaults());
        chips.resize(420, chips.heightForWidth(420));
        QCOMPARE(chips.focusPolicy(), Qt::StrongFocus);
        // With the default choice, focus starts on 1D and Right moves it to 2D. Space switches 2D
        // on, and it lands in its place among the periods, not at the end.
        QTest::keyClick(&chips, Qt::Key_Right);  // 2D
        QTest::keyClick(&chips, Qt::Key_Space);
        QCOMPARE(defaults().stringValue(u"multiPeriods"_s), u"1D,2D,1W,1M,6M,1Y,3Y,5Y,10Y"_s);
    }

    // A line's coloured texts read at 4.5 : 1 on what is painted under them:
    // the pinned line's tint, the benchmark's, the band under the pointer;
    // so do the faint "NA" and "—" of a line without returns.
    void textsReadOnLineTints_data() { lineTintRows(true); }
    // The line under test is picked by index, one for each theme. With benchmark set, the line is
    // SPY, given as the separate benchmark row and never among the other lines.
    void textsReadOnLineTints()
    {
        QFETCH(bool, dark);
        QFETCH(bool, pinned);
        QFETCH(bool, benchmark);
        QFETCH(bool, hovered);
        QFETCH(bool, gaps);
        // The store's own comparison, once in, replaces no inputs later.
        store();
        m_page->loaded();
        // 004E89 and FFD166 among the series colours.
        QList<RankRow> rows = manyRows(28);
        const int at0 = dark ? 24 : 10;
        // An empty return map gives the line no returns at all, so its cells show the faint
        // placeholder texts in place of values.
        if (gaps)
            rows[at0].presetReturns.clear();
        const QString ticker = benchmark ? u"SPY"_s : rows.at(at0).ticker;
        ChartFocus focus;
        MultiPeriodGrid grid(store(), focus, defaults());
        grid.setPalette(dark ? Appearance::darkPalette() : QPalette());
        // The benchmark row borrows another generated row's returns, so its cells hold ordinary
        // values.
        grid.setInputs(rows, withReturns(u"SPY"_s, manyRows(60).at(55).presetReturns), test::tickersOf(rows), u"SPY"_s);
        grid.resize(1000, grid.sizeHint().height());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (pinned)
            focus.toggle(ticker);
        const auto at = std::ranges::find_if(grid.otherLines(), [&](const auto &l) { return l.row.ticker == ticker; });
        // This checks the setup itself: SPY must be absent from the other lines, and any other
        // ticker present.
        QCOMPARE(at == grid.otherLines().cend(), benchmark);
        const QRectF line = benchmark ? *grid.benchmarkLineRect() : grid.lineRect(int(at - grid.otherLines().cbegin()));
        if (hovered)
            hoverAt(&grid, QPointF(200, line.center().y()));
        const QImage image = PageHarness::snapshot(grid, u"grid-tints-"_s + QString::fromLatin1(QTest::currentDataTag()));

        const qreal mid = line.center().y();
        const qreal period = grid.layout().periodWidth;
        // Each sampled box is 14 high around the line's centre and inset 4 from its column's
        // sides, so only the cell's text and its background fall inside.
        QList<std::pair<const char *, QRectF>> texts{
            {"first period", QRectF(Model::periodsLeft + 4, mid - 7, period - 8, 14)}};
        // The benchmark line has no beats, so its beats cell is not sampled.
        if (!benchmark)
            texts.append({"beats", QRectF(Model::periodsLeft - Model::beatsWidth + 4, mid - 7, Model::beatsWidth - 8, 14)});
        for (const auto &[what, area] : texts) {
            const PaintedText text = paintedText(image, area.toAlignedRect());
            QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(QString::fromLatin1(what) + u": "_s + text.describe()));
        }
    }

    // Between frames the grid draws the pictures of the lines just beyond
    // those shown; a scroll step onto them then copies them, drawing no
    // line, and shows what the lines drawn afresh show, light and dark.
    void linesDrawnAhead_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void linesDrawnAhead()
    {
        QFETCH(bool, dark);
        // This subclass records the index of every line passed to paintLine, so the test can tell
        // lines drawn afresh from lines copied from pictures drawn earlier.
        class Counted : public MultiPeriodGrid {
        public:
            using MultiPeriodGrid::MultiPeriodGrid;
            QList<int> drawn;

        protected:
            void paintLine(QPainter &p, int index, const QRectF &line) override
            {
                drawn.append(index);
                MultiPeriodGrid::paintLine(p, index, line);
            }
        };
        ChartFocus focus;
        auto *grid = new Counted(store(), focus, defaults());
        QList<RankRow> rows = manyRows(40);
        grid->setInputs(rows, withReturns(u"SPY"_s, manyRows(60).at(55).presetReturns), test::tickersOf(rows), u"SPY"_s);
        QScrollArea page;
        page.setWidgetResizable(true);
        page.setWidget(grid);
        page.setPalette(dark ? Appearance::darkPalette() : QPalette());
        grid->setPalette(page.palette());
        page.resize(1000, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QScrollBar *bar = page.verticalScrollBar();
        const qreal row = grid->lineRect(0).height();
        bar->setValue(int(grid->lineRect(10).top()));
        // The last line shown, and the three below it drawn ahead.
        const int last = int(std::floor((bar->value() + page.viewport()->height() - 1 - grid->stackTop()) / row));
        // The rows have to run at least three lines past the view, or the wait below could never
        // succeed.
        QVERIFY(last + 3 < grid->otherLines().size());
        QTRY_VERIFY_WITH_TIMEOUT(grid->drawn.contains(last + 1) && grid->drawn.contains(last + 2)
                                     && grid->drawn.contains(last + 3),
                                 backgroundLimitMs);
        // Two lines further down, painted now: copied, none drawn.
        bar->setValue(bar->value() + int(2 * row));
        const qsizetype before = grid->drawn.size();
        page.viewport()->repaint();
        QCOMPARE(grid->drawn.mid(before), QList<int>());
        const QImage copied = page.grab().toImage();
        // Pinned and unpinned again: every picture is dropped and drawn anew.
        focus.toggle(rows.front().ticker);
        focus.toggle(rows.front().ticker);
        const qsizetype copiedAt = grid->drawn.size();
        const QImage fresh = page.grab().toImage();
        QVERIFY(grid->drawn.size() > copiedAt);
        // The copied pictures have to match the lines drawn afresh pixel for pixel.
        QCOMPARE(copied, fresh);
    }

    void pictures()
    {
        ChartFocus focus;
        defaults().setValue(u"multiPeriods"_s, MultiPeriods::encode(QList<Timeframe>(timeframe::allCases.begin(),
                                                                                        timeframe::allCases.end())));
        auto *grid = new MultiPeriodGrid(store(), focus, defaults());
        QList<RankRow> rows = manyRows(50);
        RankRow spy = withReturns(u"SPY"_s, manyRows(60).at(55).presetReturns);
        grid->setInputs(rows, spy, test::tickersOf(rows), u"SPY"_s);
        focus.toggle(rows[2].ticker);
        HorizontalScroller scroller(grid);
        scroller.resize(1000, 10);
        scroller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroller));
        QCOMPARE(grid->layout().periods.size(), 24);
        QCOMPARE(grid->otherLines().size(), 50);
        hoverAt(grid, QPointF(500, grid->stackTop() + 36 * 4 + 10));
        const QImage light = PageHarness::snapshot(scroller, u"grid-24x50-light"_s);
        scroller.setPalette(Appearance::darkPalette());
        grid->setPalette(Appearance::darkPalette());
        const QImage dark = PageHarness::snapshot(scroller, u"grid-24x50-dark"_s);
        // Both palettes are applied to the scroller and the grid, and the two snapshots have to
        // differ.
        QVERIFY(light != dark);
        // Narrow: every column at its floor, reachable sideways.
        QVERIFY(scroller.scrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestMultiPeriodGrid)
#include "tst_multiperiodgrid.moc"
