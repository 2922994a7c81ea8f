// The ticker legend on a real store: following the list, hover, pins,
// the header, the benchmark chip, the chip menu, removal, auto-expansion
// with the added ring, and pictures of a 201-chip legend.
#include "model/ChartFocus.h"
#include "model/Contrast.h"
#include "model/Palette.h"
#include "model/Timeframe.h"
#include "page/PageHarness.h"
#include "support/HeardFocus.h"
#include "support/KeyRecorder.h"
#include "support/PaintedText.h"
#include "support/SampleUniverse.h"
#include "ui/chart/LegendBenchmarkChip.h"
#include "ui/chart/LegendCanvas.h"
#include "ui/chart/LegendChipOverlay.h"
#include "ui/chart/LegendHeader.h"
#include "ui/chart/LegendView.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/Appearance.h"
#include "ui/common/MenuItems.h"
#include "ui/common/UsageHint.h"
#include "ui/common/HelpButton.h"
#include "ui/chart/LegendLayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// Universe symbols other than the benchmark, in table order.
QStringList symbols(int count, int skip = 0)
{
    // Walks the sample universe in table order, dropping SPY, then dropping the first `skip`
    // remaining symbols, and stops once `count` are collected. For example, symbols(1, 199) gives
    // the symbol right after the last one of symbols(199), so a test can add a ticker that is not
    // yet in its list. A count of 0 never matches after an append, so it returns every remaining
    // symbol, and a universe shorter than `count` gives a shorter list.
    QStringList out;
    for (const SampleTicker &t : sampleUniverse(0, 1)) {
        if (t.symbol == u"SPY")
            continue;
        // The decrement is a post-decrement, so with skip 2 the first two non-benchmark symbols
        // are passed over and the third is the first kept.
        if (skip-- > 0)
            continue;
        out.append(t.symbol);
        if (out.size() == count)
            break;
    }
    return out;
}

// A window holding the legend over a key recorder, as the page would.
struct Host {
    // The initialiser list passes `focus` and `window` to the legend, which works only because
    // those members are declared, and so constructed, before `legend` and `keys`. The legend and
    // the recorder are children of the window. Destroying the window therefore deletes them while
    // `focus` still exists.
    Host(Store &store, int width = 900) : legend(new TickerLegend(store, focus, &window)), keys(new KeyRecorder(&window))
    {
        // The legend sits above the key recorder in one column. Key events the legend does not
        // take can reach the recorder, and moving the mouse onto the recorder moves it off the
        // legend.
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(28, 8, 28, 8);
        column->addWidget(legend);
        column->addWidget(keys);
        column->addStretch();
        window.resize(width, 520);
        window.show();
        window.activateWindow();
        // Later pointer and key events need a mapped, exposed window. A failure here is recorded,
        // and the constructor returns early.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // A chip's centre in the legend.
    QPoint centre(int visibleIndex) const
    {
        // Chip frames are in chip-area coordinates, so the legend's chip origin is added before
        // taking the centre. toPoint rounds to whole pixels for QTest's mouse events.
        return (legend->chipOrigin() + legend->visible().at(visibleIndex).frame.center()).toPoint();
    }
    int indexOf(const QString &ticker) const
    {
        // This is a linear scan over the visible chips only. A ticker hidden by the collapsed
        // legend gives -1. The benchmark entry is skipped, so a ticker that is also the benchmark
        // resolves to its ordinary chip.
        for (qsizetype i = 0; i < legend->visible().size(); ++i) {
            const LegendEntry &e = legend->entries().at(legend->visible().at(i).entry);
            if (e.ticker == ticker && !e.isBenchmark)
                return int(i);
        }
        return -1;
    }
    // Positions of the ordinary chips (not the benchmark's) among the visible.
    QList<int> ordinary() const
    {
        // The tests index chips through this list. With it, arrow-key and hover checks do not
        // depend on where the benchmark chip falls among the visible ones.
        QList<int> out;
        for (qsizetype i = 0; i < legend->visible().size(); ++i)
            if (!legend->entries().at(legend->visible().at(i).entry).isBenchmark)
                out.append(int(i));
        return out;
    }
    QString ticker(int visibleIndex) const
    {
        // Maps a visible position to its entry and then to that entry's ticker. This also works
        // for the benchmark chip.
        return legend->entries().at(legend->visible().at(visibleIndex).entry).ticker;
    }

    // The declaration order matters: focus and window must precede legend and keys, because the
    // constructor hands them to the legend.
    ChartFocus focus;
    QWidget window;
    TickerLegend *legend;
    KeyRecorder *keys;
};

// Gives a compact text form of the entries, for membership checks. A benchmark SPY with a rank
// reads "[SPY]#", a ranked KO reads "KO#", and an unranked AAPL reads "AAPL".
QStringList describe(const QList<LegendEntry> &entries)
{
    QStringList out;
    for (const LegendEntry &e : entries)
        out.append((e.isBenchmark ? u"["_s + e.ticker + u"]"_s : e.ticker) + (e.rank ? u"#"_s : QString()));
    return out;
}

} // namespace

