// What a screen reader reads of a loaded page: the accessible tree that Qt
// serves to AT-SPI, walked in process through the same interfaces, and the
// keyboard's place in the painted views as the tree reports it.
#include "model/ChartFocus.h"
#include "store/FeatureFlags.h"
#include "store/StoreHarness.h"
#include "support/AccessibleTree.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/LegendView.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/page/ComparisonView.h"
#include "ui/page/PeriodBar.h"
#include "ui/page/PillButton.h"
#include "ui/page/PresetsBar.h"
#include "ui/page/SectionJumpBar.h"
#include "ui/page/SummaryStrip.h"
#include "ui/rankings/MultiPeriodGrid.h"
#include "ui/rankings/RankingTable.h"

#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// Ten symbols for one list against SPY, so the rankings hold ten other lines plus the benchmark;
// that is where the "of 11" in the rank and chart texts below comes from.
const QStringList tenTickers{"AAPL", "MSFT", "NVDA", "GOOGL", "AMZN", "META", "TSLA", "AVGO", "KO", "PEP"};

// The tests dereference what this returns without checking, so every object passed in must have an
// accessible interface.
QAccessibleInterface *of(QObject *object) { return QAccessible::queryAccessibleInterface(object); }

// Keeps only direct children of the given role, in child order, so the tests can compare counts
// and sequences of labels while skipping rows or items of other roles.
QStringList childNames(QAccessibleInterface *iface, QAccessible::Role role)
{
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *child = iface->child(i); child->role() == role)
            names.append(child->text(QAccessible::Name));
    return names;
}

} // namespace

// Each test gets a fresh harness, API variable, flags and view from init, and cleanup destroys
// them in reverse order of creation.
class AccessibilityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreHarness> h;
    // KESTRELVIEW_API points at the harness market's origin for as long as this member lives; it
    // is reset in cleanup.
    std::unique_ptr<ScopedEnv> api;
    // Built from CSV-like rows that give relatedTickers free access, and handed to the view
    // through Services.
    std::unique_ptr<FeatureFlags> flags;
    std::unique_ptr<ComparisonView> view;
    // What the views announced, as screen readers would be told.
    QList<std::pair<QAccessible::Event, QAccessibleInterface *>> announcements;

    // Matches on the exact interface pointer as well as the event type, so the target must be the
    // same interface object the view reported in its event.
    bool announced(QAccessible::Event type, QAccessibleInterface *target) const
    {
        return announcements.contains(std::pair{type, target});
    }

    // A loaded page of ten tickers against SPY.
    void load()
    {
        h->writeLists({StoreHarness::makeList("Ten", tenTickers, 1, "SPY")});
        Store &store = h->openAndStart();
        // The harness is settled before the view exists, so the view is built over a started
        // store.
        h->settle();
        // The view keeps pointers to the harness's defaults and tips and to the fixture's flags,
        // which is why cleanup resets the view before those owners.
        view = std::make_unique<ComparisonView>(
            store, ComparisonView::Services{.defaults = h->defaults.get(), .tips = h->tips.get(), .flags = flags.get()});
        view->resize(1100, 900);
        view->show();
        QTest::qWaitForWindowExposed(view.get());
        // Loaded state alone is not enough: the wait for ten other lines makes sure the table has
        // its rows before the tree is walked.
        QTRY_COMPARE_WITH_TIMEOUT(view->state(), PageState::loaded, backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->findChild<RankingTable *>()->otherLines().size() == 10, backgroundLimitMs);
    }

