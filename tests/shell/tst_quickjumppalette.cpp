// The quick-jump palette over a stand-in main window, against a real store
// (fake market and catalogue on 127.0.0.1, temporary data folder and
// defaults), driven with real key and mouse events.
#include "model/Contrast.h"
#include "store/StoreHarness.h"
#include "support/KeyRecorder.h"
#include "support/PaintedText.h"
#include "ui/common/Appearance.h"
#include "ui/shell/QuickJumpPalette.h"
#include "ui/shell/QuickJumpTrigger.h"
#include "ui/shell/ShellEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

namespace {

// Keys in the harness defaults that a curated pick writes, checked in
// returnOpensTheHighlightedEntry: a boolean saying the curated section is expanded, and a
// comma-separated list of open category names.
const QString expandedKey = u"curatedExpanded"_s;
const QString openKey = u"curatedOpenCategories"_s;

// A main window: content that the palette covers, a button holding the focus.
struct Window {
    // Members are built in declaration order, so `window` exists before the children that take it
    // as parent; all three widgets are owned and deleted by it.
    QWidget window;
    QWidget *content = new QWidget(&window);
    QPushButton *button = new QPushButton(u"Elsewhere"_s, content);
    QuickJumpTrigger *trigger = new QuickJumpTrigger(&window);

    // The constructor ends with the button focused, so the palette opens from a known focus owner
    // and tests can check that the focus goes back to it on close.
    Window(Store &store, QuickJumpOptions options)
    {
        (new QVBoxLayout(&window))->addWidget(content);
        window.resize(1020, 640);
        // This only hooks the palette to the trigger over `content`; nothing is shown until the
        // trigger is set presented, as `open` does.
        presentQuickJump(*trigger, store, content, options);
        window.show();
        window.activateWindow();
        // Key events from QTest reach only an active window, and every test types, so the window
        // must be active before the button takes the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
    }

    // The palette on screen (a closed one may linger until it is deleted).
    QuickJumpPalette *palette() const
    {
        // The first visible palette under `content` is returned, so a hidden palette waiting to be
        // deleted is skipped and a reopened one is found.
        for (auto *p : content->findChildren<QuickJumpPalette *>())
            if (p->isVisible())
                return p;
        return nullptr;
    }

    // Opens the palette; nothing unless typing soon reaches its field.
    QuickJumpPalette *open()
    {
        trigger->setPresented(true);
        QuickJumpPalette *p = palette();
        // qWaitFor polls with its default timeout; if no palette is visible or its field never
        // gets the focus, this returns null and the caller's QVERIFY fails.
        return p && QTest::qWaitFor([p] { return p->field()->hasFocus(); }) ? p : nullptr;
    }
    // Both must hold: the trigger's state and a palette actually on screen, so a trigger left
    // presented without a visible palette counts as closed.
    bool isOpen() const { return trigger->isPresented() && palette() && palette()->isVisible(); }
};

QWidget *focused() { return QApplication::focusWidget(); }

// A key as the user types it: to whatever has the focus.
void press(const QString &key)
{
    // Named keys for data-driven tests; "type:" strings are handled apart. The modifier entries
    // check that Ctrl and Alt arrows are left to the field.
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{
        {u"up"_s, {Qt::Key_Up, {}}},
        {u"down"_s, {Qt::Key_Down, {}}},
        {u"ctrl+down"_s, {Qt::Key_Down, Qt::ControlModifier}},
        {u"alt+down"_s, {Qt::Key_Down, Qt::AltModifier}},
        {u"backspace"_s, {Qt::Key_Backspace, {}}},
        {u"return"_s, {Qt::Key_Return, {}}},
        {u"escape"_s, {Qt::Key_Escape, {}}},
    };
    // The five-character prefix is dropped and the rest typed character by character, so "type:/"
    // types a single "/" into the focused widget.
    if (key.startsWith(u"type:"))
        QTest::keyClicks(focused(), key.mid(5));
    else
        QTest::keyClick(focused(), keys.value(key).first, keys.value(key).second);
}

// A row's widget and the point in it.
std::pair<QWidget *, QPoint> rowPoint(QuickJumpPalette &palette, int index)
{
    // The row's centre in palette coordinates picks the deepest child there; the point is mapped
    // into that child, and with no child the widget is null and the point empty.
    const QPoint centre = palette.rowRect(index).center();
    QWidget *target = palette.childAt(centre);
    return {target, target ? target->mapFrom(&palette, centre) : QPoint()};
}

// The pointer moved onto `point` of `widget`, as the window system reports it.
void movePointer(QWidget *widget, QPoint point)
{
    QWidget *window = widget->window();
    // Moving through the window handle in window coordinates goes the way real pointer events go,
    // so the palette sees enter and hover as it would from a user.
    QTest::mouseMove(window->windowHandle(), widget->mapTo(window, point));
}


QStringList names(const QList<JumpTarget> &targets)
{
    QStringList out;
    // Names keep the palette's row order, so QCOMPARE against a QStringList checks order as well
    // as content.
    std::ranges::transform(targets, std::back_inserter(out), &JumpTarget::name);
    return out;
}

// The results as a screen reader reads them.
QAccessibleInterface *resultList(QuickJumpPalette *palette)
{
    // The result list is found by role and accessible name among all descendants, not by widget
    // type, so the check is on what assistive software sees.
    for (QWidget *w : palette->findChildren<QWidget *>())
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            iface->role() == QAccessible::List && iface->text(QAccessible::Name) == u"Lists"_s)
            return iface;
    return nullptr;
}

} // namespace

