// A first-time user meets the tips with the keyboard and a screen reader:
// the whole application on a fresh data folder, every tip still due, read
// over the accessibility bus from another connection. Set KV_ATSPI_DUMP to
// a folder to get the trees read here as indented text.
#include "ShellHarness.h"

#include "store/Tips.h"
#include "support/AtSpiTree.h"
#include "support/TestSupport.h"
#include "ui/common/TipBubbleView.h"
#include "ui/page/ComparisonView.h"
#include "ui/page/TickerInput.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;
using atspi::Node;
using atspi::Role;
using atspi::State;

namespace {

QString lines(const QList<const Node *> &nodes)
{
    QStringList out;
    for (const Node *node : nodes)
        out.append(node->line());
    return out.join(u" | "_s);
}

// The tip bubble on screen, once it has come fully into view.
TipBubbleView *shownBubble(QWidget &window)
{
    for (TipBubbleView *bubble : window.findChildren<TipBubbleView *>())
        if (bubble->isVisible() && bubble->level() == 1.0)
            return bubble;
    return nullptr;
}

} // namespace

class TestFirstTip : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellHarness> shell;

    // The main window as the bus has it now.
    std::optional<Node> read(const QString &dump)
    {
        const std::optional<Node> app = atspi::readApplication();
        if (!app)
            return std::nullopt;
        atspi::dumpIfAsked(*app, dump);
        const Node *window = atspi::window(*app, u"Kestrelview"_s);
        return window ? std::optional(*window) : std::nullopt;
    }

    // Every object that says it has the keyboard, the highlighted entry of
    // a list aside (a list tells which of its items is current that way).
    static QList<const Node *> focusedObjects(const Node &root)
    {
        return root.findAll([](const Node &n) { return n.has(State::focused) && !n.is(Role::listItem); });
    }

    // Keys come as the X server's do: to the active window, which hands
    // them to whatever it says has the keyboard.
    static void typeInto(const QString &keys)
    {
        for (const QChar c : keys)
            QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
    }

    bool listHas(const QString &ticker) const
    {
        const auto selection = shell->store().selection();
        const auto list = selection ? shell->store().list(*selection) : std::nullopt;
        return list && list->tickers.contains(ticker);
    }

