// What a screen reader reads of the application: the accessible tree that
// Qt's AT-SPI bridge serves on the accessibility bus, read over D-Bus from
// another connection, as a screen reader reads it. Set KV_ATSPI_DUMP to a
// folder to get each window's tree there as indented text.
#include "ShellHarness.h"

#include "model/ChartFocus.h"
#include "model/Format.h"
#include "support/AtSpiTree.h"
#include "platform/GlobalHotKey.h"
#include "ui/chart/LegendView.h"
#include "ui/chart/TickerInfoCard.h"
#include "ui/common/ShortcutText.h"
#include "ui/floating/FloatingWidgetView.h"
#include "ui/page/ComparisonView.h"
#include "ui/page/PeriodBar.h"
#include "ui/page/PillButton.h"
#include "ui/page/SectionJumpBar.h"
#include "ui/page/SummaryStrip.h"
#include "ui/page/TickerInput.h"
#include "model/Timeframe.h"
#include "ui/rankings/MultiPeriodChips.h"
#include "ui/rankings/MultiPeriodGrid.h"
#include "ui/rankings/RankingRow.h"
#include "ui/rankings/RankingTable.h"
#include "ui/shell/QuickJumpPalette.h"
#include "ui/shell/SceneWindows.h"
#include "ui/shell/SidebarRows.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using atspi::Node;
using atspi::Role;
using atspi::State;

namespace {

const QStringList tenTickers{u"AAPL"_s, u"MSFT"_s, u"NVDA"_s, u"GOOGL"_s, u"AMZN"_s,
                             u"META"_s, u"TSLA"_s, u"AVGO"_s, u"KO"_s,    u"PEP"_s};

QStringList names(const QList<const Node *> &nodes)
{
    QStringList out;
    for (const Node *node : nodes)
        out.append(node->name);
    return out;
}

// What any window must read as: every control named, no markup read out,
// and no text a sighted user sees read as an empty container.
void checkReadable(const Node &window)
{
    const QStringList unnamed = atspi::unnamedFocusable(window);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    static const QRegularExpression markup(u"<[a-zA-Z/][^>]*>"_s);
    QStringList faults;
    for (const Node *node : window.all()) {
        if (node->description.contains(markup) || node->name.contains(markup))
            faults.append(u"markup: "_s + node->line());
        if (node->is(Role::filler) && !node->name.isEmpty() && node->has(State::showing)
            && !node->has(State::focusable))
            faults.append(u"text read as a container: "_s + node->line());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

const Node *named(const Node &root, Role role, const QString &name)
{
    return root.find([&](const Node &n) { return n.is(role) && n.name == name; });
}

// What a screen reader was told has the keyboard, in order: the objects
// that took the focused state in events libatspi takes.
QStringList focusedPaths(const atspi::Listener &listener)
{
    QStringList out;
    for (const atspi::Event &event : listener.events())
        if (event.intact() && event.member == u"StateChanged"_s && event.kind == u"focused"_s && event.detail1 == 1)
            out.append(event.path);
    return out;
}

// Their names, as they read now (of those that are still there).
QStringList focusedNames(const atspi::Listener &listener)
{
    QStringList out;
    for (const QString &path : focusedPaths(listener))
        if (const std::optional<Node> node = atspi::readObject(path))
            out.append(node->name);
    return out;
}

// The name of the object a screen reader was last told has the keyboard.
QString lastFocusedName(const atspi::Listener &listener)
{
    const QStringList heard = focusedNames(listener);
    return heard.isEmpty() ? QString() : heard.constLast();
}

// What the object at `path` reads as now; nothing when it is gone.
QString nameNow(const QString &path)
{
    const std::optional<Node> node = atspi::readObject(path);
    return node ? node->name : QString();
}

// What the window's notifications said as they showed, in order, as a
// screen reader hears them that gets to their events only now: it reads the
// name of each object then, as the bridge sends only its path.
QStringList announced(const atspi::Listener &listener)
{
    QStringList shown;
    for (const atspi::Event &event : listener.events())
        if (event.intact() && event.member == u"StateChanged"_s && event.kind == u"showing"_s && event.detail1 == 1)
            shown.append(event.path);
    return atspi::namesInRole(shown, Role::notification);
}

// The innermost focused object under `root`: in a table that has the
// keyboard, its row or cell.
const Node *innermostFocused(const Node &root)
{
    const QList<const Node *> all = root.findAll([](const Node &n) { return n.has(State::focused); });
    return all.isEmpty() ? nullptr : all.last();
}

QString rowName(const RankRow &row) { return row.ticker + u' ' + row.name; }

// The main window as `reader` hears it: what it kept, and the rest read now.
std::optional<Node> heardWindow(atspi::Reader &reader)
{
    const std::optional<Node> app = reader.application();
    const Node *window = app ? atspi::window(*app, u"Kestrelview"_s) : nullptr;
    return window ? std::optional(*window) : std::nullopt;
}

// What `reader` keeps that the bus no longer says, once it has heard what
// it was told: nothing when all it keeps holds. (Reading the tree takes a
// while: a deadline, where QTRY would count its readings; it only catches
// a hang.)
QStringList staleOnceHeard(atspi::Reader &reader)
{
    QStringList stale;
    if (!QTest::qWaitFor([&] { return (stale = reader.stale()).isEmpty(); }, backgroundLimitMs))
        return stale;
    return {};
}

QStringList lineTickers(const RankingTable &table)
{
    QStringList out;
    for (const auto &line : table.otherLines())
        out.append(line.row.ticker);
    return out;
}

// The legend's chips in order, the benchmark's left out.
QStringList chipTickers(const TickerLegend &legend)
{
    QStringList out;
    for (const ChipItem &chip : legend.visible())
        if (const LegendEntry &entry = legend.entries().at(chip.entry); !entry.isBenchmark)
            out.append(entry.ticker);
    return out;
}

// Takes the keyboard into `table` and down to its line at `place` (after
// the benchmark's) until the reader hears that line; the object it heard,
// nothing when it heard none.
QString keyboardToLine(RankingTable &table, const atspi::Listener &listener, int place)
{
    table.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&table, Qt::Key_Up); // the top: the first header cell
    for (int i = 0; i < 2 + place; ++i)
        QTest::keyClick(&table, Qt::Key_Down);
    const QString line = rowName(table.otherLines().at(place).row);
    if (!QTest::qWaitFor([&] { return focusedNames(listener).endsWith(line); }, backgroundLimitMs))
        return {};
    return focusedPaths(listener).constLast();
}

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellHarness> shell;

    // The application with a loaded page of `tickers` (ten unless told)
    // against SPY.
    MainWindow &launch(const QStringList &tickers = tenTickers)
    {
        shell = std::make_unique<ShellHarness>();
        shell->backend.writeLists({StoreHarness::makeList(u"Ten"_s, tickers, 1, u"SPY"_s)});
        shell->setFeatures(true);
        shell->launch();
        MainWindow &window = shell->window();
        window.resize(1500, 980);
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&window, backgroundLimitMs)); }();
        const auto loaded = [&] {
            auto *page = qobject_cast<ComparisonView *>(window.detail());
            return page && page->state() == PageState::loaded
                   && window.findChild<RankingTable *>()->otherLines().size() == tickers.size();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(loaded(), backgroundLimitMs); }();
        return window;
    }

    // The same, its window active, as a keyboard user has it.
    MainWindow &launchActive(const QStringList &tickers = tenTickers)
    {
        MainWindow &window = launch(tickers);
        window.activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(&window, backgroundLimitMs)); }();
        return window;
    }

    // Ctrl+1, Ctrl+2, ... on `target` (the list's own period left out),
    // each until it has loaded, until `moved` holds; whether it came to.
    bool periodsUntil(QWidget &target, const std::function<bool()> &moved)
    {
        Store &store = shell->store();
        for (qsizetype p = 0; p < 9; ++p) {
            if (store.list(*store.selection())->preset == timeframe::primary[p])
                continue;
            const QUuid before = store.comparison()->id;
            QTest::keyClick(&target, Qt::Key(Qt::Key_1 + p), Qt::ControlModifier);
            if (!QTest::qWaitFor([&] { return !store.isLoading() && store.comparison() && store.comparison()->id != before; },
                                 backgroundLimitMs))
                return false;
            if (moved())
                return true;
        }
        return false;
    }

    // The window named `title` as the bus has it now.
    std::optional<Node> read(const QString &title, const QString &dump)
    {
        const std::optional<Node> app = atspi::readApplication();
        if (!app)
            return std::nullopt;
        atspi::dumpIfAsked(*app, dump);
        const Node *window = atspi::window(*app, title);
        if (!window)
            qWarning().noquote() << "no window" << title << "among" << names(app->childrenWith(Role::frame));
        return window ? std::optional(*window) : std::nullopt;
    }

