// The cursor layer's rules: nearby lines, hover tracking and its focus
// writes, the ranked readout, the panel's place and the scripted hover.
#include "model/ChartFocus.h"
#include "model/DateLabel.h"
#include "store/ComparisonBuilder.h"
#include "support/GappyReplies.h"
#include "ui/chart/ChartHover.h"
#include "ui/chart/ChartScene.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QTest>

using namespace kv;
using namespace kv::ChartHover;
using namespace Qt::StringLiterals;

// Tests the chart's hover layer, which works as free functions plus one stateful tracker. `nearby`
// finds the lines close to the pointer at a date, and `Tracker` turns pointer moves, taps and
// hover ends into writes to a shared `ChartFocus` and into cursor changes. `readout` ranks the
// series' values at a date into panel rows with groups, a cut and market caps. `panelRect` and
// `panelOrigin` place the panel, and `Script` parses a scripted hover and turns it into a step.
// Most cases run on the `geometry()` fixture: five days across x 100..500, where a value v lies at
// y 300 − v.
Q_DECLARE_METATYPE(ChartHover::Script::Plan)

namespace {

// Typed as qint64, so `monday + i * day` is computed in 64 bits: 86,400,000 ms per day.
constexpr qint64 day = 24 * 3600 * 1000LL;
// Monday 2 June 2025, 00:00 UTC.
constexpr qint64 monday = 1748822400000LL;

// Gives n midnight-UTC dates, one day apart, starting at `monday`. It is the axis of `geometry()`,
// and n ≤ 0 gives an empty axis.
std::vector<qint64> days(int n)
{
    std::vector<qint64> out;
    for (int i = 0; i < n; ++i)
        out.push_back(monday + i * day);
    return out;
}

// Only indices from `from` to n − 1 get a point, so `from = 3` makes a late starter with points at
// dates 3 and 4 only. The third field is the point's price, 10 + i, so it runs from 10 at `monday`
// to 14 at the fifth date.
ChartSeries flat(const QString &ticker, double value, int from = 0, int n = 5, bool benchmark = false)
{
    ChartSeries s{ticker, {}, benchmark};
    for (int i = from; i < n; ++i)
        s.points.append({monday + i * day, value, 10.0 + i});
    return s;
}

// A plot 400 wide from x 100 whose y is 300 minus the value: a flat line of
// value v lies at y = 300 − v, and distances are easy to set.
ChartMapper geometry(QRectF plot = QRectF(100, 0, 400, 300))
{
    // The five dates lie 100 apart: date 0 at x 100, date 2 at x 300, date 4 at x 500. The domain
    // 0..300 over a height of 300 gives y = 300 − value.
    return ChartMapper{plot, std::make_shared<const TimeAxis>(days(5), u"1D"), ValueDomain{0, 300}, false};
}

// The pointer at the middle date (x 300), at height y.
QPointF middle(qreal y) { return {300, y}; }

// Keeps the order of the lines, so a comparison checks the ranking as well as the membership.
QStringList tickers(const QList<NearLine> &lines)
{
    QStringList out;
    for (const auto &l : lines)
        out << l.ticker;
    return out;
}

// Same as above for readout rows: order is kept, so ranking is compared.
QStringList tickers(const QList<ReadoutRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.ticker;
    return out;
}

// A reply of `tickers` random walks and SPY over `bars` weekdays from
// 1985: every seventh ticker starts late, every fifth misses a bar now and
// then and every eleventh has a null value now and then.
PricesResponse walks(int tickers, int bars)
{
    // The reply's header range is fixed and does not depend on `bars`.
    PricesResponse reply;
    reply.range = {u"1985-01-01"_s, u"2024-12-31"_s, u"1D"_s};
    // A fixed seed makes every run build the same walks.
    quint32 seed = 12345;
    const auto random = [&] {
        // A linear congruential step that wraps modulo 2^32 through unsigned arithmetic. The top
        // 24 bits divided by 2^24 give a value in [0, 1).
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1 << 24);
    };
    std::vector<qint64> weekdays;
    // Starts on the given Tuesday and keeps only days with dayOfWeek 1–5, until `bars` weekdays
    // are collected.
    for (qint64 t = 473385600000LL; qsizetype(weekdays.size()) < bars; t += day) // Tue 1 Jan 1985
        if (QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc()).date().dayOfWeek() <= 5)
            weekdays.push_back(t);
    // The loop runs tickers + 1 times: indices 0..tickers−1 become T0.., and the last index
    // becomes the benchmark SPY.
    for (int k = 0; k <= tickers; ++k) {
        TickerSeries s;
        s.ticker = k == tickers ? u"SPY"_s : u"T%1"_s.arg(k);
        s.adjClose.emplace();
        // Tickers with k % 7 == 3 start part-way through the first half. For example, k = 3 with
        // 10080 bars starts at 789 % 5040 = 789.
        const int from = k % 7 == 3 ? (k * 263) % (bars / 2) : 0;
        double price = 50;
        for (int i = from; i < bars; ++i) {
            // Tickers with k % 5 == 1 skip every 17th index, i = 0 included. The `continue` comes
            // before the price update, so the price carries over the gap.
            if (k % 5 == 1 && i % 17 == 0)
                continue;
            // Each bar moves the price by up to about ±2 %, with a slight upward mean of (0.5 −
            // 0.495) × 0.04 = 0.0002.
            price *= 1 + (random() - 0.495) * 0.04;
            s.dates.push_back(weekdays[size_t(i)]);
            // A null performance still gets its date and adjusted close, so the three vectors
            // always stay the same length.
            const bool missing = k % 11 == 2 && i % 23 == 0;
            // The performance is the return since the starting price of 50, so a price of 60 gives
            // 0.2.
            s.performance.push_back(missing ? OptionalNumber() : OptionalNumber(price / 50 - 1));
            s.adjClose->push_back(price);
        }
        reply.series.push_back(std::move(s));
    }
    return reply;
}

} // namespace

