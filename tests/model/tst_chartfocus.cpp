/*
 * Exercises ChartFocus, which reports a pinned ticker set, a hovered ticker, the last ticker
 * pinned and three flags (chart hovering, hover from chart, scrolling). Pin changes are reported
 * twice, through one replaceable callback and through the pinnedChanged signal, and the checks
 * show both fire together and only when the set really changes. Hover changes go through
 * hoveredChanged. focusedTicker and highlighted combine hovered, pinned and lastPinned.
 */
#include "model/ChartFocus.h"

#include <QSignalSpy>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {
using Pins = QSet<QString>;

// Records every call of the pinned-change callback.
struct CallbackLog {
    // One entry per callback call, in call order, each holding the pinned set passed to it.
    QList<Pins> calls;
    void attach(ChartFocus &focus)
    {
        // The lambda holds this, so the log must stay alive while focus can still change its pins.
        focus.setOnPinnedChange([this](const Pins &pins) { calls.append(pins); });
    }
};
} // namespace

class TestChartFocus : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        ChartFocus focus;
        QVERIFY(focus.pinned().isEmpty());
        QVERIFY(!focus.hovered() && !focus.lastPinned() && !focus.focusedTicker());
        QVERIFY(!focus.chartHovering() && !focus.hoverFromChart() && !focus.isScrolling());
        QVERIFY(focus.highlighted().isEmpty());
        // No callback is installed by default; the getter is tested as a bool.
        QVERIFY(!focus.onPinnedChange());
    }

    void toggleCallsOncePerChange()
    {
        ChartFocus focus;
        CallbackLog log;
        log.attach(focus);
        QSignalSpy pinnedSpy(&focus, &ChartFocus::pinnedChanged);

        focus.toggle(u"AAPL"_s);
        QCOMPARE(focus.pinned(), Pins{u"AAPL"_s});
        QCOMPARE(focus.lastPinned(), u"AAPL"_s);
        // The callback receives the whole set after the change, not the toggled ticker.
        QCOMPARE(log.calls, QList<Pins>{Pins{u"AAPL"_s}});

        focus.toggle(u"AAPL"_s);
        QVERIFY(focus.pinned().isEmpty());
        QCOMPARE(focus.lastPinned(), u"AAPL"_s); // kept after unpinning
        QCOMPARE(log.calls, (QList<Pins>{Pins{u"AAPL"_s}, Pins{}}));
        QCOMPARE(pinnedSpy.count(), 2);
    }

    void assignmentWithoutChangeCallsNothing()
    {
        ChartFocus focus;
        // QSet order is unspecified, so either member may become lastPinned; the check accepts
        // both.
        focus.setPinned({u"A"_s, u"B"_s});
        const auto last = focus.lastPinned();
        QVERIFY(last == u"A"_s || last == u"B"_s);
        CallbackLog log;
        log.attach(focus);
        QSignalSpy pinnedSpy(&focus, &ChartFocus::pinnedChanged);

        // The same set in another order is equal, so neither this nor forgetting an unknown ticker
        // counts as a change.
        focus.setPinned({u"B"_s, u"A"_s});
        focus.forget(u"Z"_s); // neither pinned nor hovered
        QVERIFY(log.calls.isEmpty());
        QCOMPARE(pinnedSpy.count(), 0);
        QCOMPARE(focus.lastPinned(), last);

        // A removal does not move lastPinned.
        focus.setPinned({u"A"_s});
        QCOMPARE(focus.lastPinned(), last);
        QCOMPARE(log.calls, QList<Pins>{Pins{u"A"_s}});
    }

    void callbackSeesUpdatedState()
    {
        ChartFocus focus;
        std::optional<QString> lastSeen;
        // Reading lastPinned inside the callback shows it is already updated when the callback
        // runs.
        focus.setOnPinnedChange([&](const Pins &) { lastSeen = focus.lastPinned(); });
        focus.toggle(u"MSFT"_s);
        QCOMPARE(lastSeen, u"MSFT"_s);
        // Removing the callback stops the calls.
        focus.setOnPinnedChange({});
        focus.toggle(u"NVDA"_s);
        QCOMPARE(lastSeen, u"MSFT"_s);
    }

    void focusedTicker()
    {
        ChartFocus focus;
        focus.toggle(u"A"_s);
        focus.toggle(u"C"_s);
        focus.toggle(u"B"_s);
        // With several pinned, the focus is the last one pinned, not the first added.
        QCOMPARE(focus.focusedTicker(), u"B"_s);
        focus.toggle(u"B"_s);
        // lastPinned names B, no longer pinned: the smallest pinned ticker.
        QCOMPARE(focus.lastPinned(), u"B"_s);
        QCOMPARE(focus.focusedTicker(), u"A"_s);

        ChartFocus second;
        second.toggle(u"A"_s);
        second.toggle(u"B"_s);
        QCOMPARE(second.focusedTicker(), u"B"_s); // the last pinned, though A sorts first

        second.setPinned({u"A"_s});
        second.setHovered(u"C"_s);
        // A hovered ticker outranks the pins in focusedTicker, and highlighted is the union of
        // pinned and hovered, so hovering a pinned ticker adds nothing.
        QCOMPARE(second.focusedTicker(), u"C"_s);
        QCOMPARE(second.highlighted(), (Pins{u"A"_s, u"C"_s}));
        second.setHovered(u"A"_s);
        QCOMPARE(second.highlighted(), Pins{u"A"_s});
    }

    void hoverRules()
    {
        ChartFocus focus;
        QSignalSpy hoverSpy(&focus, &ChartFocus::hoveredChanged);
        focus.hover(u"B"_s, true);
        focus.hover(u"B"_s, true);
        QCOMPARE(focus.hovered(), u"B"_s);
        // Hovering the same ticker again emits nothing, so the spy counts one.
        QCOMPARE(hoverSpy.count(), 1);
        focus.hover(u"A"_s, false); // another ticker: nothing
        QCOMPARE(focus.hovered(), u"B"_s);
        focus.hover(u"B"_s, false);
        QVERIFY(!focus.hovered());

        focus.setHoverFromChart(true);
        focus.setChartHovering(true);
        focus.hover(u"A"_s, true);
        focus.setPinned({u"P"_s});
        // Entering scrolling clears hovered and chartHovering but leaves hoverFromChart and the
        // pins as they were.
        focus.setScrolling(true);
        QVERIFY(!focus.hovered());
        QVERIFY(!focus.chartHovering());
        QVERIFY(focus.hoverFromChart());
        QCOMPARE(focus.pinned(), Pins{u"P"_s});
        focus.hover(u"A"_s, true); // ignored while scrolling
        QVERIFY(!focus.hovered());
        focus.setScrolling(false);
        QVERIFY(!focus.hovered() && !focus.chartHovering()); // nothing restored
        focus.hover(u"A"_s, true);
        QCOMPARE(focus.hovered(), u"A"_s);
    }

    void forgetAndReset()
    {
        ChartFocus focus;
        CallbackLog log;
        log.attach(focus);
        focus.setPinned({u"A"_s, u"B"_s});
        focus.setHovered(u"A"_s);
        focus.forget(u"A"_s);
        QCOMPARE(focus.pinned(), Pins{u"B"_s});
        QVERIFY(!focus.hovered());
        // Two calls: one for setPinned, one for forget dropping A; forgetting the hovered ticker
        // also clears the hover.
        QCOMPARE(log.calls.size(), 2);

        focus.setChartHovering(true);
        focus.reset();
        QVERIFY(focus.pinned().isEmpty());
        // reset empties the pins, giving a third call, but keeps the flags and lastPinned.
        QCOMPARE(log.calls.size(), 3);
        QVERIFY(focus.chartHovering()); // flags stay
        QVERIFY(focus.lastPinned().has_value());

        // Nothing pinned: no callback, but hovered is still written.
        focus.setHovered(u"C"_s);
        QSignalSpy hoverSpy(&focus, &ChartFocus::hoveredChanged);
        focus.reset();
        QCOMPARE(log.calls.size(), 3);
        QVERIFY(!focus.hovered());
        QCOMPARE(hoverSpy.count(), 1);
        // hovered is already empty here, yet the count rises to 2: reset emits hoveredChanged on
        // every call.
        focus.reset();
        QCOMPARE(hoverSpy.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestChartFocus)
#include "tst_chartfocus.moc"