private slots:
    void init()
    {
        // Cleared first so events from an earlier test can never satisfy announced().
        announcements.clear();
        a11y::observeAnnouncements(
            [this](QAccessibleEvent *event) { announcements.append({event->type(), event->accessibleInterface()}); });
        h = std::make_unique<StoreHarness>();
        // Depends on h's market, so it must come after h is created.
        api = std::make_unique<ScopedEnv>("KESTRELVIEW_API", h->market.origin().toString().toUtf8());
        // Reads *h->defaults, so it also comes after h.
        flags = std::make_unique<FeatureFlags>(FeatureFlags::rowsFromText(u"key,access\nrelatedTickers,free\n"_s), false,
                                               *h->defaults, FeatureFlags::Environment{});
    }
    void cleanup()
    {
        // The observer captures this; detaching it first keeps tear-down events out of
        // announcements.
        a11y::observeAnnouncements({});
        view.reset();
        flags.reset();
        api.reset();
        h.reset();
    }

    // Every control a keyboard can reach has a name, and the painted views
    // read as what they show.
    void tree()
    {
        load();
        ComparisonView &view = *this->view;
        // A loaded page exposes well over a hundred accessible nodes; a much smaller count means
        // parts of the tree are not wired up.
        QVERIFY(tree::walk(&view).size() > 100);
        const QStringList unnamed = tree::unnamedFocusable(&view);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));

        // The rankings table: a header row naming the columns and the sort,
        // the benchmark's row, then one row per ticker with its cells.
        QAccessibleInterface *table = of(view.findChild<RankingTable *>());
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Rankings"));
        const RankingTable &ranking = *view.findChild<RankingTable *>();
        QVERIFY(ranking.benchmarkLine());
        // At least a header row, the benchmark row and ten ticker rows.
        QVERIFY(table->childCount() >= 12);
        QAccessibleInterface *header = table->child(0);
        QCOMPARE(header->childCount(), 10);
        QCOMPARE(header->child(0)->role(), QAccessible::ColumnHeader);
        QStringList headers = childNames(header, QAccessible::ColumnHeader);
        QCOMPARE(headers.first(), QStringLiteral("Rank"));
        QVERIFY2(headers.contains(QStringLiteral("Return, sorted descending")), qPrintable(headers.join(u'|')));
        QCOMPARE(table->child(1)->text(QAccessible::Description), QStringLiteral("Benchmark"));
        for (int i = 0; i < 10; ++i) {
            const RankingTable::Line &line = ranking.otherLines().at(i);
            // Ticker rows start at child 2, after the header and the benchmark row, in the table's
            // current order.
            QAccessibleInterface *row = table->child(2 + i);
            QCOMPARE(row->role(), QAccessible::Row);
            QVERIFY(row->text(QAccessible::Name).startsWith(line.row.ticker + u' '));
            QCOMPARE(row->childCount(), 10);
            // Each cell names its line: read down a column, it says whose value it is.
            const QString of = line.row.ticker + u", "_s;
            QCOMPARE(row->child(0)->text(QAccessible::Name), of + u"Rank, "_s + QString::number(line.rank));
            // The second cell reads the same as its row, so moving across to it says which line it
            // is.
            QCOMPARE(row->child(1)->text(QAccessible::Name), row->text(QAccessible::Name));
            // Checks that child lookup and parent lookup agree in both directions for a cell.
            QCOMPARE(row->indexOfChild(row->child(3)), 3);
            QCOMPARE(row->child(3)->parent(), row);
            // Net return with its rank among the ten and the benchmark.
            QVERIFY2(QRegularExpression(u"^"_s + QRegularExpression::escape(of) + u"Return, [+−]?[0-9.,]+%, rank [0-9]+ of 11$"_s)
                         .match(row->child(4)->text(QAccessible::Name))
                         .hasMatch(),
                     qPrintable(row->child(4)->text(QAccessible::Name)));
        }
        // Sorting from the header, as a screen reader presses it.
        QAccessibleInterface *tickerHeader = header->child(1);
        // Pressing the ticker column header must switch the sort to ticker ascending, and the
        // header's own name must say so.
        tickerHeader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(ranking.sort().column, RankingTableModel::Column::ticker);
        QVERIFY(header->child(1)->text(QAccessible::Name).endsWith(QStringLiteral("sorted ascending")));

        // The grid: a header of its columns, then a row per line.
        QAccessibleInterface *grid = of(view.findChild<MultiPeriodGrid *>());
        QCOMPARE(grid->role(), QAccessible::Table);
        // Only the text before the first comma is compared, since the rest of the header name
        // varies.
        QCOMPARE(grid->child(0)->child(0)->text(QAccessible::Name).section(u',', 0, 0), QStringLiteral("Ticker"));
        QCOMPARE(grid->child(2)->child(0)->text(QAccessible::Name),
                 view.findChild<MultiPeriodGrid *>()->otherLines().at(0).row.ticker);

        // The legend's chips: "AAPL, rank 2, +10.7%", pressable, with a menu.
        QTRY_COMPARE_WITH_TIMEOUT(view.findChild<TickerLegend *>()->visible().size(), 11, 10000);
        QAccessibleInterface *legend = of(view.findChild<TickerLegend *>());
        QStringList chips = childNames(legend, QAccessible::Button);
        const QRegularExpression chip(QStringLiteral("^[A-Z]+, rank ([0-9]+), [+−]?[0-9.,]+%$"));
        QStringList ranked;
        for (const QString &name : chips)
            if (const auto m = chip.match(name); m.hasMatch())
                ranked.append(m.captured(1));
        QVERIFY2(ranked.size() == 10, qPrintable(chips.join(u'|')));
        QCOMPARE(ranked.first(), QStringLiteral("1"));
        QAccessibleInterface *first = legend->child(0);
        QVERIFY(first->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        QVERIFY(!first->state().checked);
        // Pressing a chip pins it, which shows up as the checked state.
        first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(first->state().checked);
        // The pinned ticker, the first comma field of the chip name, is checked again in the
        // chart's text further down.
        const QString pinned = first->text(QAccessible::Name).section(u',', 0, 0);

        // The summary cards.
        QAccessibleInterface *summary = of(view.findChild<SummaryStrip *>());
        const QStringList cards = childNames(summary, QAccessible::StaticText);
        // Four cards: the first names the leader and the third the benchmark.
        QCOMPARE(cards.size(), 4);
        QVERIFY2(cards.first().startsWith(QStringLiteral("Leader: ")), qPrintable(cards.join(u'|')));
        QVERIFY(cards.at(2).startsWith(QStringLiteral("Benchmark: SPY ")));

        // The chart sums up the comparison and reads the pinned ticker's value.
        QAccessibleInterface *chart = of(view.findChild<ComparisonChart *>());
        QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("Returns chart"));
        const QString description = chart->text(QAccessible::Description);
        QVERIFY2(description.contains(QStringLiteral("of 11 tickers")) && description.contains(QStringLiteral("Leader: "))
                     && description.contains(QStringLiteral("Benchmark: SPY")),
                 qPrintable(description));
        // value(0) gives an empty string when the chart has no static-text child, so the check
        // fails instead of crashing.
        QVERIFY(childNames(chart, QAccessible::StaticText).value(0).startsWith(pinned + u' '));

        // The controls that pick one of a few say which one is picked.
        auto *tabs = view.findChild<RankingsTabs *>();
        QAccessibleInterface *metrics = of(tabs->tab(RankingsTab::metrics));
        QAccessibleInterface *multi = of(tabs->tab(RankingsTab::multiPeriod));
        QCOMPARE(metrics->role(), QAccessible::PageTab);
        QVERIFY(metrics->state().checked && !multi->state().checked);
        multi->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Tab selection lands later, hence the retrying comparison, while the scale change below
        // is checked at once through the store.
        QTRY_COMPARE_WITH_TIMEOUT(tabs->selection(), RankingsTab::multiPeriod, 10000);
        QVERIFY(multi->state().checked && !metrics->state().checked);

        QAccessibleInterface *scale = of(view.findChild<ScaleToggle *>());
        QCOMPARE(scale->text(QAccessible::Name), QStringLiteral("Scale"));
        QCOMPARE(childNames(scale, QAccessible::RadioButton), (QStringList{"Linear", "Log"}));
        QVERIFY(scale->child(0)->state().checked && !scale->child(1)->state().checked);
        scale->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(h->store->logScale());
        QVERIFY(scale->child(1)->state().checked && !scale->child(0)->state().checked);

        auto *presets = view.findChild<PresetsBar *>();
        int checked = 0;
        for (const Timeframe t : timeframe::allCases) {
            // Timeframes without a preset button yield null and are skipped; among the rest, only
            // one year must be checked.
            if (PillButton *chip = presets->presetButton(t)) {
                QCOMPARE(of(chip)->role(), QAccessible::RadioButton);
                QCOMPARE(of(chip)->state().checked, t == Timeframe::oneYear);
                // The bool adds 0 or 1, so the count below proves exactly one preset is checked.
                checked += of(chip)->state().checked;
            }
        }
        QCOMPARE(checked, 1);
    }

    // The line under the keyboard is the table's focused, selected row, and
    // each move or pin is announced for the item it concerns.
    void keyboardRow()
    {
        load();
        ComparisonView &view = *this->view;
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto *ranking = view.findChild<RankingTable *>();
        // TabFocusReason gives the table focus as a Tab key press would, which puts the keyboard
        // on a header cell.
        ranking->setFocus(Qt::TabFocusReason);
        QAccessibleInterface *table = of(ranking);
        // Tab lands on the header; down to the benchmark and the first line.
        QTRY_COMPARE_WITH_TIMEOUT(table->focusChild(), table->child(0)->child(1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(announced(QAccessible::Focus, table->child(0)->child(1)), 10000);
        // Two Down presses: the first reaches the benchmark row, the second the first ticker row
        // at child 2.
        QTest::keyClick(ranking, Qt::Key_Down);
        QTest::keyClick(ranking, Qt::Key_Down);
        QAccessibleInterface *row = table->child(2);
        QCOMPARE(table->focusChild(), row);
        QVERIFY(row->state().focused);
        QVERIFY(row->state().selected);
        // Only the focused row is selected; its neighbour is not.
        QVERIFY(!table->child(3)->state().selected);
        QTRY_VERIFY_WITH_TIMEOUT(announced(QAccessible::Focus, row), 10000);
        // Focus must be announced only for the row that got it, not for the row below.
        QVERIFY(!announced(QAccessible::Focus, table->child(3)));
        // Space pins the focused row, which must be announced as a state change on that row.
        QTest::keyClick(ranking, Qt::Key_Space);
        QVERIFY(row->state().checked);
        QVERIFY(announced(QAccessible::StateChanged, row));

        auto *legend = view.findChild<TickerLegend *>();
        legend->setFocus(Qt::TabFocusReason);
        // Two Right presses after focusing the legend leave the keyboard on the second chip.
        QTest::keyClick(legend, Qt::Key_Right);
        QTest::keyClick(legend, Qt::Key_Right);
        QAccessibleInterface *chips = of(legend);
        QCOMPARE(chips->focusChild(), chips->child(1));
        QVERIFY(chips->child(1)->state().focused);
        QTRY_VERIFY_WITH_TIMEOUT(announced(QAccessible::Focus, chips->child(1)), 10000);
        QTest::keyClick(legend, Qt::Key_Space);
        // The chip's checked state arrives later, so it is polled.
        QTRY_VERIFY_WITH_TIMEOUT(chips->child(1)->state().checked, 10000);
        QVERIFY(announced(QAccessible::StateChanged, chips->child(1)));
    }
};

// Creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