private slots:
    void cleanup() { shell.reset(); }

    // From the first list to the related tip, with keys alone: the tip
    // reads to the screen reader, the field keeps the keyboard and alone
    // says so, the next ticker typed at once is added, and Escape puts the
    // tip away.
    void theRelatedTipLeavesTheKeyboardWithTheField()
    {
        shell = std::make_unique<ShellHarness>();
        // The tips' clock stands still: a shown tip stays until it is put
        // away, however slowly this machine reads the tree.
        shell->backend.tips = std::make_unique<Tips>(*shell->backend.defaults, [] { return qint64(0); });
        shell->setFeatures(true);
        // The related bar asks the market-data service named in the
        // environment, as the store does.
        ScopedEnv api("KESTRELVIEW_API", shell->backend.market.origin().toString().toUtf8());
        shell->launch();
        MainWindow &window = shell->window();
        window.resize(1020, 640);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, backgroundLimitMs));
        Tips &tips = shell->store().tips();
        for (const Tip tip : tip::allCases)
            QVERIFY(!tips.isDone(tip));

        // The first list, from the menu's shortcut: it comes with starter
        // tickers and their tip.
        press(Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tips.active(), std::optional(Tip::starterTickers), backgroundLimitMs);
        const auto loaded = [&] {
            auto *page = qobject_cast<ComparisonView *>(window.detail());
            return page && page->state() == PageState::loaded;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), backgroundLimitMs);
        auto *input = window.findChild<TickerInput *>();
        QVERIFY(input);
        QLineEdit *field = input->field();
        press(Qt::Key_K, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, 10000);
        // While one tip shows no other comes: the user puts this one away.
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!tips.active(), 10000);

        // The first ticker of their own; the related tip follows the pills.
        typeInto(u"TSLA"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(listHas(u"TSLA"_s), backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(tips.active(), std::optional(Tip::relatedTickers), backgroundLimitMs);
        TipBubbleView *bubble = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bubble = shownBubble(window)), backgroundLimitMs);
        QCOMPARE(QApplication::focusWidget(), field);

        // What the screen reader reads now: the field alone has the keyboard.
        std::optional<Node> tree = read(u"first-tip"_s);
        QVERIFY(tree);
        const QList<const Node *> focused = focusedObjects(*tree);
        QVERIFY2(focused.size() == 1, qPrintable(lines(focused)));
        QVERIFY2(focused.first()->is(Role::text) && focused.first()->name == u"Add tickers"_s, qPrintable(lines(focused)));
        QVERIFY(focused.first()->has(State::showing));
        // The tip: its title, its text and its button, none of them focusable.
        const TipText text = tipText(Tip::relatedTickers);
        const Node *tip = tree->find([&](const Node &n) { return n.name == text.title; });
        QVERIFY2(tip, qPrintable(tree->dump().join(u'\n')));
        QCOMPARE(tip->description, text.body);
        QVERIFY(tip->has(State::showing) && !tip->has(State::focusable));
        const Node *gotIt = tip->find([](const Node &n) { return n.is(Role::pushButton) && n.name == u"Got it"_s; });
        QVERIFY2(gotIt, qPrintable(tip->dump().join(u'\n')));
        // It stands clear of the field being typed in.
        const QRect typedIn(field->mapToGlobal(QPoint()), field->size());
        const QRect covered(bubble->mapToGlobal(QPoint()), bubble->size());
        QVERIFY2(!covered.intersects(typedIn), qPrintable(u"the tip at y %1-%2 covers the field at y %3-%4"_s.arg(covered.top())
                                                              .arg(covered.bottom()).arg(typedIn.top()).arg(typedIn.bottom())));

        // Typed at once, while the tip shows: every key lands in the field.
        typeInto(u"META"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(listHas(u"META"_s), backgroundLimitMs);
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(tips.active(), std::optional(Tip::relatedTickers));

        // While the suggestions show, and as the arrows move along them, the
        // field still alone says it has the keyboard: the list tells only
        // which of its entries is current.
        atspi::Listener listener;
        typeInto(u"N"_s);
        QTRY_VERIFY_WITH_TIMEOUT(input->suggestionsShown() && input->suggestions().size() >= 2, 10000);
        for (const int highlight : {0, 1}) {
            if (highlight) {
                press(Qt::Key_Down);
                QTRY_COMPARE_WITH_TIMEOUT(input->highlight(), highlight, 10000);
            }
            tree = read(u"first-tip-suggestions-%1"_s.arg(highlight));
            QVERIFY(tree);
            const QList<const Node *> focusedWithList = focusedObjects(*tree);
            QVERIFY2(focusedWithList.size() == 1 && focusedWithList.first()->name == u"Add tickers"_s,
                     qPrintable(lines(focusedWithList)));
            const Node *list = tree->find([](const Node &n) { return n.is(Role::list) && n.name == u"Suggestions"_s; });
            QVERIFY(list);
            const QString current = list->childrenWith(Role::listItem).at(highlight)->path;
            // The moves are heard as the current entry's, never as the list's own focus.
            QTRY_VERIFY2_WITH_TIMEOUT(highlight == 0 || [&] {
                for (const atspi::Event &event : listener.events())
                    if (event.member == u"StateChanged"_s && event.kind == u"focused"_s && event.detail1 == 1
                        && event.path == current)
                        return true;
                return false;
            }(), qPrintable(listener.dump()), backgroundLimitMs);
            for (const atspi::Event &event : listener.events())
                if (event.member == u"StateChanged"_s && event.kind == u"focused"_s && event.detail1 == 1)
                    QVERIFY2(event.path != list->path, qPrintable(listener.dump()));
        }
        press(Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(input->highlight(), 0, 10000);
        typeInto(u"FLX"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(listHas(u"NFLX"_s), backgroundLimitMs);
        QCOMPARE(QApplication::focusWidget(), field);

        // Escape in the field, with nothing typed, puts the tip away; the
        // field keeps the keyboard.
        QCOMPARE(tips.active(), std::optional(Tip::relatedTickers));
        QVERIFY(field->text().isEmpty());
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!tips.active(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shownBubble(window), 10000);
        QCOMPARE(QApplication::focusWidget(), field);
    }
};

KV_ATSPI_TEST_MAIN(TestFirstTip)
#include "tst_firsttip_atspi.moc"
