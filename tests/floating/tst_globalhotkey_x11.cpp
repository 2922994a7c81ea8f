/*
 * Exercises the X11 global hot key end to end against a live X server, with a second xcb
 * connection standing in for the user. OtherClient injects key events through XTest, takes its own
 * key grab on the root window, and reads the root's stacking order. The tests check three things.
 * Plain registration fires on the combination even with CapsLock on, ignores partial combinations
 * and goes silent after unregistering. Registration fails while another client holds the grab. The
 * WidgetManager's hot key lifts every panel above an active foreign window without taking focus,
 * and disappears when the feature is switched off.
 */
#include "floating/FloatingHarness.h"

#include "platform/GlobalHotKey.h"
#include "store/Store.h"
#include "ui/floating/WidgetPanel.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// These are keysyms, not keycodes; code() maps each to the keycode the server's current keyboard
// mapping assigns.
constexpr xcb_keysym_t controlL = 0xffe3, altL = 0xffe9, superL = 0xffeb, capsLock = 0xffe5, keyE = 0x65;

// Another X client: it types through the XTest extension and looks at the
// stacking order, as the user's keyboard and eyes would.
class OtherClient {
public:
    OtherClient()
    {
        // A null display name connects to the display in the DISPLAY environment variable, so this
        // reaches the same server as the application.
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t code(xcb_keysym_t keysym) const
    {
        // The library returns a heap array that the caller must free; only the first keycode is
        // used, and 0 comes back when the keysym has no key.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }

    void key(xcb_keysym_t keysym, bool down)
    {
        // XTest makes the server treat the event as coming from the real keyboard, so the
        // application's passive grab sees it; root and coordinates do not matter for key events.
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code(keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        // The flush sends the request at once rather than leaving it buffered until the next reply
        // is awaited.
        xcb_flush(m_connection);
    }
    void tap(xcb_keysym_t keysym)
    {
        key(keysym, true);
        key(keysym, false);
    }
    // Ctrl+Alt+Super+E pressed and released.
    void pressHotKey()
    {
        // Modifiers go down first and come up in reverse, so E is pressed and released while all
        // three are held.
        for (xcb_keysym_t modifier : {controlL, altL, superL})
            key(modifier, true);
        tap(keyE);
        for (xcb_keysym_t modifier : {superL, altL, controlL})
            key(modifier, false);
        xcb_aux_sync();
    }
    // A request that needs a reply is a round trip, so once it returns the server has processed
    // every fake event sent before it.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // Takes the combination before the application can.
    bool grab()
    {
        // X lets only one client grab a given key and modifier set on a window. While this grab
        // stands, a second client asking for the same mask and key gets an access error.
        const auto cookie = xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4,
                                                 code(keyE), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return !error;
    }

    // The root's children, bottom to top.
    QList<xcb_window_t> stacking()
    {
        QList<xcb_window_t> order;
        // A failed query yields an empty list, and indexOf on it then returns -1 for every window.
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return order;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            order.append(children[i]);
        std::free(tree);
        return order;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t *m_symbols;
};

} // namespace

class GlobalHotKeyTest : public QObject {
    Q_OBJECT
private slots:
    // Every test here needs X, so any other platform fails at once.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), u"xcb"_s); }

    void aRealKeyPressReachesTheApplication()
    {
        GlobalHotKey hotKey;
        int presses = 0;
        QVERIFY(hotKey.registerHotKey([&] { ++presses; }));
        QVERIFY(hotKey.isRegistered());
        OtherClient keyboard;
        keyboard.pressHotKey();
        // QTRY_COMPARE keeps the event loop running until the count matches or the timeout
        // expires.
        QTRY_COMPARE(presses, 1);

        // With CapsLock on the combination still counts.
        keyboard.tap(capsLock);
        keyboard.pressHotKey();
        QTRY_COMPARE(presses, 2);
        // The second tap turns CapsLock off again, so the checks that follow run without the Lock
        // modifier.
        keyboard.tap(capsLock);

        // E alone, or without Super, is not the hot key.
        keyboard.tap(keyE);
        keyboard.key(controlL, true);
        keyboard.key(altL, true);
        keyboard.tap(keyE);
        keyboard.key(altL, false);
        keyboard.key(controlL, false);
        // Absence of a press cannot be polled for, so a fixed wait gives stray events time to
        // arrive.
        QTest::qWait(200);
        QCOMPARE(presses, 2);

        hotKey.unregisterHotKey();
        QVERIFY(!hotKey.isRegistered());
        keyboard.pressHotKey();
        QTest::qWait(200);
        QCOMPARE(presses, 2);
    }

    void aCombinationHeldByAnotherClientIsNotTaken()
    {
        OtherClient other;
        // The grab is taken before GlobalHotKey exists, so the application's request is the one
        // that collides.
        QVERIFY(other.grab());
        GlobalHotKey hotKey;
        QVERIFY(!hotKey.registerHotKey([] {}));
        QVERIFY(!hotKey.isRegistered());
    }

    void theHotKeyRaisesEveryPanelWithoutActivating()
    {
        test::FloatingHarness h;
        h.setFeature(true);
        Store &store = h.backend.open();
        auto manager = std::make_unique<WidgetManager>(WidgetManager::Setup{
            .flags = h.flags.get(), .defaults = h.backend.defaults.get(), .environment = {}});
        manager->attach(store);
        // Attaching the store is what registers the hot key while the feature is on.
        QVERIFY(manager->hotKey().isRegistered());
        manager->open(SidebarItem::featured(u"a"_s));
        manager->open(SidebarItem::featured(u"b"_s));
        QList<QWidget *> panels;
        for (WidgetPanelHandle *panel : manager->panels())
            panels.append(dynamic_cast<QWidget *>(panel));
        for (QWidget *panel : panels)
            QVERIFY(QTest::qWaitForWindowExposed(panel));

        // Another window comes above them and has the keyboard.
        QWidget other;
        other.setWindowTitle(u"Other application"_s);
        // Growing the first panel's rectangle by 50 pixels on every side makes the other window
        // cover it completely.
        other.setGeometry(panels.first()->geometry().adjusted(-50, -50, 50, 50));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.raise();
        other.activateWindow();
        OtherClient x;
        QTRY_VERIFY(x.stacking().indexOf(xcb_window_t(other.winId())) >
                    x.stacking().indexOf(xcb_window_t(panels.first()->winId())));
        QTRY_COMPARE(QGuiApplication::focusWindow(), other.windowHandle());

        x.pressHotKey();
        for (QWidget *panel : panels)
            QTRY_VERIFY(x.stacking().indexOf(xcb_window_t(panel->winId())) >
                        x.stacking().indexOf(xcb_window_t(other.winId())));
        // The hot key only restacks; it neither opens nor closes panels.
        QCOMPARE(manager->panels().size(), 2);
        // The short wait lets a late activation show up before focus is checked.
        QTest::qWait(100);
        QCOMPARE(QGuiApplication::focusWindow(), other.windowHandle());
        for (QWidget *panel : panels)
            QVERIFY(!panel->isActiveWindow());

        // Off: the hot key goes with the feature.
        h.setFeature(false);
        QVERIFY(!manager->hotKey().isRegistered());
    }
};

} // namespace kv

QTEST_MAIN(kv::GlobalHotKeyTest)
#include "tst_globalhotkey_x11.moc"