class TestLegendView : public QObject {
    Q_OBJECT

private slots:
    // Checks that the legend rebuilds from the store on a selection change. It compares the legend
    // with the same legend::entries function the store's current list and comparison feed.
    void followsTheStore()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        Host h(p.store());
        p.loaded();
        // The legend's entries must be exactly what legend::entries derives. Here that is three
        // tickers plus the benchmark chip, which is why the next check expects 4.
        QCOMPARE(h.legend->entries(), legend::entries(p.current(), p.store().comparison()));
        QCOMPARE(h.legend->entries().size(), 4);
        QVERIFY(h.legend->editable());
        QCOMPARE(h.legend->header()->shownCount(), u"4 tickers · ranked by return"_s);
        QVERIFY(h.legend->header()->benchmarkHintShown());
        QVERIFY(h.legend->benchmarkChip()->isVisible());
        QCOMPARE(h.legend->benchmarkChip()->benchmark(), u"SPY"_s);
        QVERIFY(!h.legend->showAllButton()->isVisible());

        // Another list: its chips and count.
        const int narrow = 230, narrowBefore = h.legend->heightForWidth(narrow);
        // Selecting a list alone is not enough: the refresh and the harness's load step have to
        // run before the entries change.
        p.store().setSelection(SidebarItem::list(p.other.id));
        p.store().refresh();
        p.loaded();
        QCOMPARE(h.legend->entries(), legend::entries(p.current(), p.store().comparison()));
        // Its height at another width is of its own chips, as when laid out at that width.
        const int narrowAfter = h.legend->heightForWidth(narrow);
        // The narrow height must change with the list. A height cached from the old chips would
        // fail here.
        QVERIFY(narrowAfter != narrowBefore);
        const int wide = h.legend->width();
        // Laying the legend out at the narrow width must give the same height heightForWidth
        // predicted. The widths are then restored so the remaining checks run at the window's
        // width.
        h.legend->resize(narrow, h.legend->height());
        QCOMPARE(h.legend->heightForWidth(narrow), narrowAfter);
        h.legend->resize(wide, h.legend->height());
        QVERIFY(describe(h.legend->entries()).contains(u"KO#"_s));
        QCOMPARE(h.legend->header()->shownCount(), u"2 tickers · ranked by return"_s);