// Each private slot runs as a test case, and a slot with a `_data` twin runs once per row.
class TestChartHover : public QObject {
    Q_OBJECT

private slots:
    // Line A lies at y 200 − offset and the pointer is at (300, 200), so offset is the distance. A
    // distance of 10 is inclusive, while 10.1 is out.
    void nearTolerance_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("near");
        QTest::newRow("10 is near") << 10.0 << true;
        QTest::newRow("10.1 is not") << 10.1 << false;
        QTest::newRow("on the line") << 0.0 << true;
    }
    void nearTolerance()
    {
        QFETCH(double, offset);
        QFETCH(bool, near);
        // `monday + 2 * day` is the middle date, the one under x 300.
        const auto result = nearby({flat(u"A"_s, 100 + offset)}, {}, geometry(), middle(200), monday + 2 * day, {});
        QCOMPARE(result.lines.size(), near ? 1 : 0);
        if (near) {
            // The near point is the line's own position at the pointer's x, not the pointer
            // itself.
            QCOMPARE(result.lines.first().point, QPointF(300, 200 - offset));
            QCOMPARE(result.lines.first().distance, offset);
        }
    }

    // A..F lie 5..0 away, with F on the pointer. Only the four nearest are kept, nearest first.
    // `more` counts the near lines that are left, which are B at 4 and A at 5.
    void nearestFourAndMore()
    {
        QList<ChartSeries> series;
        for (int i = 0; i < 6; ++i)
            series << flat(QString(QChar(u'A' + i)), 100 + (5 - i)); // F nearest
        // LATE has no point at date 2 and NAN has no finite value, so neither is listed or counted
        // in `more`.
        series << flat(u"LATE"_s, 100, 3); // starts after the hovered date
        series << flat(u"NAN"_s, qQNaN());
        const auto result = nearby(series, {}, geometry(), middle(200), monday + 2 * day, {});
        QCOMPARE(tickers(result.lines), (QStringList{u"F"_s, u"E"_s, u"D"_s, u"C"_s}));
        QCOMPARE(result.more, 2);
    }

    // NEW is 3 away and MID is 4 away. OLD, the previously hovered line, keeps first place at 5.9
    // but loses it at 6.1, so the bound lies between the two.
    void stickiness_data()
    {
        QTest::addColumn<double>("hoveredDistance");
        QTest::addColumn<QString>("first");
        QTest::newRow("5.9 stays first") << 5.9 << u"OLD"_s;
        QTest::newRow("6.1 falls back") << 6.1 << u"NEW"_s;
    }
    void stickiness()
    {
        QFETCH(double, hoveredDistance);
        QFETCH(QString, first);
        const QList<ChartSeries> series{flat(u"NEW"_s, 103), flat(u"MID"_s, 96), flat(u"OLD"_s, 100 + hoveredDistance)};
        // The last argument names the line hovered before this call.
        const auto result = nearby(series, {}, geometry(), middle(200), monday + 2 * day, u"OLD"_s);
        QCOMPARE(result.lines.first().ticker, first);
        // While OLD stays first, the others keep their order by distance.
        if (first == u"OLD"_s)
            QCOMPARE(tickers(result.lines), (QStringList{u"OLD"_s, u"NEW"_s, u"MID"_s}));
    }

    // The lone point sits at (300, 205) and is found from (300, 200), 5 away. From (320, 200) it
    // is more than 10 away, so nothing is found. The hovered date, date 3, has no point of its
    // own.
    void onePointSeries()
    {
        ChartSeries one{u"ONE"_s, {{monday + 2 * day, 95, 1.0}}, false};
        auto result = nearby({one}, {}, geometry(), middle(200), monday + 3 * day, {});
        QCOMPARE(tickers(result.lines), QStringList{u"ONE"_s}); // (300, 205) is 5 away from (300, 200)
        result = nearby({one}, {}, geometry(), QPointF(320, 200), monday + 3 * day, {});
        QVERIFY(result.lines.isEmpty());
    }

    // The pointer's way through the plot and the label column, and every
    // write to the focus.
    void tracking()
    {
        ChartFocus focus;
        QList<Tracker::Cursor> cursors;
        // The callback records each cursor change, so a test can check that a change is reported
        // once.
        Tracker t(focus, [&](Tracker::Cursor c) { cursors << c; });
        t.setMapper(geometry());
        t.setSeries({flat(u"A"_s, 100), flat(u"B"_s, 50)}, {});
        t.setLabels({{u"A"_s, 200}, {u"B"_s, 205}, {u"C"_s, 250}});
        // The spies count emissions, which shows that a write happens only when the value changes.
        QSignalSpy hovered(&focus, &ChartFocus::hoveredChanged);
        QSignalSpy fromChart(&focus, &ChartFocus::hoverFromChartChanged);
        QSignalSpy chartHovering(&focus, &ChartFocus::chartHoveringChanged);

        // On line A.
        t.update(middle(202));
        QCOMPARE(t.date(), std::optional(monday + 2 * day));
        QCOMPARE(t.hoveredLine(), std::optional(u"A"_s));
        QCOMPARE(focus.hovered(), std::optional(u"A"_s));
        QVERIFY(focus.hoverFromChart());
        QVERIFY(focus.chartHovering());
        QCOMPARE(cursors, QList{Tracker::Cursor::pointingHand});
        // Moving along the line writes nothing again.
        t.update(QPointF(310, 201));
        QCOMPARE(hovered.size(), 1);
        QCOMPARE(fromChart.size(), 1);
        QCOMPARE(chartHovering.size(), 1);

        // Line → label: the line is cleared first, then the label hovered;
        // both labels within 7 points: the earlier wins.
        t.update(QPointF(500 + 3.5, 200 + 4));
        QVERIFY(!t.date());
        QCOMPARE(t.hoveredLine(), std::nullopt);
        QCOMPARE(t.hoveredLabel(), std::optional(u"A"_s));
        QCOMPARE(focus.hovered(), std::optional(u"A"_s));
        QVERIFY(!focus.hoverFromChart());
        QVERIFY(!focus.chartHovering());
        QCOMPARE(hovered.size(), 3); // A → none → A

        // Label → line B.
        t.update(middle(250));
        QCOMPARE(t.hoveredLabel(), std::nullopt);
        QCOMPARE(focus.hovered(), std::optional(u"B"_s));
        QVERIFY(focus.hoverFromChart());

        // A tap pins the line; a second unpins it.
        t.tap();
        QCOMPARE(focus.pinned(), QSet{u"B"_s});
        t.tap();
        QVERIFY(focus.pinned().isEmpty());

        // Hover ended: everything cleared.
        cursors.clear();
        t.end();
        QVERIFY(!t.date());
        QCOMPARE(t.hoveredLine(), std::nullopt);
        QCOMPARE(focus.hovered(), std::nullopt);
        QVERIFY(!focus.chartHovering());
        QVERIFY(!focus.hoverFromChart());
        QCOMPARE(cursors, QList{Tracker::Cursor::arrow});
    }

    // The plot ends at x 500. Up to +3 is still the plot's strip, which has neither a date nor a
    // label, and from +3.5 the label column begins. The label hit reaches 7 vertically but not
    // 7.5.
    void labelColumnBoundaries_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("dated");
        QTest::newRow("+3 is the plot's strip") << 503.0 << 250.0 << QString() << false;
        QTest::newRow("+3.5 is the label column") << 503.5 << 250.0 << u"C"_s << false;
        QTest::newRow("label 7 away") << 520.0 << 257.0 << u"C"_s << false;
        QTest::newRow("label 7.5 away") << 520.0 << 257.5 << QString() << false;
        QTest::newRow("right edge of the plot") << 500.0 << 250.0 << QString() << true;
        QTest::newRow("left of the plot") << 99.0 << 250.0 << QString() << false;
    }
    void labelColumnBoundaries()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, label);
        QFETCH(bool, dated);
        ChartFocus focus;
        Tracker t(focus);
        t.setMapper(geometry());
        t.setSeries({flat(u"A"_s, 100)}, {});
        t.setLabels({{u"C"_s, 250}});
        t.update(QPointF(x, y));
        QCOMPARE(t.hoveredLabel(), label.isEmpty() ? std::nullopt : std::optional(label));
        QCOMPARE(t.date().has_value(), dated);
        // `cursorX` echoes the pointer's x in every region, even where nothing is hovered.
        QCOMPARE(t.cursorX(), x);
    }

    // While the focus is scrolling, the plot gives no date or lines and `chartHovering` stays off.
    // The label is still tracked locally and the cursor still changes, but the focus's hovered
    // ticker is not written.
    void scrollingBlocksHoverWrites()
    {
        ChartFocus focus;
        QList<Tracker::Cursor> cursors;
        Tracker t(focus, [&](Tracker::Cursor c) { cursors << c; });
        t.setMapper(geometry());
        t.setSeries({flat(u"A"_s, 100)}, {});
        t.setLabels({{u"A"_s, 200}});
        focus.setScrolling(true);
        t.update(middle(200));
        QVERIFY(!t.date());
        QVERIFY(t.nearbyLines().lines.isEmpty());
        QVERIFY(!focus.chartHovering());
        t.update(QPointF(520, 200));
        QCOMPARE(t.hoveredLabel(), std::optional(u"A"_s));
        QCOMPARE(focus.hovered(), std::nullopt); // not written while scrolling
        QCOMPARE(cursors, QList{Tracker::Cursor::pointingHand});
        // A tap still pins the hovered label; the label wins over a line.
        t.tap();
        QCOMPARE(focus.pinned(), QSet{u"A"_s});
    }

    // The first two taps pin and then unpin A. At x 520 only label B is under the pointer, so that
    // tap pins B. A tap with nothing hovered leaves the pinned set as it is.
    void labelWinsOverLineOnTap()
    {
        ChartFocus focus;
        Tracker t(focus);
        t.setMapper(geometry());
        t.setSeries({flat(u"A"_s, 100)}, {});
        t.setLabels({{u"B"_s, 200}});
        t.update(middle(200));
        QCOMPARE(t.hoveredLine(), std::optional(u"A"_s));
        t.tap();
        QCOMPARE(focus.pinned(), QSet{u"A"_s});
        t.tap();
        t.update(QPointF(520, 200));
        t.tap();
        QCOMPARE(focus.pinned(), QSet{u"B"_s});
        // Nothing hovered: a tap does nothing.
        t.update(QPointF(520, 100));
        t.tap();
        QCOMPARE(focus.pinned(), QSet{u"B"_s});
    }

    // MARK: readout

    void readoutGroupsAndRanks()
    {
        // T0..T7 carry 0.8 down to 0.1, so T0 is best.
        QList<ChartSeries> series;
        for (int i = 0; i < 8; ++i)
            series << flat(u"T%1"_s.arg(i), 0.1 * (8 - i)); // T0 best
        series << flat(u"SPY"_s, 0.25, 0, 5, true);
        series << flat(u"TIE"_s, 0.8); // equal to T0, later in the series
        series << flat(u"LATE"_s, 5.0, 3); // starts after the date
        // The arguments are: colours, benchmark ticker, pinned set, caps, panel height, date and
        // hovered ticker. Rows come in groups: benchmark, then pinned, then the rest by value.
        const QList<ReadoutRow> rows =
            readout(series, {{u"T0"_s, Qt::red}}, u"SPY"_s, {u"T6"_s}, {}, 300, monday + 2 * day, u"T3"_s);
        QCOMPARE(tickers(rows), (QStringList{u"SPY"_s, u"T6"_s, u"T0"_s, u"TIE"_s, u"T1"_s, u"T2"_s, u"T3"_s, u"T4"_s,
                                             u"T5"_s, u"T7"_s}));
        // Ranks are taken over all rows: T0 .8, TIE .8, T1 .7, T2 .6, T3 .5, T4 .4, T5 .3, SPY
        // .25, T6 .2, T7 .1. That puts SPY at 8 and the pinned T6 at 9.
        QCOMPARE(rows[0].rank, 8);
        QVERIFY(rows[0].isBenchmark && rows[0].dashed);
        QCOMPARE(rows[1].rank, 9); // the pinned row keeps its place among all
        QVERIFY(rows[1].startsGroup);
        QCOMPARE(rows[2].rank, 1);
        // Equal values keep the series' order, so TIE ranks right after T0.
        QCOMPARE(rows[3].rank, 2);
        // Each group after the first opens with `startsGroup`.
        QVERIFY(rows[2].startsGroup);
        QCOMPARE(rows[2].color, QColor(Qt::red));
        QVERIFY(!rows[3].color.isValid()); // no colour: drawn secondary
        QVERIFY(rows[6].isHovered);
        QCOMPARE(std::count_if(rows.begin(), rows.end(), [](auto &r) { return r.isHovered; }), 1);

        // One group only: no separators.
        const auto plain = readout({flat(u"A"_s, 1), flat(u"B"_s, 2)}, {}, u"SPY"_s, {}, {}, 300, monday, {});
        QCOMPARE(tickers(plain), (QStringList{u"B"_s, u"A"_s}));
        QVERIFY(!plain[0].startsGroup && !plain[1].startsGroup);
    }

    // At every date a pointer can reach on plots of two widths, each row is
    // its series' bar of that day or its last before it, ranked by those
    // values, and only the series begun by then have a row: with bars
    // missing on the same days for every gappy ticker, and on days of each
    // ticker's own (absent, null, in runs), late starters among them.
    void readoutRowsAreTheTitledDates_data()
    {
        QTest::addColumn<int>("tickers");
        QTest::addColumn<int>("bars");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("staggered");
        // "Same days" uses `walks`, where every gappy ticker misses the same indices. The
        // staggered rows give each ticker gaps of its own. Each year counts as 252 bars.
        QTest::newRow("10 tickers, 40 years, same days") << 10 << 10080 << 860.0 << false;
        QTest::newRow("201 tickers, 10 years, same days") << 201 << 2520 << 860.0 << false;
        for (const int tickers : {10, 201})
            for (const int years : {10, 40})
                for (const qreal width : {700.0, 1400.0})
                    QTest::addRow("%d tickers, %d years, %g wide", tickers, years, width)
                        << tickers << years * 252 << width << true;
    }
    void readoutRowsAreTheTitledDates()
    {
        QFETCH(int, tickers);
        QFETCH(int, bars);
        QFETCH(qreal, width);
        QFETCH(bool, staggered);
        PricesResponse reply = walks(tickers, bars);
        if (staggered) {
            reply = test::completeWalks(tickers, bars, quint64(tickers * 100000 + bars));
            // Every one of a few tickers misses bars, half of many.
            test::staggerGaps(reply, quint64(bars), tickers <= 10 ? 1.0 : 0.5);
        }
        QStringList listed;
        for (int k = 0; k < tickers; ++k)
            listed << u"T%1"_s.arg(k);
        // The axis of the built chart data decides which dates the mapper can resolve.
        const auto data = ChartData::build(buildComparison(reply, listed, u"SPY"_s, {}));
        const QList<ChartSeries> &series = data->comparison.series;
        QCOMPARE(series.size(), qsizetype(tickers + 1));
        const ChartMapper mapper{QRectF(60, 8, width, 500), data->axis, ValueDomain{-1, 10}, false};

        // Quarter-pixel steps across the plot, keeping each new date once: these are all the dates
        // a pointer can reach.
        std::vector<qint64> dates;
        for (qreal x = mapper.plot.left(); x <= mapper.plot.right(); x += 0.25)
            if (const std::optional<qint64> date = dateAt(mapper, x); date && (dates.empty() || dates.back() != *date))
                dates.push_back(*date);
        // Requires enough distinct dates for the check to be meaningful.
        QVERIFY(dates.size() > 150);
        qsizetype checked = 0;
        for (const qint64 date : dates) {
            const QString day = DateLabel::day(QDateTime::fromMSecsSinceEpoch(date, QTimeZone::utc()).date());
            // The rows the reply gives: every series begun by then, by
            // value, equal values in the series' order.
            QList<std::pair<QString, test::Bar>> expected;
            // Pairs `series[k]` with `reply.series[k]`, so the test relies on the built series
            // keeping the reply's order.
            for (qsizetype k = 0; k < series.size(); ++k)
                if (const auto bar = test::barAtOrBefore(reply.series[size_t(k)], date))
                    expected.append({series[k].ticker, *bar});
            // A descending, stable sort keeps equal values in series order, the same tie rule the
            // ranks use.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto &a, const auto &b) { return a.second.value > b.second.value; });

            // A height of 1e6 keeps the panel from cutting any row. With nothing pinned or hovered
            // there is a single group, so each row's rank is its place in `expected` plus one.
            const QList<ReadoutRow> rows = readout(series, {}, u"SPY"_s, {}, {}, 1e6, date, {});
            QVERIFY2(rows.size() == expected.size(),
                     qPrintable(u"%1: %2 rows, not %3"_s.arg(day).arg(rows.size()).arg(expected.size())));
            for (const ReadoutRow &row : rows) {
                const auto at = std::find_if(expected.cbegin(), expected.cend(),
                                             [&](const auto &e) { return e.first == row.ticker; });
                QVERIFY2(at != expected.cend(), qPrintable(day + u" "_s + row.ticker));
                if (row.value != at->second.value || row.price != at->second.price
                    || row.rank != int(at - expected.cbegin()) + 1)
                    QFAIL(qPrintable(u"%1 at %2: rank %3 %4, not rank %5 %6"_s.arg(row.ticker, day)
                                         .arg(row.rank.value_or(0)).arg(row.value)
                                         .arg(at - expected.cbegin() + 1).arg(at->second.value)));
                ++checked;
            }
        }
        // Most series must have produced rows, so the test cannot pass on nearly empty readouts.
        QVERIFY(checked > qsizetype(dates.size()) * tickers / 2);
    }

    void readoutNaNGoesLast()
    {
        // NaN sorts after the negative value and still gets a rank, here 3.
        const auto rows = readout({flat(u"N"_s, qQNaN()), flat(u"A"_s, -0.5), flat(u"B"_s, 0.5)}, {}, u"SPY"_s, {}, {},
                                  300, monday, {});
        QCOMPARE(tickers(rows), (QStringList{u"B"_s, u"A"_s, u"N"_s}));
        QCOMPARE(rows[2].rank, 3);
    }

    void readoutCut_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("hovered"); // position by value, -1 none
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("lastShown");
        // 20 rows are given. A height of 300 shows 13 of them plus a summary row reading "+7
        // more", while a height of 100 shows 3 plus "+17 more".
        QTest::newRow("300 holds 14") << 300.0 << -1 << 14 << u"+7 more"_s << u"T12"_s;
        QTest::newRow("100 holds 4") << 100.0 << -1 << 4 << u"+17 more"_s << u"T02"_s;
        // Hovering index 17, rank 18, which lies beyond the cut, puts it in place of the last
        // shown row T12. Hovering a row that is already shown changes nothing.
        QTest::newRow("hovered 18th swapped in") << 300.0 << 17 << 14 << u"+7 more"_s << u"T17"_s;
        QTest::newRow("hovered shown stays") << 300.0 << 3 << 14 << u"+7 more"_s << u"T12"_s;
        // 123 holds the same count as 100, so the capacity steps up only at 124 or more.
        QTest::newRow("under 124 holds 4") << 123.0 << -1 << 4 << u"+17 more"_s << u"T02"_s;
    }
    void readoutCut()
    {
        QFETCH(qreal, height);
        QFETCH(int, hovered);
        QFETCH(int, rows);
        QFETCH(QString, more);
        QFETCH(QString, lastShown);
        QList<ChartSeries> series;
        for (int i = 0; i < 20; ++i)
            series << flat(u"T%1"_s.arg(i, 2, 10, QChar(u'0')), 1.0 - 0.01 * i);
        const auto out = readout(series, {}, u"SPY"_s, {}, {}, height, monday,
                                 hovered < 0 ? std::nullopt : std::optional(series[hovered].ticker));
        QCOMPARE(out.size(), rows);
        // The summary row carries the "+N more" text as its ticker, with no rank and a transparent
        // colour.
        QCOMPARE(out.last().ticker, more);
        QCOMPARE(out.last().rank, std::nullopt);
        QCOMPARE(out.last().color, QColor(Qt::transparent));
        QCOMPARE(out[rows - 2].ticker, lastShown);
        if (hovered == 17) {
            QCOMPARE(out[rows - 2].rank, 18);
            QVERIFY(out[rows - 2].isHovered);
        }
    }

    void marketCaps_data()
    {
        QTest::addColumn<int>("daysOld");
        QTest::addColumn<bool>("known");
        // The end is 2025-06-06 20:00 UTC and `now` is that day's midnight plus `daysOld`. Caps
        // count at 6 days and even in the future, but not at 7 or 8.
        QTest::newRow("6 days") << 6 << true;
        QTest::newRow("8 days") << 8 << false;
        QTest::newRow("exactly 7 days") << 7 << false;
        QTest::newRow("in the future") << -2 << true;
    }
    void marketCaps()
    {
        QFETCH(int, daysOld);
        QFETCH(bool, known);
        Comparison c;
        c.end = u"2025-06-06T20:00:00Z"_s;
        // A uses its own row cap. B has none, so it comes from the universe. The benchmark row's
        // cap is included too.
        c.rows = {RankRow{.ticker = u"A"_s, .name = {}, .marketCap = 1e9}, RankRow{.ticker = u"B"_s, .name = {}}};
        c.benchmarkRow = RankRow{.ticker = u"SPY"_s, .name = {}, .marketCap = 5e11};
        Universe universe{{u"B"_s, TickerInfo{.symbol = u"B"_s, .name = {}, .marketCap = 2e9}}};
        const QDateTime now = QDateTime(QDate(2025, 6, 6), QTime(0, 0), Qt::UTC).addDays(daysOld);
        const auto caps = currentCaps(c, universe, now);
        QCOMPARE(caps.isEmpty(), !known);
        if (known)
            QCOMPARE(caps, (Caps{{u"A"_s, 1e9}, {u"B"_s, 2e9}, {u"SPY"_s, 5e11}}));

        // Scaled by the price at the date over the newest price (10 → 14).
        const auto rows = readout({flat(u"A"_s, 0.1), flat(u"B"_s, 0.2)}, {}, u"SPY"_s, {}, caps, 300, monday, {});
        QCOMPARE(rows[1].marketCap.has_value(), known);
        if (known)
            QCOMPARE(*rows[1].marketCap, 1e9 * 10.0 / 14.0);
    }

    void marketCapNeedsAPositiveLastPrice()
    {
        ChartSeries s = flat(u"A"_s, 0.1);
        // A newest price of zero, or no newest price at all, leaves the row without a cap, because
        // that price is what the cap is divided by.
        s.points.last().price = 0.0;
        auto rows = readout({s}, {}, u"SPY"_s, {}, {{u"A"_s, 1e9}}, 300, monday, {});
        QVERIFY(!rows[0].marketCap);
        s.points.last().price = std::nullopt;
        rows = readout({s}, {}, u"SPY"_s, {}, {{u"A"_s, 1e9}}, 300, monday, {});
        QVERIFY(!rows[0].marketCap);
        // No comparison, or an end that does not parse as a date, gives no caps.
        QCOMPARE(currentCaps(std::nullopt, {}, QDateTime::currentDateTimeUtc()), Caps{});
        Comparison bad;
        bad.end = u"June"_s;
        QVERIFY(currentCaps(bad, {}, QDateTime::currentDateTimeUtc()).isEmpty());
    }

    // MARK: panel

    void panelPlace_data()
    {
        // The plot spans x 100..500 from y 20. The panel is 286 wide, sits 8 below the plot's top
        // and takes 17 per row plus 34, which is 85 for 3 rows.
        QTest::addColumn<qreal>("cursorX");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<qreal>("x");
        // While the cursor is less than 326 past the plot's left edge (x < 426), the panel sits at
        // the right at 500 − 294 = 206. From 426 on, or with a fixed date, it sits at the left at
        // 108.
        QTest::newRow("within 326: right") << 425.9 << false << 500.0 - 294;
        QTest::newRow("at 326: left") << 426.0 << false << 108.0;
        QTest::newRow("fixed date: left") << 0.0 << true << 108.0;
    }
    void panelPlace()
    {
        QFETCH(qreal, cursorX);
        QFETCH(bool, fixed);
        QFETCH(qreal, x);
        const QRectF r = panelRect(QRectF(100, 20, 400, 300), cursorX, fixed, 3);
        QCOMPARE(r, QRectF(x, 28, 286, 17 * 3 + 34));
        // The content origin is inset 10 across and 8 down from the panel's corner.
        QCOMPARE(panelOrigin(r), QPointF(x + 10, 36));
    }

    // MARK: script

    void parse_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Script::Plan>("plan");
        using namespace Script;
        // The accepted forms are `label:T`, `line:T@fraction` with exactly one @, a bare finite
        // number and the lowercase word `sweep`. Anything else, including NaN, infinities,
        // overflow, leading blanks and the empty string, gives an empty Plan.
        QTest::newRow("label") << u"label:AAPL"_s << Plan{.label = Label{u"AAPL"_s}};
        QTest::newRow("line") << u"line:MSFT@0.5"_s << Plan{.line = Line{u"MSFT"_s, 0.5}};
        QTest::newRow("line, first @") << u"line:A@0.25@1"_s << Plan{};
        QTest::newRow("line without @") << u"line:MSFT"_s << Plan{};
        QTest::newRow("line, nan") << u"line:MSFT@nan"_s << Plan{};
        QTest::newRow("number") << u"0.25"_s << Plan{.position = Position{0.25}};
        QTest::newRow("exponent") << u"1e-1"_s << Plan{.position = Position{0.1}};
        QTest::newRow("plus sign") << u"+0.5"_s << Plan{.position = Position{0.5}};
        QTest::newRow("nan") << u"nan"_s << Plan{};
        QTest::newRow("inf") << u"inf"_s << Plan{};
        QTest::newRow("-infinity") << u"-infinity"_s << Plan{};
        QTest::newRow("huge") << u"1e999"_s << Plan{};
        QTest::newRow("blank around") << u" 0.5"_s << Plan{};
        QTest::newRow("sweep") << u"sweep"_s << Plan{.sweep = true};
        QTest::newRow("Sweep") << u"Sweep"_s << Plan{};
        QTest::newRow(" sweep") << u" sweep"_s << Plan{};
        QTest::newRow("empty") << QString() << Plan{};
    }
    void parse()
    {
        QFETCH(QString, value);
        QFETCH(Script::Plan, plan);
        QCOMPARE(Script::parse(value), plan);
    }

    void choose()
    {
        using namespace Script;
        const ChartMapper g = geometry();
        // Two spots share ticker A. The step uses the first one, at y 120, and places x at 520, 20
        // right of the plot.
        const QList<LabelSpot> labels{{u"A"_s, 120}, {u"A"_s, 140}};
        const QList<ChartSeries> series{flat(u"A"_s, 100), flat(u"B"_s, 50, 3)};
        QCOMPARE(Script::choose(Script::parse(u"label:A"_s), labels, series, g), (Step{Step::Kind::label, 1000, {520, 120}}));
        QCOMPARE(Script::choose(Script::parse(u"label:Z"_s), labels, series, g), Step{});
        // The middle of the axis is the third date: 4 below line A there.
        QCOMPARE(Script::choose(Script::parse(u"line:A@0.5"_s), labels, series, g), (Step{Step::Kind::line, 1500, {300, 204}}));
        // B has no point at that date: nothing.
        QCOMPARE(Script::choose(Script::parse(u"line:B@0.5"_s), labels, series, g), Step{});
        // A position is a fraction of the plot's width at half its height: 0.25 gives x 100 + 100
        // = 200. It is not clamped, so 1.2 gives 580.
        QCOMPARE(Script::choose(Script::parse(u"0.25"_s), labels, series, g), (Step{Step::Kind::position, 0, {200, 150}}));
        QCOMPARE(Script::choose(Script::parse(u"1.2"_s), labels, series, g), (Step{Step::Kind::position, 0, {580, 150}}));
        QCOMPARE(Script::choose(Script::parse(u"sweep"_s), labels, series, g), (Step{Step::Kind::sweep, 3000, {}}));
        // A zero-width plot yields no step for a line.
        ChartMapper empty = g;
        empty.plot.setWidth(0);
        QCOMPARE(Script::choose(Script::parse(u"line:A@0.5"_s), labels, series, empty), Step{});
        // Indices 0, 450 and 1199 land at 0, 1/2 and 299/300 of the width, all at mid-height.
        QCOMPARE(sweepPoint(g.plot, 0), QPointF(100, 150));
        QCOMPARE(sweepPoint(g.plot, 450), QPointF(300, 150));
        QCOMPARE(sweepPoint(g.plot, 1199), QPointF(100 + 400.0 * 299 / 300, 150));
    }
};

// Builds the application object that the tests need and runs every private slot of the class.
QTEST_MAIN(TestChartHover)
#include "tst_charthover.moc"