private slots:
    void cleanup() { shell.reset(); }

    // The page as a screen reader reads it, and its commands carried out.
    void page()
    {
        MainWindow &main = launch();
        std::optional<Node> window = read(u"Kestrelview"_s, u"mainwindow"_s);
        QVERIFY(window);
        QVERIFY(window->is(Role::frame));
        checkReadable(*window);

        // The rankings table: a header row naming the columns and the sort,
        // the benchmark's row, then a row per ticker with the cells it shows.
        const RankingTable &ranking = *main.findChild<RankingTable *>();
        const Node *table = named(*window, Role::table, u"Rankings"_s);
        QVERIFY(table);
        const QList<const Node *> rows = table->childrenWith(Role::tableRow);
        QCOMPARE(rows.size(), 12);
        // Its table interface gives the same cells by place, under their headers.
        QVERIFY(table->hasInterface(u"Table"_s));
        QCOMPARE(table->rows, 11);
        QCOMPARE(table->columns, 10);
        for (int row = 0; row < 11; ++row)
            for (int column = 0; column < 10; ++column)
                QCOMPARE(table->cells.at(row).at(column), rows.at(1 + row)->children.at(column).path);
        for (int column = 0; column < 10; ++column)
            QCOMPARE(table->columnHeaders.at(column), rows.first()->children.at(column).path);
        const QStringList headers = names(rows.first()->childrenWith(Role::tableColumnHeader));
        QCOMPARE(headers.size(), 10);
        QCOMPARE(headers.first(), u"Rank"_s);
        QVERIFY2(headers.contains(u"Return, sorted descending"_s), qPrintable(headers.join(u'|')));
        QCOMPARE(rows.at(1)->description, u"Benchmark"_s);
        QVERIFY(rows.at(1)->name.startsWith(u"SPY "_s));
        for (int i = 0; i < 10; ++i) {
            const RankRow &line = ranking.otherLines().at(i).row;
            const Node &row = *rows.at(2 + i);
            QCOMPARE(row.name, line.ticker + u' ' + line.name);
            QVERIFY(row.has(State::focusable) && row.has(State::selectable));
            const QStringList cells = names(row.childrenWith(Role::tableCell));
            QCOMPARE(cells.size(), 10);
            // Each cell says its line and column, as nothing else tells a
            // screen reader moving along the row or down the column.
            const QString of = line.ticker + u", "_s;
            QCOMPARE(cells.at(0), of + u"Rank, "_s + QString::number(ranking.otherLines().at(i).rank));
            QCOMPARE(cells.at(1), row.name);
            QCOMPARE(cells.at(2), of + u"Price, "_s + Format::price(line.price));
            QCOMPARE(cells.at(3), of + u"Mkt Cap, "_s + Format::marketCap(line.marketCap).value_or(u"none"_s));
            const QString netReturn = RankingRow::metricText(line, RankingTableModel::Column::netReturn);
            QVERIFY2(cells.at(4).startsWith(of + u"Return, "_s + netReturn + u", rank "_s), qPrintable(cells.at(4)));
        }

        // The legend: a chip per ticker in rank order, then the benchmark's.
        const Node *legend = named(*window, Role::list, u"Legend"_s);
        QVERIFY(legend);
        const QList<const Node *> chips = legend->childrenWith(Role::pushButton);
        QVERIFY(chips.size() >= 10);
        for (int i = 0; i < 10; ++i) {
            const RankRow &line = ranking.otherLines().at(i).row;
            QVERIFY2(chips.at(i)->name.startsWith(u"%1, rank %2, "_s.arg(line.ticker).arg(i + 1)),
                     qPrintable(chips.at(i)->name));
            QVERIFY(chips.at(i)->actions.contains(u"Toggle"_s) && chips.at(i)->actions.contains(u"ShowMenu"_s));
            QVERIFY(!chips.at(i)->has(State::checked));
        }
        const Node *benchmark = legend->find([](const Node &n) {
            return n.is(Role::pushButton) && n.name.startsWith(u"SPY, benchmark, "_s);
        });
        QVERIFY(benchmark);
        QCOMPARE(benchmark->description, u"Benchmark · every ticker is compared against SPY"_s);

        // The summary cards.
        const Node *summary = named(*window, Role::panel, u"Summary"_s);
        QVERIFY(summary);
        const QStringList cards = names(summary->childrenWith(Role::label));
        const auto *strip = main.findChild<SummaryStrip *>();
        QCOMPARE(cards.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(cards.at(i), strip->cardText(i));
        QVERIFY(cards.at(0).startsWith(u"Leader: "_s + ranking.otherLines().first().row.ticker + u' '));
        QVERIFY(cards.at(2).startsWith(u"Benchmark: SPY "_s));

        // The chart sums the comparison up.
        const Node *chart = window->find([](const Node &n) { return n.is(Role::chart); });
        QVERIFY(chart);
        QVERIFY2(chart->description.contains(u"of 11 tickers"_s) && chart->description.contains(u"Leader: "_s),
                 qPrintable(chart->description));

        // The controls that pick one of a few say which one is picked.
        const Node *metrics = named(*window, Role::pageTab, u"Metrics"_s);
        const Node *multiPeriod = named(*window, Role::pageTab, u"Multi-period"_s);
        QVERIFY(metrics && multiPeriod);
        QVERIFY(metrics->has(State::checked) && !multiPeriod->has(State::checked));
        const Node *scale = named(*window, Role::panel, u"Scale"_s);
        QVERIFY(scale);
        const QList<const Node *> scales = scale->childrenWith(Role::radioButton);
        QCOMPARE(names(scales), (QStringList{u"Linear"_s, u"Log"_s}));
        QVERIFY(scales.at(0)->has(State::checked) && !scales.at(1)->has(State::checked));
        const QList<const Node *> checkedPeriods = window->findAll([](const Node &n) {
            return n.is(Role::radioButton) && n.has(State::showing) && n.has(State::checked);
        });
        QCOMPARE(names(checkedPeriods), (QStringList{u"1Y"_s, u"Linear"_s}));

        // The sidebar: the open list selected, the curated section collapsed
        // (said first in its description: the bridge passes no change of
        // the expanded state, and none is offered).
        const Node *list = named(*window, Role::listItem, u"Ten"_s);
        QVERIFY(list && list->has(State::selected));
        const Node *curated = named(*window, Role::pushButton, u"Curated Lists"_s);
        QVERIFY(curated);
        const auto offersNoExpansion = [](const Node &node) {
            return !node.has(State::expandable) && !node.has(State::expanded) && !node.has(State::collapsed);
        };
        QVERIFY2(curated->description.startsWith(u"Collapsed · "_s) && offersNoExpansion(*curated), qPrintable(curated->line()));

        // A screen reader's commands: pin a chip, switch to log, open the
        // curated section; each is then read in its new state.
        const QString first = chips.first()->name;
        const QString second = chips.at(1)->name;
        QVERIFY(atspi::doAction(*chips.first(), u"Toggle"_s));
        QVERIFY(atspi::doAction(*scales.at(1), u"Press"_s));
        QVERIFY(atspi::doAction(*curated, u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(shell->store().logScale(), backgroundLimitMs);
        window = read(u"Kestrelview"_s, u"mainwindow-acted"_s);
        QVERIFY(window);
        const Node *pinned = named(*window, Role::pushButton, first);
        QVERIFY(pinned && pinned->has(State::checked));
        QCOMPARE(pinned->description, u"Pinned"_s);
        QCOMPARE(named(*window, Role::pushButton, second)->description, u"Faded"_s);
        QVERIFY(named(*window, Role::radioButton, u"Log"_s)->has(State::checked));
        QVERIFY(!named(*window, Role::radioButton, u"Linear"_s)->has(State::checked));
        curated = named(*window, Role::pushButton, u"Curated Lists"_s);
        QVERIFY(curated);
        QVERIFY2(curated->description.startsWith(u"Expanded · "_s) && offersNoExpansion(*curated), qPrintable(curated->line()));

        // Its categories open the same way, and show their lists.
        const Node *featured = named(*window, Role::pushButton, u"Featured"_s);
        QVERIFY(featured);
        QVERIFY2(featured->description.startsWith(u"Collapsed · "_s) && offersNoExpansion(*featured), qPrintable(featured->line()));
        QVERIFY(!named(*window, Role::listItem, u"Magnificent Seven"_s));
        QVERIFY(atspi::doAction(*featured, u"Press"_s));
        window = read(u"Kestrelview"_s, u"mainwindow-featured"_s);
        QVERIFY(window);
        featured = named(*window, Role::pushButton, u"Featured"_s);
        QVERIFY(featured);
        QVERIFY2(featured->description.startsWith(u"Expanded · "_s) && offersNoExpansion(*featured), qPrintable(featured->line()));
        const Node *curatedList = named(*window, Role::listItem, u"Magnificent Seven"_s);
        QVERIFY(curatedList && curatedList->has(State::showing));
    }

    // The quick-jump palette: a named field over a list of named results,
    // the highlighted one selected and focused as the keyboard moves it.
    void palette()
    {
        MainWindow &main = launchActive();
        main.setQuickJumpShown(true);
        QTRY_VERIFY_WITH_TIMEOUT(main.quickJump() && main.quickJump()->field()->hasFocus(), backgroundLimitMs);
        QuickJumpPalette &palette = *main.quickJump();
        QTRY_VERIFY_WITH_TIMEOUT(palette.flatResults().size() >= 2, 10000);
        QStringList expected;
        for (const JumpTarget &target : palette.flatResults())
            expected.append(target.name);
        for (const int highlight : {0, 1}) {
            if (highlight)
                QTest::keyClick(palette.field(), Qt::Key_Down);
            QTRY_COMPARE_WITH_TIMEOUT(palette.highlight(), highlight, 10000);
            std::optional<Node> window = read(u"Kestrelview"_s, u"palette"_s);
            QVERIFY(window);
            checkReadable(*window);
            const Node *field = named(*window, Role::text, u"Jump to a list"_s);
            QVERIFY(field && field->has(State::focused));
            const Node *results = window->find([](const Node &n) {
                return n.is(Role::list) && !n.children.isEmpty() && n.children.first().is(Role::listItem)
                       && n.name != u"Legend"_s;
            });
            QVERIFY(results);
            const QList<const Node *> items = results->childrenWith(Role::listItem);
            QCOMPARE(names(items), expected);
            for (int i = 0; i < items.size(); ++i) {
                QCOMPARE(items.at(i)->has(State::selected), i == highlight);
                QCOMPARE(items.at(i)->has(State::focused), i == highlight);
            }
        }
    }

    // A new period is read out where the keyboard is not: the bridge's
    // children-changed signal never reaches a screen reader, so the window
    // names and shows its notification, which arrive intact.
    void announcements()
    {
        MainWindow &main = launch();
        atspi::Listener listener;
        std::optional<Node> window = read(u"Kestrelview"_s, u"announcements"_s);
        QVERIFY(window);
        const Node *sixMonths = named(*window, Role::radioButton, u"6M"_s);
        QVERIFY(sixMonths);
        QVERIFY(atspi::doAction(*sixMonths, u"Press"_s));
        const RankingTable &ranking = *main.findChild<RankingTable *>();
        const auto said = [&] { return announced(listener).value(0); };
        QTRY_VERIFY2_WITH_TIMEOUT(said().contains(u"leader"_s), qPrintable(listener.dump()), backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shell->store().comparison() && ranking.otherLines().size() == 10, backgroundLimitMs);
        const RankRow &leader = ranking.otherLines().first().row;
        QTRY_COMPARE_WITH_TIMEOUT(said(), u"11 tickers, leader %1 %2"_s.arg(leader.ticker, Format::percent(leader.netReturn, true)),
                                  backgroundLimitMs);
        // Its name changes as a followed object's does, intact too.
        const QList<atspi::Event> events = listener.events();
        QVERIFY(std::any_of(events.cbegin(), events.cend(), [](const atspi::Event &event) {
            return event.intact() && event.member == u"PropertyChange"_s && event.kind == u"accessible-name"_s;
        }));
    }

    // The ticker field's suggestions: a list of named items, the one Return
    // adds selected and focused, and the arrows' moves heard.
    void suggestions()
    {
        MainWindow &main = launchActive();
        auto *input = main.findChild<TickerInput *>();
        QVERIFY(input);
        input->focusField();
        QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
        QTest::keyClicks(input->field(), u"a"_s);
        QTRY_VERIFY_WITH_TIMEOUT(input->suggestionsShown() && input->suggestions().size() >= 2, 10000);
        const QList<TickerInfo> found = input->suggestions();
        atspi::Listener listener;
        QString second;
        for (const int highlight : {0, 1}) {
            if (highlight) {
                QTest::keyClick(input->field(), Qt::Key_Down);
                QTRY_COMPARE_WITH_TIMEOUT(input->highlight(), 1, 10000);
            }
            std::optional<Node> window = read(u"Kestrelview"_s, u"suggestions"_s);
            QVERIFY(window);
            checkReadable(*window);
            const Node *list = named(*window, Role::list, u"Suggestions"_s);
            QVERIFY(list);
            const QList<const Node *> items = list->childrenWith(Role::listItem);
            QCOMPARE(items.size(), found.size());
            for (int i = 0; i < items.size(); ++i) {
                QVERIFY2(items.at(i)->name.startsWith(found.at(i).symbol + u", "_s + found.at(i).name),
                         qPrintable(items.at(i)->name));
                QCOMPARE(items.at(i)->has(State::selected), i == highlight);
                QCOMPARE(items.at(i)->has(State::focused), i == highlight);
            }
            for (int i = 0; i < items.size(); ++i) {
                const QString cap = Format::marketCap(found.at(i).marketCap).value_or(QString());
                if (!tenTickers.contains(found.at(i).symbol) && !cap.isEmpty())
                    QVERIFY2(items.at(i)->name.endsWith(u"market cap "_s + cap), qPrintable(items.at(i)->name));
            }
            second = items.at(1)->name;
        }
        // Down moved the keyboard to the second one, and said so.
        QTRY_VERIFY2_WITH_TIMEOUT(focusedNames(listener).contains(second), qPrintable(listener.dump()), backgroundLimitMs);
    }

    // The keyboard in the rankings table and the grid: entering reads the
    // row, Left and Right move along its cells, each read with its column,
    // value and rank.
    void cells()
    {
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        atspi::Listener listener;
        table.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&table, Qt::Key_Down); // the benchmark's line
        QTest::keyClick(&table, Qt::Key_Down); // the leader's
        const RankRow &leader = table.otherLines().first().row;
        const QString row = leader.ticker + u' ' + leader.name;
        QTRY_VERIFY2_WITH_TIMEOUT(focusedNames(listener).contains(row), qPrintable(listener.dump()), backgroundLimitMs);
        // Each key read as it is pressed.
        const auto lastFocused = [&] { return lastFocusedName(listener); };
        // A cell names its line too, whichever way the keyboard came.
        const QString of = leader.ticker + u", "_s;
        const QString netReturn = RankingRow::metricText(leader, RankingTableModel::Column::netReturn);
        const QString cell = of + u"Return, %1, rank 1 of 11"_s.arg(netReturn);
        for (const QString &next : {of + u"Rank, 1"_s, row, of + u"Price, "_s + Format::price(leader.price),
                                    of + u"Mkt Cap, "_s + Format::marketCap(leader.marketCap).value_or(u"none"_s),
                                    cell}) {
            listener.clear();
            QTest::keyClick(&table, Qt::Key_Right);
            QTRY_COMPARE_WITH_TIMEOUT(lastFocused(), next, backgroundLimitMs);
        }
        std::optional<Node> window = read(u"Kestrelview"_s, u"table-focused"_s);
        QVERIFY(window);
        const Node *focused = innermostFocused(*window);
        QVERIFY(focused && focused->is(Role::tableCell));
        QCOMPARE(focused->name, cell);
        // Keys that come together are heard once, on the cell they end on,
        // never that cell once per key; the next key, pressed apart, is
        // heard after all of theirs.
        listener.clear();
        QTest::keyClick(&table, Qt::Key_Right);
        QTest::keyClick(&table, Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(lastFocused().startsWith(of + u"CAGR, "_s), backgroundLimitMs);
        QTest::keyClick(&table, Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(lastFocused().startsWith(of + u"vs SPY, "_s), backgroundLimitMs);
        const QStringList heard = focusedNames(listener);
        QVERIFY2(heard.size() >= 2 && heard.at(heard.size() - 2).startsWith(of + u"CAGR, "_s),
                 qPrintable(heard.join(u'\n')));
        for (qsizetype i = 1; i < heard.size(); ++i)
            QVERIFY2(heard.at(i) != heard.at(i - 1), qPrintable(heard.join(u'\n')));
        QTest::keyClick(&table, Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(lastFocused(), cell, backgroundLimitMs);
        // Down the column: the next line's cell, named by its ticker.
        QTest::keyClick(&table, Qt::Key_Down);
        const QString second = table.otherLines().at(1).row.ticker;
        QTRY_VERIFY2_WITH_TIMEOUT(lastFocused().startsWith(second + u", Return, "_s), qPrintable(lastFocused()), backgroundLimitMs);
        QTest::keyClick(&table, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(lastFocused(), cell, backgroundLimitMs);
        // Left from the first cell: the whole row again, and Down the next row.
        listener.clear();
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&table, Qt::Key_Left);
        QTest::keyClick(&table, Qt::Key_Down);
        const QString next = table.otherLines().at(1).row.ticker + u' ' + table.otherLines().at(1).row.name;
        QTRY_COMPARE_WITH_TIMEOUT(lastFocused(), next, backgroundLimitMs);
        window = read(u"Kestrelview"_s, u"table-row-focused"_s);
        QVERIFY(window);
        focused = innermostFocused(*window);
        QVERIFY(focused && focused->is(Role::tableRow));
        QCOMPARE(focused->name, next);
        // Leaving and coming back reads the row it is on, not only the table.
        main.findChild<TickerInput *>()->focusField();
        QTRY_VERIFY_WITH_TIMEOUT(!table.hasFocus(), 10000);
        listener.clear();
        table.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2_WITH_TIMEOUT(focusedNames(listener).contains(next), qPrintable(listener.dump()), backgroundLimitMs);

        // The grid's cells the same way.
        auto &grid = *main.findChild<MultiPeriodGrid *>();
        window = read(u"Kestrelview"_s, u"grid-tab"_s);
        QVERIFY(window);
        const Node *multiPeriod = named(*window, Role::pageTab, u"Multi-period"_s);
        QVERIFY(multiPeriod && atspi::doAction(*multiPeriod, u"Press"_s));
        QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible() && grid.otherLines().size() == 10, backgroundLimitMs);
        listener.clear();
        grid.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Down);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&grid, Qt::Key_Right);
        const QString period = grid.otherLines().first().row.ticker + u", "_s + grid.headerTitle(3);
        QTRY_VERIFY2_WITH_TIMEOUT(lastFocused().startsWith(period + u", "_s) && lastFocused().contains(u", rank "_s),
                                  qPrintable(focusedNames(listener).join(u'\n')), backgroundLimitMs);
    }

    // A screen reader keeps every name, description and state it has read
    // until an event says it changed: after each change it still hears
    // what the window shows, in the table, the summary and the legend.
    void heardIsShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("period, order kept") << u"period"_s;
        QTest::newRow("refresh") << u"refresh"_s;
        QTest::newRow("sort") << u"sort"_s;
        QTest::newRow("removal") << u"removal"_s;
        QTest::newRow("legend reorder") << u"legend"_s;
    }
    void heardIsShown()
    {
        QFETCH(QString, change);
        using Column = RankingTableModel::Column;
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        const auto &strip = *main.findChild<SummaryStrip *>();
        const auto &legend = *main.findChild<TickerLegend *>();
        Store &store = shell->store();
        const auto settled = [&](const QUuid &before) {
            return !store.isLoading() && store.comparison() && store.comparison()->id != before;
        };
        // By ticker, a new period or a refresh changes values, not the order.
        if (change == u"period" || change == u"refresh") {
            table.clickHeader(Column::ticker);
            QTRY_COMPARE_WITH_TIMEOUT(table.sort().column, Column::ticker, 10000);
        }
        const QStringList tickersBefore = lineTickers(table);
        const QList<double> returnsBefore = [&] {
            QList<double> out;
            for (const auto &line : table.otherLines())
                out.append(line.row.netReturn.value_or(0));
            return out;
        }();

        // The reader goes through the whole window, keeping all it reads.
        atspi::Reader reader;
        QVERIFY(reader.application());
        const QUuid before = store.comparison()->id;
        table.setFocus(Qt::TabFocusReason);
        if (change == u"period") {
            QTest::keyClick(&table, Qt::Key_9, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(settled(before) && table.otherLines().size() == 10, backgroundLimitMs);
            QCOMPARE(lineTickers(table), tickersBefore);
        } else if (change == u"refresh") {
            shell->backend.market.setNow(StoreHarness::fixedNow().addDays(45));
            QTest::keyClick(&table, Qt::Key_R, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(settled(before) && table.otherLines().size() == 10, backgroundLimitMs);
            QCOMPARE(lineTickers(table), tickersBefore);
            QVERIFY(table.otherLines().first().row.netReturn.value_or(0) != returnsBefore.first());
        } else if (change == u"sort") {
            table.clickHeader(Column::volatility);
            QTRY_COMPARE_WITH_TIMEOUT(table.sort().column, Column::volatility, 10000);
        } else if (change == u"removal") {
            // The worst performer goes: the strip names another.
            const QString worst = table.otherLines().constLast().row.ticker;
            QVERIFY2(strip.cardText(1).contains(worst), qPrintable(strip.cardText(1)));
            store.removeTickers({worst});
            QTRY_VERIFY_WITH_TIMEOUT(settled(before) && table.otherLines().size() == 9, backgroundLimitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!strip.cardText(1).contains(worst), backgroundLimitMs);
        } else {
            // Periods until one reorders the chips.
            const QStringList chipsBefore = chipTickers(legend);
            QVERIFY2(periodsUntil(table, [&] { return chipTickers(legend) != chipsBefore; }),
                     "no period reordered the chips");
        }

        // Everything it kept is what the window says now.
        const QStringList stale = staleOnceHeard(reader);
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n') + u"\nheard:\n"_s + reader.listener().dump()));
        // And that is what the views show.
        const std::optional<Node> window = heardWindow(reader);
        QVERIFY(window);
        const Node *rankings = named(*window, Role::table, u"Rankings"_s);
        QVERIFY(rankings);
        const QList<const Node *> rows = rankings->childrenWith(Role::tableRow);
        QCOMPARE(rows.size(), 2 + table.otherLines().size());
        const QStringList headers = names(rows.first()->childrenWith(Role::tableColumnHeader));
        const QString sorted = table.sort().ascending ? u", sorted ascending"_s : u", sorted descending"_s;
        const QStringList sortedHeaders = headers.filter(u", sorted "_s);
        QCOMPARE(sortedHeaders.size(), 1);
        QVERIFY2(sortedHeaders.first().endsWith(sorted), qPrintable(sortedHeaders.first()));
        for (const Column column : {Column::netReturn, Column::volatility})
            QVERIFY2(headers.contains(RankingTableModel::title(column, u"SPY"_s) + (table.sort().column == column ? sorted : QString())),
                     qPrintable(headers.join(u'|')));
        for (qsizetype i = 0; i < table.otherLines().size(); ++i) {
            const RankRow &line = table.otherLines().at(i).row;
            const QString cell = rows.at(2 + i)->children.at(4).name;
            const QString shown = line.ticker + u", Return, "_s + RankingRow::metricText(line, Column::netReturn) + u", rank "_s;
            QVERIFY2(cell.startsWith(shown), qPrintable(cell + u" / "_s + shown));
        }
        const Node *summary = named(*window, Role::panel, u"Summary"_s);
        QVERIFY(summary);
        const QStringList cards = names(summary->childrenWith(Role::label));
        QCOMPARE(cards.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(cards.at(i), strip.cardText(i));
        const Node *chips = named(*window, Role::list, u"Legend"_s);
        QVERIFY(chips);
        const QList<const Node *> buttons = chips->childrenWith(Role::pushButton);
        const QStringList shownChips = chipTickers(legend);
        for (qsizetype i = 0; i < shownChips.size(); ++i)
            QVERIFY2(buttons.at(i)->name.startsWith(u"%1, rank %2, "_s.arg(shownChips.at(i)).arg(i + 1)),
                     qPrintable(buttons.at(i)->name));
        const Node *benchmark = chips->find([](const Node &n) { return n.name.startsWith(u"SPY, benchmark, "_s); });
        QVERIFY(benchmark);
        const std::optional<double> spy = table.benchmarkLine() ? table.benchmarkLine()->row.netReturn : std::nullopt;
        QCOMPARE(benchmark->name, u"SPY, benchmark, "_s + (spy ? Format::percent(spy, true) : u"no return"_s));
    }

    // With a pin, the legend fades every chip but the pinned one and the
    // hovered one. As the keyboard or the pointer moves the hover along the
    // chips, the reader keeps each chip's description as the legend shows it.
    void legendFadesFollowTheHover_data()
    {
        QTest::addColumn<bool>("pointer");
        QTest::newRow("keyboard") << false;
        QTest::newRow("pointer") << true;
    }
    void legendFadesFollowTheHover()
    {
        QFETCH(bool, pointer);
        MainWindow &main = launchActive();
        auto &legend = *main.findChild<TickerLegend *>();
        auto *page = qobject_cast<ComparisonView *>(main.detail());
        QVERIFY(page);
        const QStringList tickers = chipTickers(legend);
        QVERIFY(tickers.size() >= 4);
        const QString pinned = tickers.at(1);
        page->focus().toggle(pinned);
        QCOMPARE(page->focus().pinned(), QSet<QString>{pinned});
        // The reader goes through the whole window, keeping all it reads.
        atspi::Reader reader;
        const std::optional<Node> window = heardWindow(reader);
        QVERIFY(window);
        const Node *list = named(*window, Role::list, u"Legend"_s);
        QVERIFY(list);
        const QList<const Node *> chips = list->childrenWith(Role::pushButton);
        QStringList paths;
        for (qsizetype i = 0; i < tickers.size(); ++i) {
            QVERIFY2(chips.value(i) && chips.at(i)->name.startsWith(tickers.at(i) + u", "_s), qPrintable(list->line()));
            paths.append(chips.at(i)->path);
        }
        const auto shown = [&](const QString &hovered) {
            QStringList out;
            for (const QString &ticker : tickers)
                out.append(ticker == pinned ? u"Pinned"_s : ticker == hovered ? QString() : u"Faded"_s);
            return out;
        };
        const auto kept = [&] {
            QStringList out;
            for (const QString &path : std::as_const(paths)) {
                const std::optional<Node> chip = reader.object(path);
                out.append(chip ? chip->description : u"(gone)"_s);
            }
            return out;
        };
        if (!pointer)
            legend.setFocus(Qt::TabFocusReason);
        // Along the first chips, over the pinned one.
        for (int place = 0; place < 4; ++place) {
            const QString hovered = tickers.at(place);
            if (pointer) {
                const ChipItem &chip = legend.visible().at(legend.keyboardChips().at(place));
                QTest::mouseMove(&legend, chip.frame.translated(legend.chipOrigin()).center().toPoint());
            } else {
                QTest::keyClick(&legend, Qt::Key_Right);
            }
            QTRY_COMPARE_WITH_TIMEOUT(page->focus().hovered(), std::optional(hovered), 10000);
            QStringList heard;
            QVERIFY2(QTest::qWaitFor([&] { return (heard = kept()) == shown(hovered); }, backgroundLimitMs),
                     qPrintable(u"hover on %1, heard: %2\n%3"_s.arg(hovered, heard.join(u'|'), reader.listener().dump())));
        }
    }

    // A switch of the rankings tab: the reader keeps the tab switched to
    // as the selected one, and the table it hid, which had the keyboard,
    // as not focused.
    void tabSwitchIsHeard()
    {
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        auto *page = qobject_cast<ComparisonView *>(main.detail());
        QVERIFY(page);
        atspi::Reader reader;
        QVERIFY2(!keyboardToLine(table, reader.listener(), 2).isEmpty(), qPrintable(reader.listener().dump()));
        const std::optional<Node> window = heardWindow(reader);
        QVERIFY(window);
        const Node *rankings = named(*window, Role::table, u"Rankings"_s);
        QVERIFY(rankings);
        const QString tablePath = rankings->path;
        const QList<std::pair<RankingsTab, QString>> tabs{{RankingsTab::multiPeriod, u"Multi-period"_s},
                                                          {RankingsTab::metrics, u"Metrics"_s}};
        QMap<RankingsTab, QString> paths;
        for (const auto &[tab, name] : tabs) {
            const Node *node = named(*window, Role::pageTab, name);
            QVERIFY(node);
            paths.insert(tab, node->path);
        }
        // To the grid and back, as a screen reader's command does it.
        for (const auto &[to, name] : tabs) {
            const std::optional<Node> tab = reader.object(paths.value(to));
            QVERIFY(tab && atspi::doAction(*tab, u"Press"_s));
            QTRY_COMPARE_WITH_TIMEOUT(page->rankingsTab(), to, 10000);
            const auto keptSelected = [&] {
                QList<RankingsTab> out;
                for (const auto &[which, ignored] : tabs)
                    if (const std::optional<Node> node = reader.object(paths.value(which)); node && node->has(State::selected))
                        out.append(which);
                return out;
            };
            QVERIFY2(QTest::qWaitFor([&] { return keptSelected() == QList<RankingsTab>{to}; }, backgroundLimitMs),
                     qPrintable(name + u" chosen; heard:\n"_s + reader.listener().dump()));
            const std::optional<Node> kept = reader.object(tablePath);
            QVERIFY(kept && !kept->has(State::focused));
            const QStringList stale = staleOnceHeard(reader);
            QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n')));
        }
    }

    // The keyboard down ten of the rankings' lines, the reader reading each
    // one it hears take the keyboard: it keeps only the line the keyboard
    // is on as selected.
    void rowSelectionFollowsTheKeyboard()
    {
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        atspi::Reader reader;
        table.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&table, Qt::Key_Up);   // the top: the first header cell
        QTest::keyClick(&table, Qt::Key_Down); // the benchmark's line
        for (int place = 0; place < 10; ++place) {
            QTest::keyClick(&table, Qt::Key_Down);
            const QString line = rowName(table.otherLines().at(place).row);
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             const QStringList heard = focusedPaths(reader.listener());
                             const std::optional<Node> node = heard.isEmpty() ? std::nullopt : reader.object(heard.constLast());
                             return node && node->name == line;
                         },
                         backgroundLimitMs),
                     qPrintable(line + u" not heard:\n"_s + reader.listener().dump()));
        }
        const QString last = rowName(table.otherLines().at(9).row);
        const auto keptSelected = [&] {
            QStringList out;
            const std::optional<Node> window = heardWindow(reader);
            const Node *rankings = window ? named(*window, Role::table, u"Rankings"_s) : nullptr;
            if (rankings)
                for (const Node *row : rankings->childrenWith(Role::tableRow))
                    if (row->has(State::selected))
                        out.append(row->name);
            return out;
        };
        QStringList selected;
        QVERIFY2(QTest::qWaitFor([&] { return (selected = keptSelected()) == QStringList{last}; }, backgroundLimitMs),
                 qPrintable(selected.join(u'\n')));
        // Escape takes the keyboard off the lines, back to the table itself:
        // no line is kept as selected or focused, and the table as focused.
        QTest::keyClick(&table, Qt::Key_Escape);
        QVERIFY2(QTest::qWaitFor([&] { return (selected = keptSelected()).isEmpty(); }, backgroundLimitMs),
                 qPrintable(selected.join(u'\n')));
        const QStringList stale = staleOnceHeard(reader);
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n') + u"\nheard:\n"_s + reader.listener().dump()));
        QVERIFY(table.hasFocus());
    }

    // The keyboard on a legend chip stays with its ticker when another
    // period reorders the chips: the reader hears that chip by its ticker,
    // and Space pins the ticker it heard.
    void legendKeyboardFollowsItsTicker()
    {
        MainWindow &main = launchActive();
        auto &legend = *main.findChild<TickerLegend *>();
        auto *page = qobject_cast<ComparisonView *>(main.detail());
        QVERIFY(page);
        atspi::Reader reader;
        const auto heardFocused = [&] {
            QStringList out;
            for (const QString &path : focusedPaths(reader.listener()))
                if (const std::optional<Node> node = reader.object(path))
                    out.append(node->name);
            return out;
        };
        constexpr int place = 2;
        legend.setFocus(Qt::TabFocusReason);
        for (int i = 0; i <= place; ++i)
            QTest::keyClick(&legend, Qt::Key_Right);
        const QString held = chipTickers(legend).at(place);
        QTRY_VERIFY2_WITH_TIMEOUT(!heardFocused().isEmpty() && heardFocused().constLast().startsWith(held + u", "_s),
                                  qPrintable(heardFocused().join(u'\n')), backgroundLimitMs);
        const qsizetype heardBefore = focusedPaths(reader.listener()).size();
        QVERIFY2(periodsUntil(legend, [&] { return chipTickers(legend).value(place) != held; }), "no period moved the chip");
        QVERIFY(legend.hasFocus());
        QTRY_VERIFY2_WITH_TIMEOUT(focusedPaths(reader.listener()).size() > heardBefore
                                      && heardFocused().constLast().startsWith(held + u", "_s),
                                  qPrintable(heardFocused().join(u'\n')), backgroundLimitMs);
        QTest::keyClick(&legend, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(page->focus().pinned(), QSet<QString>{held}, 10000);
    }

    // The keyboard on a line stays with its ticker when another period
    // reorders the lines: the reader hears that line again, by its new
    // object, and Space pins the ticker it names.
    void keyboardFollowsItsTicker()
    {
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        auto *page = qobject_cast<ComparisonView *>(main.detail());
        QVERIFY(page);
        Store &store = shell->store();
        atspi::Listener listener;
        constexpr int place = 2;
        const QString heardBefore = keyboardToLine(table, listener, place);
        QVERIFY2(!heardBefore.isEmpty(), qPrintable(listener.dump()));
        const RankRow held = table.otherLines().at(place).row;
        // Periods from the keyboard until one puts another ticker at that place.
        bool reordered = false;
        for (qsizetype p = 0; p < qsizetype(timeframe::primary.size()) && p < 9 && !reordered; ++p) {
            if (store.list(*store.selection())->preset == timeframe::primary[p])
                continue;
            const QUuid before = store.comparison()->id;
            listener.clear();
            QTest::keyClick(&table, Qt::Key(Qt::Key_1 + p), Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!store.isLoading() && store.comparison() && store.comparison()->id != before
                                         && table.otherLines().size() == 10,
                                     backgroundLimitMs);
            reordered = table.otherLines().at(place).row.ticker != held.ticker;
        }
        QVERIFY2(reordered, "no period moved the line");
        QVERIFY(table.hasFocus());
        QTRY_VERIFY2_WITH_TIMEOUT(focusedNames(listener).contains(rowName(held)), qPrintable(listener.dump()), backgroundLimitMs);
        // The object read as that line before never reads as another line.
        const QString before = nameNow(heardBefore);
        QVERIFY2(before.isEmpty() || before == rowName(held), qPrintable(before));
        std::optional<Node> window = read(u"Kestrelview"_s, u"table-reordered"_s);
        QVERIFY(window);
        const Node *focused = innermostFocused(*window);
        QVERIFY(focused && focused->is(Role::tableRow));
        QCOMPARE(focused->name, rowName(held));
        // Space pins the ticker that was heard, and the reader hears it checked
        // (with every other object of that ticker it has read: its chip, its cells).
        listener.clear();
        QTest::keyClick(&table, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(page->focus().pinned(), QSet<QString>{held.ticker}, 10000);
        const auto heardChecked = [&] {
            QStringList out;
            for (const atspi::Event &event : listener.events())
                if (event.intact() && event.member == u"StateChanged"_s && event.kind == u"checked"_s && event.detail1 == 1)
                    if (const std::optional<Node> node = atspi::readObject(event.path))
                        out.append(node->name);
            return out;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(heardChecked().contains(rowName(held)), qPrintable(heardChecked().join(u'\n')), backgroundLimitMs);
    }

    // Removing the line the keyboard is on from its menu: the keyboard
    // takes the line now at its place, and the reader hears that line.
    void removalMovesTheKeyboard()
    {
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        atspi::Listener listener;
        constexpr int place = 3;
        QVERIFY2(!keyboardToLine(table, listener, place).isEmpty(), qPrintable(listener.dump()));
        const QString removed = table.otherLines().at(place).row.ticker;
        const RankRow next = table.otherLines().at(place + 1).row;
        // The list without it is held back until the keyboard is back in the
        // table from the menu, on the removed line.
        shell->backend.market.failNext(FakeMarket::Fault::hold(), FakeMarket::pricesPath);
        QTest::keyClick(&table, Qt::Key_Menu);
        QMenu *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())), 10000);
        QAction *remove = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == u"Remove "_s + removed)
                remove = action;
        QVERIFY(remove);
        menu->setActiveAction(remove);
        listener.clear();
        // The press chooses and closes the menu, which deletes itself; the
        // release then goes where the keyboard is, as the window system
        // sends it. (Qt's reader bridge never frees a key it held for an
        // object deleted meanwhile.)
        const QPointer<QMenu> chosen = menu;
        QTest::keyPress(menu, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!chosen, backgroundLimitMs);
        QTest::keyRelease(&table, Qt::Key_Return);
        // Back from the menu, on the removed line while the list loads.
        QString heardBefore;
        QTRY_VERIFY2_WITH_TIMEOUT(!focusedPaths(listener).isEmpty()
                                      && nameNow(heardBefore = focusedPaths(listener).constLast())
                                             == rowName(table.otherLines().at(place).row),
                                  qPrintable(listener.dump()), backgroundLimitMs);
        QCOMPARE(table.otherLines().at(place).row.ticker, removed);
        QTRY_COMPARE_WITH_TIMEOUT(shell->backend.market.heldCount(), qsizetype(1), backgroundLimitMs);
        shell->backend.market.releaseHeld();
        const auto gone = [&] {
            return std::ranges::none_of(table.otherLines(), [&](const auto &line) { return line.row.ticker == removed; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(table.otherLines().size() == 9 && gone(), backgroundLimitMs);
        QCOMPARE(table.otherLines().at(place).row.ticker, next.ticker);
        QVERIFY(table.hasFocus());
        // The reader is told the line now in its place has the keyboard, by
        // another object than the one it read as the removed line.
        QTRY_VERIFY2_WITH_TIMEOUT(focusedPaths(listener).constLast() != heardBefore
                                      && nameNow(focusedPaths(listener).constLast()) == rowName(next),
                                  qPrintable(listener.dump()), backgroundLimitMs);
        const QString before = nameNow(heardBefore);
        QVERIFY2(before.isEmpty() || before.startsWith(removed + u' '), qPrintable(before));
        std::optional<Node> window = read(u"Kestrelview"_s, u"table-removed"_s);
        QVERIFY(window);
        const Node *focused = innermostFocused(*window);
        QVERIFY(focused);
        QCOMPARE(focused->name, rowName(next));
    }

    // Return on a column header sorts by it, and the reader hears how the
    // lines are sorted now. (Keys reach the view through the bridge's key
    // listener, a turn later: each effect is waited for.)
    void sortIsAnnounced()
    {
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        atspi::Listener listener;
        table.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&table, Qt::Key_Up); // the top: the first header cell
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&table, Qt::Key_Right);
        QTest::keyClick(&table, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(table.sort(), (RankingTableModel::Sort{RankingTableModel::Column::vsBenchmark, false}),
                                  10000);
        QTRY_VERIFY2_WITH_TIMEOUT(announced(listener).contains(u"vs SPY, sorted descending"_s),
                                  qPrintable(announced(listener).join(u'\n')), backgroundLimitMs);
        QTest::keyClick(&table, Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(announced(listener).contains(u"vs SPY, sorted ascending"_s),
                                  qPrintable(announced(listener).join(u'\n')), backgroundLimitMs);
    }

    // A pinned ticker's card reads as what it shows: kind and facts, then
    // each metric.
    void tickerCard()
    {
        MainWindow &main = launch();
        std::optional<Node> window = read(u"Kestrelview"_s, u"card-before"_s);
        QVERIFY(window);
        const Node *legend = named(*window, Role::list, u"Legend"_s);
        QVERIFY(legend);
        const Node *chip = legend->find([](const Node &n) { return n.is(Role::pushButton) && n.name.startsWith(u"MSFT, "_s); });
        QVERIFY(chip && atspi::doAction(*chip, u"Toggle"_s));
        auto *card = main.findChild<TickerInfoCard *>();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->isVisible() && card->fields().ticker == u"MSFT"_s, backgroundLimitMs);
        const TickerInfoCard::Fields fields = card->fields();
        QVERIFY(fields.info && fields.row);
        window = read(u"Kestrelview"_s, u"card-pinned"_s);
        QVERIFY(window);
        checkReadable(*window);
        const Node *read = named(*window, Role::panel, u"MSFT "_s + fields.info->name + u", pinned"_s);
        QVERIFY2(read, qPrintable(window->dump().join(u'\n')));
        const QStringList texts = names(read->childrenWith(Role::label));
        QStringList expected{(QStringList{TickerInfoCard::kindText(fields)} + TickerInfoCard::details(fields))
                                 .join(u" · "_s)};
        QVERIFY2(expected.first().contains(fields.info->sector.value_or(u"-"_s)) && expected.first().contains(fields.info->industry.value_or(u"-"_s)),
                 qPrintable(expected.first()));
        expected += {u"Return: "_s + Format::percent(fields.row->netReturn, true),
                     u"vs SPY: "_s + Format::percent(fields.row->vsBenchmark, true),
                     u"CAGR: "_s + Format::percent(fields.row->cagr, true),
                     u"Max DD: "_s + Format::percent(fields.row->maxDrawdown, true)};
        QCOMPARE(texts, expected);
    }

    // Menu items read as their names; the key a menu shows after the name
    // is the item's key binding, written as this desktop writes keys: in the
    // menu bar, and in a widget's menu opened from its button.
    void menuItems()
    {
        launch();
        std::optional<Node> window = read(u"Kestrelview"_s, u"menus"_s);
        QVERIFY(window);
        const Node *bar = window->find([](const Node &n) { return n.is(Role::menuBar); });
        QVERIFY(bar);
        const QList<const Node *> items = bar->findAll([](const Node &n) { return n.is(Role::menuItem); });
        QVERIFY(items.size() > 20);
        const QString hotKey = shortcutText(GlobalHotKey::sequence());
        QCOMPARE(hotKey, u"Ctrl+Alt+Super+E"_s);
        const auto keyOf = [](const Node &item) { return item.keyBindings.value(0); };
        for (const Node *item : items) {
            QVERIFY2(!item->name.contains(u'\t') && !item->name.contains(u"Ctrl+"_s) && !item->name.contains(u'&'),
                     qPrintable(item->line()));
            QVERIFY2(!keyOf(*item).contains(u"Meta"_s), qPrintable(item->line()));
        }
        const QList<std::pair<QString, QString>> keyed{{u"Add Tickers…"_s, u"Ctrl+K"_s},
                                                       {u"Log Scale"_s, u"Ctrl+Shift+L"_s},
                                                       {u"Show Widgets from Any App"_s, hotKey},
                                                       {u"Jump to List…"_s, QString()}};
        for (const auto &[name, key] : keyed) {
            const Node *item = named(*bar, Role::menuItem, name);
            QVERIFY2(item, qPrintable(name));
            QCOMPARE(keyOf(*item), key);
        }

        // A floating widget's menu, opened from its button and gone through
        // with the arrows: each item heard as it takes the keyboard.
        shell->app->widgets().open(*shell->store().selection());
        QTRY_COMPARE_WITH_TIMEOUT(shell->app->widgets().panels().size(), 1, 10000);
        const auto shownView = []() -> FloatingWidgetView * {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *found = qobject_cast<FloatingWidgetView *>(w);
                if (!found)
                    found = w->findChild<FloatingWidgetView *>();
                if (found && w->isVisible())
                    return found;
            }
            return nullptr;
        };
        FloatingWidgetView *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = shownView()), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(view->window(), backgroundLimitMs));
        atspi::Listener listener;
        QTest::mouseClick(view->header()->menu(), Qt::LeftButton);
        QMenu *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(menu, backgroundLimitMs));
        const auto heard = [&] {
            QList<Node> out;
            for (const atspi::Event &event : listener.events())
                if (event.intact() && event.member == u"StateChanged"_s && event.kind == u"focused"_s && event.detail1 == 1)
                    if (std::optional<Node> node = atspi::readObject(event.path); node && node->is(Role::menuItem))
                        out.append(*node);
            return out;
        };
        const auto heardNamed = [&](const QString &name) -> std::optional<Node> {
            for (const Node &node : heard())
                if (node.name == name)
                    return node;
            return std::nullopt;
        };
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            QTest::keyClick(menu, Qt::Key_Down);
            QTRY_COMPARE_WITH_TIMEOUT(menu->activeAction(), action, 10000);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(heardNamed(u"Close Widget"_s), qPrintable(listener.dump()), backgroundLimitMs);
        const std::optional<Node> front = heardNamed(u"Show Widgets from Any App"_s);
        QVERIFY2(front, qPrintable(listener.dump()));
        QCOMPARE(keyOf(*front), hotKey);
        QVERIFY(heardNamed(u"List"_s));
        for (const Node &item : heard())
            QVERIFY2(!item.name.contains(u'\t') && !item.name.contains(hotKey), qPrintable(item.line()));
        menu->close();
    }

    // The grid's sorted column is heard in the direction its values go
    // down the screen, in the header's name and in what is announced: a
    // period's returns and the share of periods beaten, best first and
    // worst first (the average rank as a guard, whose best is its lowest).
    void gridSortIsHeardAsShown_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("clicks");
        QTest::newRow("1Y, best first") << u"1Y"_s << 1;
        QTest::newRow("1Y, worst first") << u"1Y"_s << 2;
        QTest::newRow("Beat SPY, best first") << u"beats"_s << 1;
        QTest::newRow("Beat SPY, worst first") << u"beats"_s << 2;
        QTest::newRow("Avg rank, best first") << u"average"_s << 1;
        QTest::newRow("Avg rank, worst first") << u"average"_s << 2;
    }
    void gridSortIsHeardAsShown()
    {
        QFETCH(QString, column);
        QFETCH(int, clicks);
        using SortKey = MultiPeriodGrid::SortKey;
        MainWindow &main = launchActive();
        auto *page = qobject_cast<ComparisonView *>(main.detail());
        QVERIFY(page);
        auto &grid = *main.findChild<MultiPeriodGrid *>();
        page->setRankingsTab(RankingsTab::multiPeriod);
        QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible() && grid.otherLines().size() == 10, backgroundLimitMs);
        const SortKey key = column == u"beats"_s     ? SortKey::beats()
                            : column == u"average"_s ? SortKey::averageRank()
                                                     : SortKey::of(Timeframe::oneYear);
        QVERIFY(key.kind != SortKey::Kind::period || grid.layout().periods.contains(Timeframe::oneYear));
        // The value a line shows in the column.
        const auto shown = [&](const MultiPeriodGrid::Line &line) -> std::optional<double> {
            switch (key.kind) {
            case SortKey::Kind::beats:
                return line.beats ? std::optional(double(line.beats->count) / double(line.beats->of)) : std::nullopt;
            case SortKey::Kind::averageRank: return line.averageRank;
            default: return MultiPeriodGridModel::presetReturn(line.row, key.period);
            }
        };

        atspi::Reader reader;
        std::optional<Node> window = heardWindow(reader);
        QVERIFY(window);
        for (int i = 0; i < clicks; ++i) {
            const MultiPeriodGrid::Model::Sort before = grid.sort();
            QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.toCanvas(grid.headerCellRect(key)).center().toPoint());
            QTRY_VERIFY_WITH_TIMEOUT(grid.sort().key == key && !(grid.sort() == before), 10000);
        }
        // Which way the values go, as the screen shows them from the top.
        QList<double> values;
        for (const MultiPeriodGrid::Line &line : grid.otherLines())
            if (const std::optional<double> value = shown(line))
                values.append(*value);
        QVERIFY(values.size() >= 2 && values.first() != values.last());
        const bool down = std::ranges::is_sorted(values, std::greater<>());
        QVERIFY2(down || std::ranges::is_sorted(values), qPrintable(u"not sorted: "_s + QString::number(values.first())));
        const QString direction = down ? u", sorted descending"_s : u", sorted ascending"_s;
        const QString title = key.kind == SortKey::Kind::beats         ? u"Beat SPY"_s
                              : key.kind == SortKey::Kind::averageRank ? u"Avg rank"_s
                                                                       : u"1Y"_s;

        // Announced so.
        QTRY_VERIFY2_WITH_TIMEOUT(!announced(reader.listener()).isEmpty() && announced(reader.listener()).constLast() == title + direction,
                                  qPrintable(announced(reader.listener()).join(u'\n')), backgroundLimitMs);
        // And the header kept so by the reader.
        const QStringList stale = staleOnceHeard(reader);
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n')));
        window = heardWindow(reader);
        QVERIFY(window);
        const Node *table = named(*window, Role::table, u"Multi-period returns"_s);
        QVERIFY(table);
        const QList<const Node *> rows = table->childrenWith(Role::tableRow);
        QVERIFY(!rows.isEmpty());
        const QStringList sorted = names(rows.first()->childrenWith(Role::tableColumnHeader)).filter(u", sorted "_s);
        QCOMPARE(sorted, QStringList{title + direction});
    }

    // What a key acts on is what the reader last heard as focused: the item
    // a painted view has ringed as it takes the keyboard (a chip under a
    // resting pointer, the chips in Settings, the chosen scale), a legend
    // chip the pointer moves the ring to, and a Settings chip clicked. Space
    // then acts on that item, and its change is told on the object heard.
    void keyboardItemIsHeard_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("legend, pointer resting") << u"legend resting"_s;
        QTest::newRow("legend, pointer moving") << u"legend moving"_s;
        QTest::newRow("Settings periods") << u"settings"_s;
        QTest::newRow("Settings periods, a click") << u"settings click"_s;
        QTest::newRow("scale") << u"scale"_s;
    }
    void keyboardItemIsHeard()
    {
        QFETCH(QString, view);
        MainWindow &main = launchActive();
        auto *page = qobject_cast<ComparisonView *>(main.detail());
        QVERIFY(page);
        auto &legend = *main.findChild<TickerLegend *>();
        const QStringList tickers = chipTickers(legend);
        QVERIFY(tickers.size() >= 5);
        const auto pointTo = [&](int place) {
            const ChipItem &chip = legend.visible().at(legend.keyboardChips().at(place));
            QTest::mouseMove(&legend, chip.frame.translated(legend.chipOrigin()).center().toPoint());
        };
        atspi::Listener listener;
        const auto lastHeard = [&]() -> std::optional<Node> {
            const QStringList paths = focusedPaths(listener);
            return paths.isEmpty() ? std::nullopt : atspi::readObject(paths.constLast());
        };
        const auto heardAs = [&](const QString &start) {
            std::optional<Node> heard;
            const bool ok = QTest::qWaitFor([&] { return (heard = lastHeard()) && heard->name.startsWith(start); },
                                            backgroundLimitMs);
            return ok ? heard->path : QString();
        };

        QWidget *target = nullptr;
        QString expected;
        std::function<bool()> acted;
        if (view == u"legend resting"_s) {
            pointTo(2);
            QTRY_COMPARE_WITH_TIMEOUT(page->focus().hovered(), std::optional(tickers.at(2)), 10000);
            target = &legend;
            target->setFocus(Qt::TabFocusReason);
            expected = tickers.at(2) + u", "_s;
            acted = [&] { return page->focus().pinned() == QSet<QString>{tickers.at(2)}; };
        } else if (view == u"legend moving"_s) {
            target = &legend;
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, Qt::Key_Right);
            QTest::keyClick(target, Qt::Key_Right);
            QVERIFY2(!heardAs(tickers.at(1) + u", "_s).isEmpty(), qPrintable(listener.dump()));
            pointTo(3);
            QTRY_COMPARE_WITH_TIMEOUT(page->focus().hovered(), std::optional(tickers.at(3)), 10000);
            expected = tickers.at(3) + u", "_s;
            acted = [&] { return page->focus().pinned() == QSet<QString>{tickers.at(3)}; };
        } else if (view.startsWith(u"settings"_s)) {
            shell->app->openSettings();
            QWidget *settings = shell->app->settingsWindow();
            QVERIFY(settings && QTest::qWaitForWindowExposed(settings, backgroundLimitMs));
            settings->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(settings, backgroundLimitMs));
            auto *chips = settings->findChild<MultiPeriodChips *>();
            QVERIFY(chips);
            target = chips;
            Timeframe period = timeframe::allCases[size_t(chips->current())];
            target->setFocus(Qt::TabFocusReason);
            if (view == u"settings click"_s) {
                // Heard where Tab left it, then a click on another chip
                // moves the ring there (and chooses or drops it).
                QVERIFY2(!heardAs(rawValue(period)).isEmpty(), qPrintable(listener.dump()));
                period = timeframe::allCases[size_t(chips->current()) + 3];
                const bool before = chips->chosen().contains(period);
                QTest::mouseClick(chips, Qt::LeftButton, {}, chips->chipRect(period).center().toPoint());
                QTRY_VERIFY_WITH_TIMEOUT(chips->chosen().contains(period) != before, 10000);
            }
            const bool chosen = chips->chosen().contains(period);
            expected = rawValue(period);
            acted = [chips, period, chosen] { return chips->chosen().contains(period) != chosen; };
        } else {
            target = main.findChild<ScaleToggle *>();
            QVERIFY(target && !shell->store().logScale());
            target->setFocus(Qt::TabFocusReason);
            expected = u"Linear"_s;
            acted = [&] { return shell->store().logScale(); };
        }
        const QString heard = heardAs(expected);
        QVERIFY2(!heard.isEmpty(), qPrintable(u"expected "_s + expected + u", heard:\n"_s + listener.dump()));
        if (!view.startsWith(u"legend"_s)) {
            const std::optional<Node> item = atspi::readObject(heard);
            QVERIFY(item);
            QCOMPARE(item->name, expected);
        }

        // Space acts on that item, and the reader is told its change there.
        listener.clear();
        QTest::keyClick(target, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(acted(), 10000);
        const auto toldChecked = [&] {
            const QList<atspi::Event> events = listener.events();
            return std::ranges::any_of(events, [&](const atspi::Event &event) {
                return event.intact() && event.member == u"StateChanged"_s && event.kind == u"checked"_s
                       && event.path == heard;
            });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(toldChecked(), qPrintable(listener.dump()), backgroundLimitMs);
        // The next arrow goes on from the chip heard.
        if (view == u"legend moving"_s) {
            QTest::keyClick(target, Qt::Key_Right);
            QVERIFY2(!heardAs(tickers.at(4) + u", "_s).isEmpty(), qPrintable(listener.dump()));
        }
    }

    // The ticker field's suggestions as the keyboard goes: the list heard
    // with its highlighted row as it appears, a new first row heard as
    // typing brings it (by an object of its own, never the one read as
    // another ticker), and the field heard again when the list goes.
    void suggestionListIsHeard()
    {
        MainWindow &main = launchActive();
        auto *input = main.findChild<TickerInput *>();
        QVERIFY(input);
        const Store &store = shell->store();
        atspi::Listener listener;
        const auto lastHeard = [&] { return lastFocusedName(listener); };
        input->focusField();
        QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
        QTest::keyClicks(input->field(), u"a"_s);
        QTRY_VERIFY_WITH_TIMEOUT(input->suggestionsShown() && !input->suggestions().isEmpty(), 10000);
        const QString first = input->suggestions().first().symbol;
        QTRY_VERIFY2_WITH_TIMEOUT(lastHeard().startsWith(first + u", "_s), qPrintable(listener.dump()), backgroundLimitMs);
        const QString heardFirst = focusedPaths(listener).constLast();

        // A letter that puts another ticker first.
        QString letter;
        for (char16_t c = u'a'; c <= u'z' && letter.isEmpty(); ++c) {
            const QList<TickerInfo> found = store.suggestions(u"a"_s + QChar(c), {}, TickerInput::suggestionLimit);
            if (!found.isEmpty() && found.first().symbol != first)
                letter = QChar(c);
        }
        QVERIFY(!letter.isEmpty());
        QTest::keyClicks(input->field(), letter);
        QTRY_VERIFY_WITH_TIMEOUT(input->suggestionsShown() && input->query() == u"a"_s + letter, 10000);
        const QString next = input->suggestions().first().symbol;
        QCOMPARE(input->highlight(), 0);
        QTRY_VERIFY2_WITH_TIMEOUT(lastHeard().startsWith(next + u", "_s), qPrintable(listener.dump()), backgroundLimitMs);
        const QString before = nameNow(heardFirst);
        QVERIFY2(before.isEmpty() || before.startsWith(first + u", "_s), qPrintable(before));

        // Escape clears the query: the list goes, and the field is heard.
        QTest::keyClick(input->field(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!input->suggestionsShown(), 10000);
        QVERIFY(input->field()->hasFocus());
        QTRY_VERIFY2_WITH_TIMEOUT(lastHeard() == u"Add tickers"_s, qPrintable(listener.dump()), backgroundLimitMs);
        std::optional<Node> window = read(u"Kestrelview"_s, u"suggestions-gone"_s);
        QVERIFY(window);
        const Node *focused = innermostFocused(*window);
        QVERIFY(focused && focused->is(Role::text));
    }

    // Opening and closing the curated section and a category: the reader
    // keeps what each header says as the sidebar shows it. Whether it is
    // open leads its description, the rest of which stays.
    void sidebarSectionIsKeptAsShown()
    {
        MainWindow &main = launch();
        auto *header = main.findChild<CuratedHeader *>();
        QVERIFY(header);
        atspi::Reader reader;
        std::optional<Node> window = heardWindow(reader);
        QVERIFY(window);
        const Node *curated = named(*window, Role::pushButton, u"Curated Lists"_s);
        QVERIFY(curated);
        const QString path = curated->path;
        const auto describes = [](const Node &node, bool open, const QString &rest) {
            return node.description == (open ? u"Expanded · "_s : u"Collapsed · "_s) + rest && !node.has(State::expandable)
                   && !node.has(State::expanded) && !node.has(State::collapsed);
        };
        const auto kept = [&](const QString &at) {
            const std::optional<Node> node = reader.object(at);
            return node ? *node : Node{};
        };
        QVERIFY2(describes(*curated, false, header->toolTip()), qPrintable(curated->line()));
        for (const bool open : {true, false}) {
            QVERIFY(atspi::doAction(kept(path), u"Press"_s));
            QTRY_COMPARE_WITH_TIMEOUT(header->isExpanded(), open, 10000);
            QVERIFY2(QTest::qWaitFor([&] { return describes(kept(path), open, header->toolTip()); }, backgroundLimitMs),
                     qPrintable(kept(path).line() + u"\nheard:\n"_s + reader.listener().dump()));
            if (!open)
                break;
            // A category the same way.
            auto *category = [&]() -> CategoryRow * {
                for (auto *row : main.findChildren<CategoryRow *>())
                    if (row->label() == u"Featured"_s)
                        return row;
                return nullptr;
            }();
            QVERIFY(category);
            window = heardWindow(reader);
            QVERIFY(window);
            const Node *featured = named(*window, Role::pushButton, u"Featured"_s);
            QVERIFY(featured);
            const QString featuredPath = featured->path;
            const QString rest = category->accessibleDescription();
            QVERIFY(!rest.isEmpty());
            QVERIFY2(describes(*featured, false, rest), qPrintable(featured->line()));
            for (const bool categoryOpen : {true, false}) {
                QVERIFY(atspi::doAction(kept(featuredPath), u"Press"_s));
                QTRY_COMPARE_WITH_TIMEOUT(category->isExpanded(), categoryOpen, 10000);
                QVERIFY2(QTest::qWaitFor([&] { return describes(kept(featuredPath), categoryOpen, rest); }, backgroundLimitMs),
                         qPrintable(kept(featuredPath).line() + u"\nheard:\n"_s + reader.listener().dump()));
            }
        }
        const QStringList stale = staleOnceHeard(reader);
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u'\n')));
        // Each opening and closing was told once.
        const QList<atspi::Event> events = reader.listener().events();
        const auto told = std::ranges::count_if(events, [&](const atspi::Event &event) {
            return event.intact() && event.path == path && event.kind == u"accessible-description"_s;
        });
        QCOMPARE(told, 2);
    }

    // A click on a rankings tab while the table or the grid has the
    // keyboard: the view now shown has it, and the reader hears where.
    void tabClickKeepsTheKeyboard()
    {
        MainWindow &main = launchActive();
        auto &table = *main.findChild<RankingTable *>();
        auto &grid = *main.findChild<MultiPeriodGrid *>();
        auto *tabs = main.findChild<RankingsTabs *>();
        auto *page = qobject_cast<ComparisonView *>(main.detail());
        QVERIFY(tabs && page);
        atspi::Listener listener;
        constexpr int place = 2;
        QVERIFY2(!keyboardToLine(table, listener, place).isEmpty(), qPrintable(listener.dump()));
        const QString line = rowName(table.otherLines().at(place).row);
        const auto lastHeard = [&] { return lastFocusedName(listener); };
        listener.clear();
        QTest::mouseClick(tabs->tab(RankingsTab::multiPeriod), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->rankingsTab(), RankingsTab::multiPeriod, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible() && !table.isVisible(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), &grid, 10000);
        // Taken as from Tab: on the grid's first cell, and heard there.
        QTRY_VERIFY2_WITH_TIMEOUT(lastHeard().startsWith(u"Ticker"_s), qPrintable(listener.dump()), backgroundLimitMs);
        std::optional<Node> window = read(u"Kestrelview"_s, u"tab-clicked"_s);
        QVERIFY(window);
        const Node *gridRead = named(*window, Role::table, u"Multi-period returns"_s);
        QVERIFY(gridRead);
        const Node *focused = innermostFocused(*gridRead);
        QVERIFY(focused && focused->name.startsWith(u"Ticker"_s));
        // And back: the table again, on the line it was on.
        listener.clear();
        QTest::mouseClick(tabs->tab(RankingsTab::metrics), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->rankingsTab(), RankingsTab::metrics, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), &table, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(lastHeard() == line, qPrintable(listener.dump()), backgroundLimitMs);
    }

    // Tickers the field refuses are heard as the window's other outcomes
    // are, through its announcement. Return with a symbol not found hands
    // it to the store and empties the field; a refused pick of a
    // suggestion keeps the query.
    void refusalIsHeard_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("said");
        QTest::newRow("not found") << u"ZZZQ"_s << u"Not found: ZZZQ"_s;
        QTest::newRow("already in the list") << u"MSFT"_s << u"MSFT is already in this list"_s;
        QTest::newRow("the benchmark") << u"SPY"_s << u"SPY is this list's benchmark"_s;
    }
    void refusalIsHeard()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, said);
        MainWindow &main = launchActive();
        auto *input = main.findChild<TickerInput *>();
        QVERIFY(input);
        const Store &store = shell->store();
        const bool known = store.universe().contains(symbol);
        // A query that suggests the symbol without being a symbol itself:
        // Return then picks the highlighted suggestion.
        QString query = symbol;
        if (known) {
            query.clear();
            for (qsizetype n = symbol.size() - 1; n > 0 && query.isEmpty(); --n) {
                const QString part = symbol.left(n).toLower();
                const QList<TickerInfo> found = store.suggestions(part, {}, TickerInput::suggestionLimit);
                if (!store.universe().contains(part.toUpper())
                    && std::ranges::any_of(found, [&](const TickerInfo &info) { return info.symbol == symbol; }))
                    query = part;
            }
            QVERIFY2(!query.isEmpty(), qPrintable(symbol));
        }
        atspi::Listener listener;
        input->focusField();
        QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
        QTest::keyClicks(input->field(), query);
        QTRY_COMPARE_WITH_TIMEOUT(input->query(), query, 10000);
        if (known) {
            QTRY_VERIFY_WITH_TIMEOUT(input->suggestionsShown(), 10000);
            const QList<TickerInfo> found = input->suggestions();
            const auto at = std::ranges::find_if(found, [&](const TickerInfo &info) { return info.symbol == symbol; });
            QVERIFY(at != found.end());
            for (qsizetype i = 0; i < at - found.begin(); ++i)
                QTest::keyClick(input->field(), Qt::Key_Down);
            QTRY_COMPARE_WITH_TIMEOUT(qsizetype(input->highlight()), qsizetype(at - found.begin()), 10000);
        } else {
            QVERIFY(input->suggestions().isEmpty());
        }
        QTest::keyClick(input->field(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(input->notice(), std::optional(said), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(announced(listener).contains(said), qPrintable(announced(listener).join(u'\n')),
                                  backgroundLimitMs);
        QCOMPARE(input->query(), known ? query : QString());
        QCOMPARE(shell->store().list(*shell->store().selection())->tickers, tenTickers);
    }

    // Two messages said close together are both heard, in order, by a
    // reader that gets to their events only once both were said (it reads
    // the names then): what the field refused, then the count of the list
    // that took the rest. Typed, or pasted as a column of 250 symbols into a
    // list of one.
    void closeMessagesAreAllHeard_data()
    {
        QTest::addColumn<QString>("typed"); // none: the column is pasted
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("tickers"); // in the list after
        QTest::newRow("not found, then added") << u"ZZZQ NFLX"_s << u"Not found: ZZZQ"_s << 2;
        QTest::newRow("over-full paste") << QString() << u"51 skipped — lists hold up to 200 tickers"_s << 200;
    }
    void closeMessagesAreAllHeard()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refused);
        QFETCH(int, tickers);
        MainWindow &main = launchActive({u"AAPL"_s});
        auto *input = main.findChild<TickerInput *>();
        QVERIFY(input);
        const Store &store = shell->store();
        QStringList column = store.universe().keys();
        column.removeAll(u"AAPL"_s);
        column.removeAll(u"SPY"_s);
        column.sort();
        QVERIFY(column.size() >= 250);
        column.resize(250);

        atspi::Listener listener;
        input->focusField();
        QTRY_VERIFY_WITH_TIMEOUT(input->field()->hasFocus(), 10000);
        if (typed.isEmpty()) {
            QApplication::clipboard()->setText(column.join(u'\n') + u'\n');
            QTest::keyClick(input->field(), Qt::Key_V, Qt::ControlModifier);
            QTRY_COMPARE_WITH_TIMEOUT(TickerInput::tokens(input->query()), column, 10000);
        } else {
            QTest::keyClicks(input->field(), typed);
            QTRY_COMPARE_WITH_TIMEOUT(input->query(), typed, 10000);
        }
        QTest::keyClick(input->field(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(input->notice(), std::optional(refused), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(store.list(*store.selection())->tickers.size(), qsizetype(tickers), 10000);
        // The new comparison is in: the strip has said its count.
        QTRY_VERIFY_WITH_TIMEOUT(!store.isLoading() && store.comparison()
                                     && store.comparison()->tickerCount() == tickers + 1,
                                 backgroundLimitMs);
        const auto *strip = main.findChild<SummaryStrip *>();
        QVERIFY(strip && !strip->shown().isEmpty() && strip->shown().first().ticker);
        const SummaryStrip::Card &leader = strip->shown().first();
        const QString count = u"%1 tickers, leader %2 %3"_s.arg(tickers + 1).arg(*leader.ticker, leader.value);

        // Each reading of the names comes after both messages: the second
        // is heard once its event has arrived, and the first still as it
        // was said.
        QStringList heard;
        const auto inOrder = [&] {
            heard = announced(listener);
            const qsizetype first = heard.indexOf(refused);
            return first >= 0 && heard.indexOf(count, first + 1) > first;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(inOrder(), qPrintable(heard.join(u'\n') + u"\n-- events:\n"_s + listener.dump()),
                                  backgroundLimitMs);
    }

    void otherWindows_data()
    {
        QTest::addColumn<QString>("which");
        // Something each window shows, as it must read.
        QTest::addColumn<Role>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("settings") << u"settings"_s << Role::pushButton << u"Sign In…"_s;
        QTest::newRow("widget") << u"widget"_s << Role::label << u"Ten"_s;
        QTest::newRow("tour") << u"tour"_s << Role::pushButton << u"Start Comparing"_s;
    }
    void otherWindows()
    {
        QFETCH(QString, which);
        QFETCH(Role, role);
        QFETCH(QString, name);
        MainWindow &main = launch();
        QWidget *window = nullptr;
        if (which == u"settings") {
            shell->app->openSettings();
            window = shell->app->settingsWindow();
        } else if (which == u"widget") {
            shell->app->widgets().open(*shell->store().selection());
            QTRY_COMPARE_WITH_TIMEOUT(shell->app->widgets().panels().size(), 1, 10000);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != &main && w->windowType() == Qt::Tool)
                    window = w;
        } else {
            shell->app->openTour();
            window = shell->app->tourWindow();
        }
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, backgroundLimitMs));
        std::optional<Node> tree = read(window->windowTitle(), which);
        QVERIFY(tree);
        QVERIFY(tree->is(Role::frame));
        checkReadable(*tree);
        QVERIFY2(named(*tree, role, name), qPrintable(tree->dump().join(u'\n')));
    }
};

KV_ATSPI_TEST_MAIN(TestScreenReader)

#include "tst_screenreader_atspi.moc"