        // A curated collection: no benchmark hint, no chevron.
        QString featured;
        // Looks for the first curated collection whose benchmark is not among its tickers. The
        // benchmark then shows only as the separate benchmark chip.
        for (const FeaturedGroup &group : p.store().featuredGroups())
            for (const auto &collection : group.collections) {
                const auto curated = p.store().list(SidebarItem::featured(collection.id));
                // The isEmpty test keeps the first match; later matches are ignored.
                if (featured.isEmpty() && curated && !curated->tickers.contains(curated->benchmark))
                    featured = collection.id;
            }
        QVERIFY(!featured.isEmpty());
        p.store().setSelection(SidebarItem::featured(featured));
        p.store().refresh();
        // Editability and the benchmark hint follow the selection at once, before the harness's
        // load step runs.
        QVERIFY(!h.legend->editable());
        QVERIFY(!h.legend->header()->benchmarkHintShown());
        p.loaded();
        QVERIFY(h.legend->benchmarkChip()->isVisible());
        QVERIFY(h.legend->benchmarkChip()->chevron()->isHidden());
        // The curated benchmark chip is 20 narrower than an editable one of the same texts.
        const LegendEntry benchmark = *std::find_if(h.legend->entries().cbegin(), h.legend->entries().cend(),
                                                    [](const LegendEntry &e) { return e.isBenchmark; });
        // Built twice from the same single benchmark entry, the editable layout's frame is 20
        // wider than the curated one.
        QCOMPARE(ChipLayout({benchmark}, 800, true).items[0].frame.width()
                     - ChipLayout({benchmark}, 800, false).items[0].frame.width(),
                 20.0);
        // The curated chip widget's width is the non-editable layout width, rounded to whole
        // pixels.
        QCOMPARE(h.legend->benchmarkChip()->width(), qRound(ChipLayout({benchmark}, 800, false).items[0].frame.width()));
        PageHarness::snapshot(h.window, u"legend-curated"_s);
    }

    // Uses the canvas's render count to tell a bare hover, which moves only the overlay, from a
    // change that repaints every chip.
    void hoverPinsAndCanvasDrawing()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s});
        p.loaded();
        Host h(p.store());
        LegendCanvas *canvas = h.legend->canvas();
        const QList<int> chips = h.ordinary();
        QCOMPARE(chips.size(), 4);
        // Grabbing forces a paint, so `drawn` is a settled baseline rather than a count still
        // rising from the first show.
        h.window.grab();
        const int drawn = canvas->renders();
        QVERIFY(drawn > 0);

        // Hovering with nothing pinned: the hovered ticker follows, the chips are not drawn again.
        QTest::mouseMove(h.legend, h.centre(chips[0]));
        // The legend updates hover from real mouse moves, so the test waits rather than reading
        // hoverIndex at once.
        QTRY_COMPARE_WITH_TIMEOUT(h.legend->hoverIndex(), std::optional(chips[0]), 10000);
        QCOMPARE(h.focus.hovered(), h.ticker(chips[0]));
        QVERIFY(h.legend->overlay()->isVisible());
        // The overlay is placed on the hovered chip's frame in legend coordinates, which means the
        // frame shifted by the chip origin.
        QCOMPARE(h.legend->overlay()->chipFrame(), h.legend->visible().at(chips[0]).frame.translated(h.legend->chipOrigin()));
        QVERIFY(h.legend->removeButton()->isVisible());
        QTest::mouseMove(h.legend, h.centre(chips[1]));
        QTRY_COMPARE_WITH_TIMEOUT(h.legend->hoverIndex(), std::optional(chips[1]), 10000);
        QCOMPARE(h.focus.hovered(), h.ticker(chips[1]));
        h.window.grab();
        // With nothing pinned, moving the hover changed only the overlay, so the render count must
        // not grow.
        QCOMPARE(canvas->renders(), drawn);

        // A click on the highlight pins, a second unpins.
        QTest::mouseClick(h.legend->overlay(), Qt::LeftButton, {},
                          h.legend->overlay()->mapFrom(h.legend, h.centre(chips[1])));
        QCOMPARE(h.focus.pinned(), QSet<QString>{h.ticker(chips[1])});
        h.window.grab();
        // Pinning changes how every chip is drawn, so the canvas must render again.
        QVERIFY(canvas->renders() > drawn);
        // While pinned, moving the hover redraws (the fading follows it).
        int now = canvas->renders();
        QTest::mouseMove(h.legend, h.centre(chips[2]));
        QTRY_COMPARE_WITH_TIMEOUT(h.legend->hoverIndex(), std::optional(chips[2]), 10000);
        h.window.grab();
        QVERIFY(canvas->renders() > now);

        // The pinned chip in full colour, the others faded.
        h.legend->pointerAt(std::nullopt);
        QCOMPARE(h.focus.hovered(), std::nullopt);
        const QImage image = PageHarness::snapshot(h.window, u"legend-pinned"_s);
        // Samples a chip 1.5 pixels in from its left edge at its vertical centre, in window
        // coordinates, where the chip's colour strip is expected.
        const auto strip = [&](int i) {
            const QRectF f = h.legend->visible().at(i).frame.translated(h.legend->chipOrigin());
            // The picture's pixels are device pixels.
            const QPointF at = h.legend->mapTo(&h.window, QPointF(f.left() + 1.5, f.center().y()));
            // The grabbed image is in device pixels, so window coordinates are scaled by its
            // device pixel ratio before reading a pixel.
            return image.pixelColor((at * image.devicePixelRatio()).toPoint());
        };
        // The sum of absolute RGB differences is used; 0 means equal colours.
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // Series colours are indexed by the ticker's position in the list's tickers, not by its
        // visible chip position.
        const QColor pinnedColour = Palette::seriesColor(p.current().tickers.indexOf(h.ticker(chips[1])));
        const QColor fadedColour = Palette::seriesColor(p.current().tickers.indexOf(h.ticker(chips[2])));
        // The pinned chip's strip must be within 30 of its own series colour. The unpinned one
        // must be more than 60 away from its own, which shows it was faded.
        QVERIFY2(distance(strip(chips[1]), pinnedColour) < 30, qPrintable(strip(chips[1]).name()));
        QVERIFY2(distance(strip(chips[2]), fadedColour) > 60, qPrintable(strip(chips[2]).name()));

        now = canvas->renders();
        // The pointer is put back on the pinned chip first, so the overlay is over it when
        // clicked.
        QTest::mouseMove(h.legend, h.centre(chips[1]));
        QTest::mouseClick(h.legend->overlay(), Qt::LeftButton, {},
                          h.legend->overlay()->mapFrom(h.legend, h.centre(chips[1])));
        QVERIFY(h.focus.pinned().isEmpty());
        h.window.grab();
        QVERIFY(canvas->renders() > now);

        // Leaving the legend clears its hover.
        QTest::mouseMove(h.keys, QPoint(5, 5));
        QTRY_COMPARE_WITH_TIMEOUT(h.legend->hoverIndex(), std::nullopt, 10000);
        QCOMPARE(h.focus.hovered(), std::nullopt);
        QVERIFY(!h.legend->overlay()->isVisible());

        // The page starting to scroll lets go of the hovered chip; while it
        // scrolls, hovering changes nothing of the page's hover.
        h.legend->pointerAt(QPointF(h.centre(chips[0])));
        QCOMPARE(h.legend->hoverIndex(), std::optional(chips[0]));
        // Starting to scroll drops the hover synchronously. A later pointerAt during the scroll is
        // then ignored for both the legend and the focus.
        h.focus.setScrolling(true);
        QCOMPARE(h.legend->hoverIndex(), std::nullopt);
        QVERIFY(!h.legend->overlay()->isVisible());
        h.legend->pointerAt(QPointF(h.centre(chips[0])));
        QCOMPARE(h.legend->hoverIndex(), std::nullopt);
        QCOMPARE(h.focus.hovered(), std::nullopt);
    }

    // The remove button must remove the hovered ticker without the click also reaching the chip
    // and pinning it.
    void removeButtonRemovesWithoutPinning()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        p.loaded();
        Host h(p.store());
        const int i = h.indexOf(u"MSFT"_s);
        // AAPL and NVDA are pinned but MSFT is not, so any pin change caused by the click would
        // show up in the spy.
        h.focus.setPinned({u"AAPL"_s, u"NVDA"_s});
        QTest::mouseMove(h.legend, h.centre(i));
        QTRY_COMPARE_WITH_TIMEOUT(h.legend->hoverIndex(), std::optional(i), 10000);
        LegendRemoveButton *button = h.legend->removeButton();
        const QRectF chip = h.legend->visible().at(i).frame.translated(h.legend->chipOrigin());
        // The button extends 4 pixels beyond removebutton::square of the chip on every side.
        QCOMPARE(QRectF(button->geometry()).adjusted(4, 4, -4, -4), removebutton::square(chip));
        QCOMPARE(button->toolTip(), u"<qt>Remove MSFT</qt>"_s);
        // On the way to the button the chip stays hovered.
        QTest::mouseMove(button, button->rect().center());
        QCOMPARE(h.legend->hoverIndex(), std::optional(i));
        PageHarness::snapshot(h.window, u"legend-remove-button"_s);

        // The click removes and leaves the pins alone.
        QSignalSpy pins(&h.focus, &ChartFocus::pinnedChanged);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(p.current().tickers, (QStringList{u"AAPL"_s, u"NVDA"_s}));
        // Removing an unpinned ticker emits no pinnedChanged at all.
        QCOMPARE(pins.size(), 0);
        // The hover is dropped with the removed chip, so neither the legend nor the focus keeps
        // MSFT.
        QCOMPARE(h.legend->hoverIndex(), std::nullopt);
        QVERIFY(h.focus.hovered() != u"MSFT"_s);
        // Two tickers plus the benchmark chip remain.
        QCOMPARE(h.legend->entries().size(), 3);

        // A pinned ticker is unpinned as it goes.
        const int n = h.indexOf(u"NVDA"_s);
        h.legend->pointerAt(QPointF(h.centre(n)));
        QCOMPARE(h.focus.hovered(), u"NVDA"_s);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(p.current().tickers, QStringList{u"AAPL"_s});
        // Removing the pinned NVDA unpins only NVDA, so AAPL stays pinned.
        QCOMPARE(h.focus.pinned(), QSet<QString>{u"AAPL"_s});
        QCOMPARE(h.focus.hovered(), std::nullopt);
    }

    // Escape goes to the legend only while something is pinned; otherwise it passes on to the
    // focused view.
    void headerPinsResetAndEscape()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        p.loaded();
        Host h(p.store());
        // Key events reach the recorder only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        LegendHeader *header = h.legend->header();
        h.keys->setFocus();
        // Nothing pinned: Escape goes on to the focused view.
        QVERIFY(!header->resetShown());
        QCOMPARE(header->highlightedText(), QString());
        QTest::keyClick(h.keys, Qt::Key_Escape);
        // With no pins the Escape reached the recorder.
        QCOMPARE(h.keys->keys, QList<int>{Qt::Key_Escape});

        h.focus.setPinned({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        // A hover is also set, to check that the Escape clears the hover together with the pins.
        h.focus.setHovered(u"MSFT"_s);
        QCOMPARE(header->highlightedText(), u"3 highlighted"_s);
        QVERIFY(header->resetShown());
        QCOMPARE(header->resetButton()->toolTip(), u"Clear highlights and show every line (Esc)"_s);
        PageHarness::snapshot(h.window, u"legend-header-pinned"_s);
        QTest::keyClick(h.keys, Qt::Key_Escape);
        QVERIFY(h.focus.pinned().isEmpty());
        QCOMPARE(h.focus.hovered(), std::nullopt);
        // The recorder still holds only the first Escape, so the second was taken by the legend.
        QCOMPARE(h.keys->keys.size(), 1);
        QVERIFY(!header->resetShown());

        h.focus.setPinned({u"AAPL"_s});
        QCOMPARE(header->highlightedText(), u"1 highlighted"_s);
        // The reset button clears the pins the same way the Escape does.
        QTest::mouseClick(header->resetButton(), Qt::LeftButton);
        QVERIFY(h.focus.pinned().isEmpty());
    }

    void keyboardMovesPinsAndOpensTheMenu()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        p.loaded();
        Host h(p.store());
        h.legend->setFocus();
        // The first Right lands on the first ordinary chip and the second on the next one. The
        // benchmark chip is not part of this arrow sequence.
        QTest::keyClick(h.legend, Qt::Key_Right);
        QTest::keyClick(h.legend, Qt::Key_Right);
        // The second ordinary chip; the benchmark chip takes its own focus.
        const QList<int> ordinary = h.ordinary();
        QCOMPARE(h.legend->hoverIndex(), std::optional(ordinary.at(1)));
        const QString chosen = h.ticker(ordinary.at(1));
        QCOMPARE(h.legend->overlay()->ticker(), chosen);
        QCOMPARE(h.focus.hovered(), chosen);
        // Left then Right returns to the same chip, so the Space pins `chosen`.
        QTest::keyClick(h.legend, Qt::Key_Left);
        QTest::keyClick(h.legend, Qt::Key_Right);
        QTest::keyClick(h.legend, Qt::Key_Space);
        QCOMPARE(h.focus.pinned(), QSet<QString>{chosen});
        PageHarness::snapshot(h.window, u"legend-keyboard"_s);
    }

    // The keyboard's chip goes on with its ticker when the chips are made
    // anew, or takes the chip now at its place when its ticker goes. A chip
    // object a reader has read never stands for another ticker: the reader
    // is told which object the keyboard is on, and Space pins its ticker.
    void keyboardChipFollowsItsTicker_data()
    {
        // `from` counts Right presses minus one; `shift` picks the expected chip as before.at(from
        // + shift).
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("from");  // the keyboard's chip among the ordinary ones
        QTest::addColumn<int>("shift"); // where the chip it ends on was, from there
        QTest::newRow("refresh reorders") << u"refresh"_s << 2 << 0;
        QTest::newRow("period change") << u"period"_s << 2 << 0;
        // ORCL is added and the keyboard's chip keeps its ticker, so shift is 0.
        QTest::newRow("ticker added") << u"added"_s << 4 << 0;
        // The third chip's ticker goes, and the chip that takes its place is the one that was
        // fourth.
        QTest::newRow("its ticker removed") << u"removed"_s << 2 << 1;
        // The last of six chips goes; with no chip after it, the keyboard moves to the one before.
        QTest::newRow("the last chip removed") << u"removed elsewhere"_s << 5 << -1;
    }

    void keyboardChipFollowsItsTicker()
    {
        QFETCH(QString, change);
        QFETCH(int, from);
        QFETCH(int, shift);
        // Six tickers give six ordinary chips, enough for every `from` in the data.
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"KO"_s, u"PEP"_s, u"AMZN"_s});
        p.loaded();
        Host h(p.store());
        HeardFocus heard;
        // The legend's accessible interface is how a screen reader sees the chips and the
        // keyboard's position.
        QAccessibleInterface *legend = QAccessible::queryAccessibleInterface(h.legend);
        const auto ordinary = [&] {
            QStringList out;
            for (const int i : h.ordinary())
                out.append(h.ticker(i));
            return out;
        };
        // The chip objects as a reader has them: each with the ticker it read.
        const auto readChips = [&] {
            QHash<QAccessible::Id, QString> out;
            for (int i = 0; i < legend->childCount(); ++i)
                if (QAccessibleInterface *chip = legend->child(i); chip && chip->role() == QAccessible::Button
                                                                  && !chip->object())
                    out.insert(QAccessible::uniqueId(chip), chip->text(QAccessible::Name).section(u',', 0, 0));
            return out;
        };
        // The focus child's name, or an empty string when nothing has accessible focus.
        const auto keyboardChip = [&] {
            QAccessibleInterface *chip = legend->focusChild();
            return chip ? chip->text(QAccessible::Name) : QString();
        };
        // The window is made active and given tab focus so that the accessible focus and the
        // reader's notices follow the keys.
        QApplication::setActiveWindow(&h.window);
        h.legend->setFocus(Qt::TabFocusReason);
        // Runs from + 1 presses, because the first press lands on ordinary chip 0.
        for (int i = 0; i <= from; ++i)
            QTest::keyClick(h.legend, Qt::Key_Right);
        const QStringList before = ordinary();
        QCOMPARE(before.size(), 6);
        const QString held = before.at(from);
        const QString expected = before.at(from + shift);
        // A chip's accessible name begins with its ticker and a comma, so "held, " matches only
        // that ticker and not a longer one with the same start.
        QVERIFY2(keyboardChip().startsWith(held + u", "_s), qPrintable(keyboardChip()));
        // The test waits until the reader has heard the initial focus, then clears what it heard.
        // After that, only what the change causes is recorded.
        QTRY_VERIFY_WITH_TIMEOUT(!heard.names.isEmpty(), 10000);
        const QHash<QAccessible::Id, QString> read = readChips();
        QCOMPARE(read.size(), 6);
        heard.names.clear();
        heard.objects.clear();

        if (change == u"refresh") {
            // Refreshing with the clock five months back changes the returns, and so the ranked
            // order.
            p.h.market.setNow(StoreHarness::fixedNow().addMonths(-5));
            p.store().refresh(true);
        } else if (change == u"period") {
            p.store().setTimeframe(Timeframe::threeYear);
        } else if (change == u"added") {
            p.store().addTickers({u"ORCL"_s});
        } else if (change == u"removed") {
            // From the chip's own menu.
            h.legend->remove(held);
        } else {
            p.store().removeTickers({held});
        }
        p.loaded();
        const QStringList after = ordinary();
        // Unless the held ticker was removed, it must have moved. Otherwise keeping the same index
        // would pass without showing that the chip follows its ticker.
        if (!change.startsWith(u"removed"_s))
            QVERIFY2(after.indexOf(held) != from, qPrintable(before.join(u' ') + u" → "_s + after.join(u' ')));
        QVERIFY2(keyboardChip().startsWith(expected + u", "_s), qPrintable(keyboardChip()));
        // The hover, the overlay and the focus all move to the expected ticker along with the
        // accessible focus.
        QCOMPARE(h.legend->hoverIndex(), std::optional(h.indexOf(expected)));
        QCOMPARE(h.legend->overlay()->ticker(), expected);
        QCOMPARE(h.focus.hovered(), expected);
        // No object read before reads as another ticker now.
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            if (QAccessibleInterface *chip = QAccessible::accessibleInterface(it.key()); chip && chip->isValid())
                QVERIFY2(chip->text(QAccessible::Name).startsWith(*it + u", "_s),
                         qPrintable(*it + u" reads "_s + chip->text(QAccessible::Name)));
        // The reader hears the object the keyboard is on, by its name now.
        QTRY_VERIFY2_WITH_TIMEOUT(!heard.names.isEmpty() && heard.names.last() == keyboardChip(),
                                  qPrintable(heard.names.join(u'\n') + u" / "_s + keyboardChip()), 10000);
        QCOMPARE(heard.objects.last(), QAccessible::uniqueId(legend->focusChild()));
        // The picture names come from the data tag with spaces turned into dashes, taken once in
        // light and once in dark.
        const QString picture = u"legend-keyboard-after-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        PageHarness::snapshot(h.window, picture + u"-light"_s);
        h.window.setPalette(Appearance::darkPalette());
        PageHarness::snapshot(h.window, picture + u"-dark"_s);

        // Space acts on the chip the keyboard ended on. The reader is told of its checked state
        // under that chip's name.
        QTest::keyClick(h.legend, Qt::Key_Space);
        QCOMPARE(h.focus.pinned(), QSet<QString>{expected});
        QVERIFY(!heard.checked.isEmpty());
        QVERIFY2(heard.checked.last().name.startsWith(expected + u", "_s), qPrintable(heard.checked.last().name));
        QVERIFY(heard.checked.last().checked);
    }

    void chipMenu()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        p.loaded();
        Host h(p.store());
        const int i = h.indexOf(u"NVDA"_s);
        // NVDA is hovered first so the overlay is on it, and then pinned, which makes its first
        // menu item an unpin.
        h.legend->pointerAt(QPointF(h.centre(i)));
        h.focus.setPinned({u"NVDA"_s});
        // The caller owns the menu menu() returns, so it is held in a unique_ptr.
        std::unique_ptr<QMenu> menu(h.legend->overlay()->menu(nullptr));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(texts, (QStringList{u"Unpin NVDA"_s, u"Make NVDA the Benchmark"_s, u"-"_s, u"Remove NVDA"_s}));
        QVERIFY(isDestructive(*menu->actions().last()));
        QVERIFY(!isDestructive(*menu->actions().first()));
        // Outside text: "&" shows as itself, with no shortcut letter.
        h.legend->overlay()->setChip(u"A&B"_s, Qt::red, QRectF(0, 0, 80, 27));
        std::unique_ptr<QMenu> amp(h.legend->overlay()->menu(nullptr));
        QStringList ampTexts;
        for (QAction *action : amp->actions()) {
            ampTexts.append(action->isSeparator() ? u"-"_s : action->text());
            QVERIFY(QKeySequence::mnemonic(action->text()).isEmpty());
        }
        // A&B is not pinned, so the first item reads "Pin".
        QCOMPARE(ampTexts, (QStringList{u"Pin A&&B"_s, u"Make A&&B the Benchmark"_s, u"-"_s, u"Remove A&&B"_s}));
        // The overlay was moved to A&B, so NVDA is hovered again before the first menu's benchmark
        // item is triggered.
        h.legend->pointerAt(QPointF(h.centre(i)));
        menu->actions().at(1)->trigger();
        // Making NVDA the benchmark also takes it out of the list's tickers.
        QCOMPARE(p.current().benchmark, u"NVDA"_s);
        QCOMPARE(p.current().tickers, (QStringList{u"AAPL"_s, u"MSFT"_s}));

        // A curated collection's menu holds the pin item alone.
        const QString featured = p.store().featuredGroups().first().collections.first().id;
        p.store().setSelection(SidebarItem::featured(featured));
        p.store().refresh();
        p.loaded();
        // On a curated collection the first visible chip is hovered. The remove button stays
        // hidden there, and the menu offers only the pin item.
        h.legend->pointerAt(QPointF(h.centre(0)));
        const QString ticker = h.legend->overlay()->ticker();
        QVERIFY(!ticker.isEmpty());
        QVERIFY(!h.legend->removeButton()->isVisible());
        menu.reset(h.legend->overlay()->menu(nullptr));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), u"Pin "_s + ticker);
    }

    // Own and curated lists wrap at the legend's width alike: a chip that
    // ends exactly at the right edge stays on its row, and the remove button
    // of such a chip stays inside the legend.
    void wrapPointIsTheSameForOwnAndCurated()
    {
        PageHarness p(symbols(12));
        p.loaded();
        Host h(p.store());
        for (const bool own : {true, false}) {
            if (!own) {
                const QString featured = p.store().featuredGroups().first().collections.first().id;
                p.store().setSelection(SidebarItem::featured(featured));
                p.store().refresh();
                p.loaded();
            }
            QCOMPARE(h.legend->editable(), own);
            const QList<ChipLayout::Size> sizes = ChipLayout::sizes(h.legend->entries(), own);
            QVERIFY(sizes.size() >= 3);
            // Three chip widths and the two gaps between them add up exactly, so at this width the
            // third chip ends on the right edge.
            const qreal exact = sizes[0].width + ChipLayout::spacing + sizes[1].width + ChipLayout::spacing
                                + sizes[2].width;
            h.legend->setFixedWidth(int(exact));
            QTRY_COMPARE_WITH_TIMEOUT(h.legend->width(), int(exact), 10000);
            // The third chip stays on the first row and the fourth wraps, for own and curated
            // lists alike.
            QCOMPARE(h.legend->chipLayout().items.at(2).row, 0);
            QCOMPARE(h.legend->chipLayout().items.at(3).row, 1);
            if (own) {
                // The benchmark chip may be the third visible chip. In that case the first
                // ordinary chip is hovered instead, because only ordinary chips get a remove
                // button.
                const int i = h.ordinary().contains(2) ? 2 : h.ordinary().first();
                h.legend->pointerAt(QPointF(h.centre(i)));
                QVERIFY(h.legend->removeButton()->isVisible());
                // A remove button on a chip at the right edge must still end inside the legend.
                QVERIFY(h.legend->removeButton()->geometry().right() < h.legend->width());
            }
        }
    }

    // The hints sit together at their natural width, the help button right
    // after them; the spare width goes to the end of the line.
    void headerKeepsItsHintsTogether()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s});
        p.loaded();
        // At 1500 wide there is plenty of spare width, which shows where it goes.
        Host h(p.store(), 1500);
        LegendHeader *header = h.legend->header();
        QList<UsageHint *> hints = header->findChildren<UsageHint *>();
        QCOMPARE(hints.size(), 2);
        // The hints are sorted by their x position, so hints[0] is the leftmost whatever order
        // findChildren gave.
        std::sort(hints.begin(), hints.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        HelpButton *help = header->findChild<HelpButton *>();
        QVERIFY(help);
        for (UsageHint *hint : hints)
            QCOMPARE(hint->width(), hint->sizeHint().width());
        // geometry().right() + 1 is the first column past a widget, so each gap here is exactly 8
        // pixels.
        QCOMPARE(hints[1]->x() - (hints[0]->geometry().right() + 1), 8);
        QCOMPARE(help->x() - (hints[1]->geometry().right() + 1), 8);
        // With the help button in the header's left half, the spare width was left at the end of
        // the line rather than spread between the items.
        QVERIFY(help->geometry().right() < header->width() / 2);
        PageHarness::snapshot(h.window, u"legend-header-wide"_s);
    }

    // At the page's narrowest the count line keeps every word; the hints
    // after it give way first.
    void headerKeepsItsCountWhole()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s, u"NVDA"_s});
        p.loaded();
        Host h(p.store(), 680); // a 1020 window with the sidebar at its widest
        LegendHeader *header = h.legend->header();
        ElidedLabel *count = nullptr;
        // The count label is found by its text; the header's other elided labels do not match.
        for (ElidedLabel *label : header->findChildren<ElidedLabel *>())
            if (label->text() == header->shownCount())
                count = label;
        QVERIFY(count);
        // The count must show as one whole line equal to the full count text, neither wrapped nor
        // elided.
        QTRY_VERIFY_WITH_TIMEOUT(count->shownLines() == QStringList{header->shownCount()}, 10000);
        // The hints give way by staying inside the header's width instead of pushing past it.
        for (UsageHint *hint : header->findChildren<UsageHint *>())
            QVERIFY(hint->geometry().right() < header->width());
        PageHarness::snapshot(h.window, u"legend-header-narrow"_s);
    }

    void benchmarkChip()
    {
        PageHarness p({u"AAPL"_s, u"MSFT"_s});
        p.loaded();
        Host h(p.store());
        LegendBenchmarkChip *chip = h.legend->benchmarkChip();
        QVERIFY(chip->isVisible());
        QCOMPARE(chip->toolTip(), u"<qt>Benchmark · every ticker is compared against SPY</qt>"_s);

        // A click toggles its pin; the pointer over it hovers it.
        QTest::mouseMove(chip, QPoint(20, 14));
        QTRY_VERIFY_WITH_TIMEOUT(chip->hovering(), 10000);
        QCOMPARE(h.focus.hovered(), u"SPY"_s);
        QCOMPARE(h.legend->hoverIndex(), std::nullopt);
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(20, 14));
        QCOMPARE(h.focus.pinned(), QSet<QString>{u"SPY"_s});
        PageHarness::snapshot(h.window, u"legend-benchmark-pinned"_s);
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(20, 14));
        QVERIFY(h.focus.pinned().isEmpty());

        // The editor: the raw draft goes to the store, which trims and upper-cases it.
        QVERIFY(chip->chevron()->isVisible());
        // The chevron opens the editor without touching the pins.
        QTest::mouseClick(chip->chevron(), Qt::LeftButton);
        QVERIFY(h.focus.pinned().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(chip->editing(), 10000);
        LegendBenchmarkEditor *editor = chip->editor();
        QCOMPARE(editor->field()->text(), u"SPY"_s);
        QCOMPARE(editor->field()->placeholderText(), u"SPY"_s);
        PageHarness::snapshot(*editor, u"legend-benchmark-editor"_s);
        editor->field()->clear();
        // The draft is typed with spaces and in lower case. The store, not the editor, turns " qqq
        // " into QQQ.
        QTest::keyClicks(editor->field(), u" qqq "_s);
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QCOMPARE(p.current().benchmark, u"QQQ"_s);
        QVERIFY(!chip->editing());
        QCOMPARE(chip->benchmark(), u"QQQ"_s);

        // A blank draft or an unknown symbol changes nothing; the editor closes anyway.
        for (const QString &draft : {u"   "_s, u"ZZZZZZ"_s}) {
            chip->openEditor();
            editor->field()->setText(draft);
            QTest::keyClick(editor->field(), Qt::Key_Return);
            QVERIFY(!chip->editing());
            QCOMPARE(p.current().benchmark, u"QQQ"_s);
        }

        // Quick picks, always all five.
        chip->openEditor();
        // The reopened editor starts from the current benchmark.
        QCOMPARE(editor->field()->text(), u"QQQ"_s);
        // Every quick pick has a button, and clicking DIA applies it and closes the editor.
        for (const QString &pick : LegendBenchmarkEditor::quickPicks)
            QVERIFY(editor->pick(pick));
        QTest::mouseClick(editor->pick(u"DIA"_s), Qt::LeftButton);
        QCOMPARE(p.current().benchmark, u"DIA"_s);
        QVERIFY(!chip->editing());

        // Closed by the platform: nothing applied.
        chip->openEditor();
        editor->field()->setText(u"IWM"_s);
        editor->hide();
        QVERIFY(!chip->editing());
        QCOMPARE(p.current().benchmark, u"DIA"_s);
    }

    // The legend's button texts read at 4.5 : 1: "Show all" and its count on
    // the capsule's brand tint, the header's Reset on the page.
    void buttonTextsRead_data()
    {
        // There are six rows: each of three button texts, in light and in dark.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("text");
        for (const bool dark : {false, true})
            for (const char *text : {"Show all", "more", "Reset"})
                QTest::addRow("%s %s", dark ? "dark" : "light", text) << dark << QString::fromLatin1(text);
    }
    void buttonTextsRead()
    {
        QFETCH(bool, dark);
        QFETCH(QString, text);
        std::unique_ptr<QAbstractButton> button;
        if (text == u"Reset"_s) {
            button = std::make_unique<LegendTextButton>(u"arrow.counterclockwise"_s, u"Reset"_s);
        } else {
            // One show-all button serves both the label row and the "more" row; only the sampled
            // area differs.
            auto showAll = std::make_unique<LegendShowAllButton>();
            showAll->setState(false, 200, 150);
            button = std::move(showAll);
        }
        // The default QPalette stands for light; dark uses the app's dark palette.
        button->setPalette(dark ? Appearance::darkPalette() : QPalette());
        // The button is sized to its size hint, so the sample areas fall at fixed offsets from its
        // edges.
        button->resize(button->sizeHint());
        const int w = button->width(), h = button->height();
        // Past the symbol; the label's start; the count before the chevron.
        const QRect area = text == u"Reset"_s  ? QRect(17, 2, w - 19, h - 4)
                           : text == u"more"_s ? QRect(w - 71, 3, 45, h - 6)
                                               : QRect(12, 3, 60, h - 6);
        // The contrast is measured from the grabbed image within the sample area only. The ratio
        // must reach Contrast::smallText.
        const PaintedText painted = paintedText(button->grab().toImage(), area);
        QVERIFY2(painted.ratio >= Contrast::smallText, qPrintable(painted.describe()));
    }

    void justAddedExpandsAndRings()
    {
        // 199 symbols plus the benchmark give 200 entries, too many to show at 760 wide, so the
        // legend starts collapsed.
        PageHarness p(symbols(199));
        p.loaded();
        Host h(p.store(), 760);
        QVERIFY(h.legend->collapsed());
        QCOMPARE(h.legend->showAllButton()->label(), u"Show all 200 tickers"_s);
        // The "more" count is the number of entries not visible while collapsed.
        QCOMPARE(h.legend->showAllButton()->more(),
                 u"+%1 more"_s.arg(h.legend->entries().size() - h.legend->visible().size()));
        QVERIFY(!h.legend->ring()->animating());

        // This is the next universe symbol after the 199 in the list, so it is new to it.
        const QString added = symbols(1, 199).first();
        // Adding a ticker expands the legend at once. It also starts one ring on the added chip's
        // frame, in chip-area coordinates.
        p.store().addTickers({added});
        QVERIFY(h.legend->expanded());
        QVERIFY(h.legend->ring()->animating());
        QCOMPARE(h.legend->ring()->rings().size(), 1);
        QCOMPARE(h.legend->ring()->rings().first(), h.legend->visible().at(h.indexOf(added)).frame);
        // When the ring ends its list empties, and the legend stays expanded with the "Show fewer"
        // label.
        QTRY_VERIFY_WITH_TIMEOUT(!h.legend->ring()->animating(), 10000);
        QVERIFY(h.legend->ring()->rings().isEmpty());
        QCOMPARE(h.legend->showAllButton()->label(), u"Show fewer"_s);
    }

    void pictures201()
    {
        // 200 symbols plus the benchmark give 201 entries.
        PageHarness p(symbols(200));
        p.loaded();
        // The page's width at the main window's minimum size.
        Host h(p.store(), 800);
        QCOMPARE(h.legend->entries().size(), 201);
        QVERIFY(h.legend->collapsed());
        // Collapsed, the chip area has this fixed height, and the fade shows that more chips
        // follow.
        QCOMPARE(h.legend->chipAreaHeight(), 93.0);
        QVERIFY(h.legend->fade()->isVisible());
        QCOMPARE(h.legend->showAllButton()->label(), u"Show all 201 tickers"_s);
        // Two chips are pinned so that the pictures show pinned and faded chips together.
        h.focus.setPinned({h.ticker(0), h.ticker(4)});
        PageHarness::snapshot(h.window, u"legend201-collapsed-light"_s);

        QTest::mouseClick(h.legend->showAllButton(), Qt::LeftButton);
        QVERIFY(h.legend->expanded());
        QVERIFY(!h.legend->fade()->isVisible());
        QCOMPARE(h.legend->visible().size(), 201);
        // Expanded, the chip area's height follows from the number of layout rows, and every one
        // of the 201 chips is visible.
        QCOMPARE(h.legend->chipAreaHeight(), legend::areaHeight(h.legend->chipLayout().rows));
        QCOMPARE(h.legend->showAllButton()->label(), u"Show fewer"_s);
        // The window is grown to fit the expanded legend with 60 to spare, and the test waits for
        // the layout so the picture holds every chip.
        h.window.resize(h.window.width(), h.legend->heightForWidth(h.legend->width()) + 60);
        QTRY_COMPARE_WITH_TIMEOUT(h.legend->height(), h.legend->heightForWidth(h.legend->width()), 10000);
        PageHarness::snapshot(h.window, u"legend201-expanded-light"_s);

        // A switch to dark while running draws the chips again in dark colours.
        const int before = h.legend->canvas()->renders();
        h.window.setPalette(Appearance::darkPalette());
        const QImage dark = PageHarness::snapshot(h.window, u"legend201-expanded-dark"_s);
        QVERIFY(h.legend->canvas()->renders() > before);
        // The ticker text is light on dark.
        QVERIFY(Palette::isDark(h.legend->canvas()->palette()));
        // Collapsing again and shrinking the window back gives the collapsed dark picture once the
        // layout settles.
        QTest::mouseClick(h.legend->showAllButton(), Qt::LeftButton);
        h.window.resize(h.window.width(), 320);
        QTRY_VERIFY_WITH_TIMEOUT(h.legend->collapsed(), 10000);
        PageHarness::snapshot(h.window, u"legend201-collapsed-dark"_s);
        // The dark picture is written by snapshot; its image is not otherwise checked.
        Q_UNUSED(dark);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(TestLegendView)
#include "tst_legendview.moc"