// Each test function gets a fresh harness from init and drops it in cleanup, so a selection,
// defaults or lists changed by one test never reach the next.
class TestQuickJumpPalette : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreHarness> m_harness;
    Store *m_store = nullptr;
    // Four own lists written to disk by init; m_empty has no tickers and markup in its name.
    ComparisonList m_tech, m_dividend, m_energy, m_empty;

    QuickJumpOptions options(const QString &query = {}) const
    {
        // The palette gets the harness's temporary defaults, so what it saves about curated
        // categories can be read back from m_harness->defaults.
        return {.query = query, .defaults = m_harness->defaults.get()};
    }

private slots:
    void init()
    {
        m_harness = std::make_unique<StoreHarness>();
        m_tech = StoreHarness::makeList(u"Tech Giants"_s, {u"AAPL"_s, u"MSFT"_s, u"SPY"_s}, 400);
        m_dividend = StoreHarness::makeList(u"Dividend Aristocrats"_s, {u"KO"_s, u"PG"_s}, 300);
        m_energy = StoreHarness::makeList(u"Energy"_s, {u"XOM"_s}, 200);
        m_empty = StoreHarness::makeList(u"<b>Unnamed</b>"_s, {}, 100);
        // Written in a different order from the one they are created in;
        // showsBothSectionsInStoreOrder takes the expected order from the store itself.
        m_harness->writeLists({m_energy, m_tech, m_empty, m_dividend});
        m_store = &m_harness->openAndStart();
        // The curated section needs the fake catalogue loaded before any palette opens.
        QVERIFY(!m_store->featuredGroups().isEmpty());
        // Energy starts as the selection; nothingMatches checks it is still selected after a
        // Return with no rows.
        m_store->setSelection(SidebarItem::list(m_energy.id));
    }
    void cleanup() { m_harness.reset(); }

    void showsBothSectionsInStoreOrder()
    {
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        // The palette spans the whole content area, acting as the backdrop that clicks outside the
        // panel close.
        QCOMPARE(palette->geometry(), w.content->rect());
        QCOMPARE(palette->field()->placeholderText(), u"Jump to a list…"_s);
        QCOMPARE(palette->sectionTitles(), (QStringList{u"MY LISTS"_s, u"CURATED LISTS"_s}));
        QCOMPARE(palette->highlight(), 0);

        QStringList expected;
        // Expected order: the store's own lists first, then each featured group's collections
        // group by group, the same sequence the screen reader must read.
        for (const ComparisonList &list : m_store->lists())
            expected << list.name;
        for (const FeaturedGroup &group : m_store->featuredGroups())
            for (const auto &collection : group.collections)
                expected << collection.name;
        QCOMPARE(names(palette->flatResults()), expected);
        QCOMPARE(QAccessible::queryAccessibleInterface(palette->field())->text(QAccessible::Name), u"Jump to a list"_s);
        QAccessibleInterface *list = resultList(palette);
        QVERIFY(list);
        QStringList read;
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->role() == QAccessible::ListItem)
                read << list->child(i)->text(QAccessible::Name);
        QCOMPARE(read, expected);
        // A row's accessible description is its section title followed by its detail line.
        QCOMPARE(list->child(0)->text(QAccessible::Description), u"MY LISTS, 2 tickers · 1Y"_s);
        QCOMPARE(palette->results().mine.first().name, u"Energy"_s); // selected last
        QCOMPARE(palette->results().mine.first().detail, u"2 tickers · 1Y"_s);

        // Only the curated section when no own list matches.
        QTest::keyClicks(palette->field(), u"magnificent"_s);
        // "magnificent" matches no own list, so the MY LISTS header disappears rather than showing
        // empty.
        QCOMPARE(palette->sectionTitles(), QStringList{u"CURATED LISTS"_s});

        // A list added while the palette is open shows up at once.
        palette->field()->clear();
        // Counted after clearing the field so every own list is listed; the new list must appear
        // with no wait, straight from the store's change.
        const qsizetype before = palette->results().mine.size();
        m_store->addList();
        QCOMPARE(palette->results().mine.size(), before + 1);
    }

    void keys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("highlight"); // -1: the last row
        // Highlight starts at 0: two Downs give 2, Up from 0 wraps to the last row, and Down from
        // the last wraps back to 0.
        QTest::newRow("down") << QStringList{u"down"_s, u"down"_s} << 2;
        QTest::newRow("up from the first wraps") << QStringList{u"up"_s} << -1;
        QTest::newRow("down from the last wraps") << QStringList{u"up"_s, u"down"_s} << 0;
        QTest::newRow("typing resets") << QStringList{u"down"_s, u"down"_s, u"type:e"_s} << 0;
        QTest::newRow("deleting resets") << QStringList{u"type:e"_s, u"down"_s, u"backspace"_s} << 0;
        // The plain Down moves to 1; the Ctrl and Alt arrows are left to the line edit, so the
        // highlight stays at 1.
        QTest::newRow("ctrl or alt arrows go to the field")
            << QStringList{u"down"_s, u"ctrl+down"_s, u"alt+down"_s} << 1;
    }
    void keys()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, highlight);
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        for (const QString &key : keys)
            press(key);
        const int count = int(palette->flatResults().size());
        // Resolves the -1 marker against the current row count, since the number of rows depends
        // on the fake catalogue.
        QCOMPARE(palette->highlight(), highlight < 0 ? count - 1 : highlight);
        // The highlighted row is scrolled into view, and read as the selected,
        // focused item while typing goes on in the field.
        QVERIFY(!palette->rowRect(palette->highlight()).isEmpty());
        QVERIFY(w.isOpen());
        QAccessibleInterface *list = resultList(palette);
        // Exactly one item, the highlighted one, is both selected and focused; every other item
        // must report neither.
        for (int i = 0; i < count; ++i) {
            const QAccessible::State state = list->child(i)->state();
            QCOMPARE(state.selected, i == palette->highlight());
            QCOMPARE(state.focused, i == palette->highlight());
        }
        // The highlighted item must be on screen to assistive software too, not only have a
        // non-empty rect.
        QVERIFY(!list->child(palette->highlight())->state().offscreen);
    }

    void returnOpensTheHighlightedEntry_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("openBefore");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("openAfter"); // empty: neither key written
        // An own list needs no curated category opened, so the open-categories value stays exactly
        // as seeded.
        QTest::newRow("own list") << u"giants"_s << 0 << u"x"_s << u"Tech Giants"_s << QString();
        // Surrounding spaces and case are ignored; Down moves to the second row, a curated list
        // whose category is appended to the seeded "x".
        QTest::newRow("second row") << u"  DIVIDEND "_s << 1 << u"x"_s << u"Dividend ETFs"_s << u"x,income"_s;
        // Empty entries in the seeded value are dropped ("x,,indexes," gives "x,indexes") and the
        // chosen category is added at the end.
        QTest::newRow("curated, category appended") << u"magnificent"_s << 0 << u"x,,indexes,"_s
                                                    << u"Magnificent Seven"_s << u"x,indexes,featured"_s;
        // With "featured" already open it stays first; only the empty entry goes, giving
        // "featured,x".
        QTest::newRow("curated, category already open keeps its place")
            << u"magnificent"_s << 0 << u"featured,,x"_s << u"Magnificent Seven"_s << u"featured,x"_s;
    }
    void returnOpensTheHighlightedEntry()
    {
        QFETCH(QString, query);
        QFETCH(int, downs);
        QFETCH(QString, openBefore);
        QFETCH(QString, selected);
        QFETCH(QString, openAfter);
        Defaults &defaults = *m_harness->defaults;
        // Seeded before the window exists, so the palette reads this value when it opens.
        defaults.setValue(openKey, openBefore);
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        QTest::keyClicks(palette->field(), query);
        for (int i = 0; i < downs; ++i)
            press(u"down"_s);
        // The highlight starts at 0 and each Down moves it one row, so after `downs` presses the
        // row at that index is the one Return opens.
        const JumpTarget expected = palette->flatResults().at(downs);
        QCOMPARE(expected.name, selected);
        press(u"return"_s);

        QCOMPARE(m_store->selection(), std::optional(expected.item));
        QVERIFY(!w.trigger->isPresented());
        // The palette is deleted after closing, not at once, so its disappearance is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(!w.palette(), 10000);
        QCOMPARE(focused(), w.button); // the focus goes back
        if (openAfter.isEmpty()) {
            QVERIFY(!defaults.contains(expandedKey));
            QCOMPARE(defaults.stringValue(openKey), openBefore);
        } else {
            QCOMPARE(defaults.boolValue(expandedKey), true);
            QCOMPARE(defaults.stringValue(openKey), openAfter);
        }
    }

    void pointerHighlightsAndOpens()
    {
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        // Row 2 is chosen because it is neither the initial highlight nor a wrap target.
        auto [row, point] = rowPoint(*palette, 2);
        QVERIFY(row);
        movePointer(row, point);
        // Hover arrives through the event loop, so the highlight is polled rather than read
        // straight after the move.
        QTRY_COMPARE_WITH_TIMEOUT(palette->highlight(), 2, 10000);
        // Keys move on from there; Return opens what the pointer chose last.
        press(u"down"_s);
        // Down moves on from the pointer's row 2 to 3, so keys and pointer share one highlight.
        QCOMPARE(palette->highlight(), 3);
        movePointer(row, point + QPoint(20, 0)); // still the same row: nothing changes
        QCOMPARE(palette->highlight(), 3);
        // Return opens row 3, where Down left the highlight, not row 2 under the pointer.
        const JumpTarget third = palette->flatResults().at(3);
        press(u"return"_s);
        QCOMPARE(m_store->selection(), std::optional(third.item));

        // A click opens its row.
        QuickJumpPalette *again = w.open();
        QVERIFY(again);
        auto [row1, point1] = rowPoint(*again, 1);
        const JumpTarget second = again->flatResults().at(1);
        // A click needs no hover first: it opens row 1 at once and closes the palette.
        QTest::mouseClick(row1, Qt::LeftButton, {}, point1);
        QCOMPARE(m_store->selection(), std::optional(second.item));
        QVERIFY(!w.trigger->isPresented());
    }

    void backdropClickClosesWithoutOpening()
    {
        // Recorded before any palette exists, to prove a backdrop click changes nothing.
        const auto before = m_store->selection();
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        // A click on the panel itself keeps it open.
        QTest::mouseClick(palette->panel(), Qt::LeftButton, {}, QPoint(palette->panel()->width() - 4, 4));
        QVERIFY(w.isOpen());
        // Bottom-left of the palette lies outside the panel, on the backdrop: the palette closes,
        // the selection stays and no curated key is written.
        QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(20, palette->height() - 20));
        QVERIFY(!w.trigger->isPresented());
        QCOMPARE(m_store->selection(), before);
        QVERIFY(!m_harness->defaults->contains(expandedKey));
    }

    void keysOfEveryWindowAreTaken()
    {
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        // KeyRecorder keeps the codes of keys it receives, so an empty list shows the palette took
        // them.
        KeyRecorder other; // a window of its own, such as a floating widget
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        QTest::keyClick(&other, Qt::Key_Up);
        // Up sent to another window still wraps the palette's highlight from 0 to the last row.
        QCOMPARE(palette->highlight(), int(palette->flatResults().size()) - 1);
        QTest::keyClick(&other, Qt::Key_Down);
        QCOMPARE(palette->highlight(), 0);
        QVERIFY(other.keys.isEmpty());
        // Held Ctrl, Alt or Meta let a key through; other keys pass anyway.
        QTest::keyClick(&other, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(&other, Qt::Key_Escape, Qt::AltModifier);
        QTest::keyClick(&other, Qt::Key_A);
        // All three arrive at the other window, and the palette's highlight is left at 0.
        QCOMPARE(other.keys, (QList<int>{Qt::Key_Up, Qt::Key_Escape, Qt::Key_A}));
        QCOMPARE(palette->highlight(), 0);

        // Escape closes the palette and is taken, so the recorder still holds three keys.
        QTest::keyClick(&other, Qt::Key_Escape);
        QVERIFY(!w.trigger->isPresented());
        QCOMPARE(other.keys.size(), 3);
        // Closed: the keys are the other window's again.
        QTest::keyClick(&other, Qt::Key_Up);
        QCOMPARE(other.keys.size(), 4);
    }

    // An open menu (the menu bar's, a floating widget's) takes its keys
    // first: the palette keeps its highlight and stays open meanwhile.
    void anOpenMenuKeepsItsKeys()
    {
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        // Moves the highlight from 0 to 1 so that an unchanged value later shows the menu's keys
        // never reached the palette.
        QTest::keyClick(focused(), Qt::Key_Down);
        QCOMPARE(palette->highlight(), 1);
        QMenu menu(&w.window);
        QAction *first = menu.addAction(u"First"_s);
        menu.addAction(u"Second"_s);
        menu.popup(w.window.mapToGlobal(QPoint(20, 20)));
        // The popup opens through the event loop, so it is polled for before keys are sent to it.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), &menu, 10000);

        // Sent to the menu's own window handle: Down activates its first action, and Escape then
        // closes only the menu.
        QTest::keyClick(menu.windowHandle(), Qt::Key_Down);
        QCOMPARE(menu.activeAction(), first);
        QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), 10000);
        QVERIFY(w.isOpen());
        QCOMPARE(palette->highlight(), 1);
        // With the menu gone the keys are the palette's again.
        QTest::keyClick(focused(), Qt::Key_Escape);
        QVERIFY(!w.trigger->isPresented());
    }

    void nothingMatches()
    {
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        // Spaces and markup in the query must come back verbatim in the message, which is checked
        // below.
        QTest::keyClicks(palette->field(), u"  zz  <i>q</i>"_s);
        QVERIFY(palette->flatResults().isEmpty());
        QVERIFY(palette->sectionTitles().isEmpty());
        auto *message = palette->findChild<QLabel *>();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->text(), u"No list matches “  zz  <i>q</i>”"_s);
        // Plain text, so the tags in the query show as typed instead of formatting the message.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        // The panel grows to hold it with its padding.
        QVERIFY(palette->panel()->height() > palette->field()->parentWidget()->height() + 44);

        press(u"up"_s);
        press(u"down"_s);
        // With no rows the arrows leave the highlight at 0.
        QCOMPARE(palette->highlight(), 0);
        press(u"return"_s);
        // Return with nothing to open keeps the palette open and the selection on Energy from
        // init.
        QVERIFY(w.isOpen());
        QCOMPARE(m_store->selection(), std::optional(SidebarItem::list(m_energy.id)));
    }

    // A query too long for the panel gives way in its middle: both ends
    // stay readable, and nothing is cut off.
    void aLongUnmatchedQueryElidesInItsMiddle()
    {
        Window w(*m_store, options());
        QuickJumpPalette *palette = w.open();
        // 7 + 120 + 5 = 132 characters, too many for one line of the message, while the two marked
        // ends stay distinct.
        const QString query = u"zzstart"_s + QString(120, u'q') + u"zzend"_s;
        QTest::keyClicks(palette->field(), query);
        auto *message = palette->findChild<QLabel *>();
        QVERIFY(message && message->isVisible());
        const QString text = message->text();
        QVERIFY2(text.startsWith(u"No list matches “zzstart"_s) && text.endsWith(u"zzend”"_s), qPrintable(text));
        // U+2026 is the single ellipsis character that replaces the middle of the query.
        QVERIFY(text.contains(QChar(0x2026)));
        // The elided text must fit the label's content width, so nothing is clipped at its edge.
        QVERIFY(message->fontMetrics().horizontalAdvance(text) <= message->contentsRect().width());
    }

    void prefilledFromTheEnvironment()
    {
        QProcessEnvironment env;
        // Without the variable the query stays empty.
        QCOMPARE(ShellEnvironment::from(env).quickJumpQuery, QString());
        env.insert(u"KESTRELVIEW_QUICKJUMP"_s, u"energy"_s);
        const ShellEnvironment shell = ShellEnvironment::from(env);
        // Setting the variable both turns on the quick-jump flag and supplies the prefill read
        // below.
        QVERIFY(shell.quickJump);

        // Every opening starts from it, with the first row highlighted.
        Window w(*m_store, options(shell.quickJumpQuery));
        // Two rounds: the "x" typed and the Escape in the first must not change what the second
        // opening shows.
        for (int round = 0; round < 2; ++round) {
            QuickJumpPalette *palette = w.open();
            QVERIFY(palette);
            QCOMPARE(palette->query(), u"energy"_s);
            QCOMPARE(names(palette->flatResults()),
                     (QStringList{u"Energy"_s, u"Energy Majors"_s, u"Clean Energy"_s}));
            QCOMPARE(palette->highlight(), 0);
            press(u"type:x"_s);
            press(u"escape"_s);
            QVERIFY(!w.trigger->isPresented());
        }
    }

    void slashOpensAndThenTypes()
    {
        Window w(*m_store, options());
        // Slash sent to the main window's button opens the palette and is taken, so it never
        // reaches the field.
        QTest::keyClick(w.button, Qt::Key_Slash);
        QVERIFY(w.trigger->isPresented());
        QuickJumpPalette *palette = w.palette();
        QTRY_VERIFY_WITH_TIMEOUT(palette->field()->hasFocus(), 10000);
        QCOMPARE(palette->query(), QString()); // the "/" was not typed anywhere
        // Once the palette is open, "/" is an ordinary character in the query.
        press(u"type:/"_s);
        QCOMPARE(palette->query(), u"/"_s);
    }

    // lightAndDarkRows supplies the rows with the `dark` column; their tags name the saved images.
    void render_data() { lightAndDarkRows(); }

    // Drawn in both appearances (saved for a look); the small texts read at
    // 4.5 : 1 where they lie: the "esc" cap, a section header, the detail
    // lines on the plate and on the highlighted row, the no-match message.
    void render()
    {
        QFETCH(bool, dark);
        Window w(*m_store, options());
        if (dark)
            w.window.setPalette(Appearance::darkPalette());
        w.window.resize(1100, 720);
        QuickJumpPalette *palette = w.open();
        QVERIFY(palette);
        // The empty field's hint, clear of the text cursor at its start.
        const QLineEdit *field = palette->field();
        // The hint area starts 8 px into the field, past the text cursor, and is 120 px wide over
        // the field's full height, in window coordinates.
        const QRect hint(field->mapTo(&w.window, QPoint(8, 0)), QSize(120, field->height()));
        const PaintedText hintText = paintedText(w.window.grab().toImage(), hint);
        QVERIFY2(hintText.ratio >= Contrast::smallText, qPrintable(u"field hint: "_s + hintText.describe()));
        // Typing "e" resets the highlight to 0 and two Downs make it 2, checked below.
        QTest::keyClicks(palette->field(), u"e"_s);
        press(u"down"_s);
        press(u"down"_s);
        const QImage image = w.window.grab().toImage();
        const QString look = QString::fromLatin1(QTest::currentDataTag());
        // Files go to the temporary directory, named by data tag, so light and dark runs keep
        // separate images.
        const QString path = QDir::temp().filePath(u"kv-quickjump-%1.png"_s.arg(look));
        QVERIFY(image.save(path));
        qInfo("rendered %s", qPrintable(path));
        // The backdrop dims what is under it.
        const QPoint corner = w.content->mapTo(&w.window, QPoint(2, w.content->height() - 2));
        // A point 2 px inside the content's bottom-left corner must be darker than the content's
        // window colour, showing the backdrop dims it.
        QVERIFY(image.pixelColor(corner).lightness() < w.content->palette().window().color().lightness());

        QWidget *fieldRow = palette->field()->parentWidget();
        // Converts a rectangle in a widget's coordinates to window coordinates, which the grabbed
        // image uses.
        const auto inWindow = [&](const QWidget *from, const QRect &area) { return area.translated(from->mapTo(&w.window, QPoint())); };
        // The field row's last direct child widget is taken as the "esc" cap; its rectangle is
        // shrunk 2 px per side to keep off the cap's border.
        const QWidget *cap = fieldRow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last();
        const QRect first = palette->rowRect(0), highlighted = palette->rowRect(palette->highlight());
        QCOMPARE(palette->highlight(), 2);
        // The header area runs from 2 px below the field row down to the first row's top.
        const int headerTop = fieldRow->mapTo(palette, QPoint(0, fieldRow->height())).y() + 2;
        // Lower half of a row, 46 px in from its left, 80 px wide: for a row at top 100 and height
        // 40, centre y is 119, so the area starts at y 122 and is 11 px high.
        const auto detail = [](const QRect &row) { return QRect(row.left() + 46, row.center().y() + 3, 80, row.height() / 2 - 9); };
        const QList<std::pair<const char *, QRect>> texts{
            {"esc", inWindow(cap, cap->rect().adjusted(2, 2, -2, -2))},
            {"header", inWindow(palette, QRect(first.left() + 26, headerTop, 60, first.top() - headerTop))},
            {"detail", inWindow(palette, detail(first))},
            {"highlighted detail", inWindow(palette, detail(highlighted))}};
        for (const auto &[what, area] : texts) {
            const PaintedText text = paintedText(image, area);
            QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(QString::fromLatin1(what) + u": "_s + text.describe()));
        }

        // Setting the text directly brings up the no-match message without key events.
        palette->field()->setText(u"  zz"_s);
        auto *message = palette->findChild<QLabel *>();
        QVERIFY(message && message->isVisible());
        const QImage emptyImage = w.window.grab().toImage();
        const QString empty = QDir::temp().filePath(u"kv-quickjump-empty-%1.png"_s.arg(look));
        QVERIFY(emptyImage.save(empty));
        qInfo("rendered %s", qPrintable(empty));
        // The contrast check covers only the label's contents rect, where its text is drawn.
        const PaintedText text = paintedText(emptyImage, inWindow(message, message->contentsRect()));
        QVERIFY2(text.ratio >= Contrast::smallText, qPrintable(u"no match: "_s + text.describe()));
    }
};

QTEST_MAIN(TestQuickJumpPalette)
#include "tst_quickjumppalette.moc"
