// Floating widgets as windows under a real window manager (openbox, started
// by the test rig with two desktops), driven by real keyboard and pointer
// input through XTest from another X client.
#include "floating/FloatingHarness.h"

#include "platform/DesktopWindows.h"
#include "platform/GlobalHotKey.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/WindowRegistry.h"
#include "ui/floating/FloatingWidgetView.h"
#include "ui/floating/WidgetChart.h"
#include "ui/floating/WidgetPanel.h"
#include "ui/floating/WidgetReadout.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <bit>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace kv {

using test::FloatingHarness;
using test::StoreHarness;

namespace {

constexpr xcb_keysym_t controlL = 0xffe3, altL = 0xffe9, superL = 0xffeb, capsLock = 0xffe5, keyE = 0x65,
                       tab = 0xff09, escape = 0xff1b;

// Returns once the X server has carried out every request sent on `connection`.
void roundTrip(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Another X client: it types and points through the XTest extension, opens a
// window of its own, asks the window manager as a pager does, and looks at
// what the window manager did, as the user's hands and eyes would.
class OtherClient {
public:
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        stopCompositor();
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t code(xcb_keysym_t keysym) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }

    void key(xcb_keysym_t keysym, bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code(keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        sync();
    }
    void tap(xcb_keysym_t keysym)
    {
        key(keysym, true);
        key(keysym, false);
    }
    // Ctrl+Alt+Super+E pressed and released.
    void pressHotKey()
    {
        for (xcb_keysym_t modifier : {controlL, altL, superL})
            key(modifier, true);
        tap(keyE);
        for (xcb_keysym_t modifier : {superL, altL, controlL})
            key(modifier, false);
    }

    // The pointer to a place on the screen, and the first button.
    void pointTo(QPoint global)
    {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(global.x()),
                            int16_t(global.y()), 0);
        sync();
        m_pointer = global;
    }
    // Moves a pixel off `global` and back: motion the window manager sees
    // even when the pointer already stands there.
    void nudge(QPoint global)
    {
        pointTo(global + QPoint(m_nudge ? 1 : 0, 0));
        m_nudge = !m_nudge;
    }
    void button(bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
        sync();
    }
    void click(QPoint global)
    {
        pointTo(global);
        button(true);
        button(false);
    }

    // Takes the combination before the application can.
    bool grab()
    {
        const auto cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4,
                                 code(keyE), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return !error;
    }

    // The managed windows, bottom to top, as the window manager stacks them.
    QList<xcb_window_t> stacking()
    {
        QList<xcb_window_t> order;
        for (uint32_t id : cardinals(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
            order.append(id);
        return order;
    }
    bool above(xcb_window_t upper, xcb_window_t lower)
    {
        const QList<xcb_window_t> order = stacking();
        return order.contains(upper) && order.contains(lower) && order.indexOf(upper) > order.indexOf(lower);
    }

    // A plain window of this other application, shown and given the keyboard.
    xcb_window_t openWindow(const QRect &frame)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t background = screen->white_pixel;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        const char title[] = "Other application";
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof(title) - 1, title);
        xcb_map_window(m_connection, m_window);
        sync();
        return m_window;
    }
    void activate(xcb_window_t window) { tell(window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0}); }
    xcb_window_t active()
    {
        const auto ids = cardinals(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return ids.isEmpty() ? 0 : ids.first();
    }

    void switchDesktop(uint32_t desktop) { tell(m_root, "_NET_CURRENT_DESKTOP", {desktop, XCB_CURRENT_TIME}); }
    std::optional<uint32_t> currentDesktop()
    {
        const auto values = cardinals(m_root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
        return values.isEmpty() ? std::nullopt : std::optional(values.first());
    }
    // Where the X server has `window` on the screen. Qt reports a frame it
    // asked for before the window manager has carried it out, and events
    // come in the X server's coordinates: the pointer is aimed by Qt's idea.
    QRect frame(xcb_window_t window)
    {
        xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
        xcb_get_geometry_reply_t *size =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const QRect found = at && size ? QRect(at->dst_x, at->dst_y, size->width, size->height) : QRect();
        std::free(at);
        std::free(size);
        return found;
    }
    // Shown on the screen now (a window on another desktop is not).
    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }

    // A compositing manager starting: it takes the selection _NET_WM_CM_S0
    // (and announces nothing else). Stopping it destroys the owner's window.
    void startCompositor()
    {
        m_compositor = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_compositor, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, m_compositor, atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
        sync();
    }
    void stopCompositor()
    {
        if (m_compositor)
            xcb_destroy_window(m_connection, m_compositor);
        m_compositor = 0;
        sync();
    }

    void sync() { roundTrip(m_connection); }

    // Changes a property of `window` that nobody reads: the X server tells
    // the window's owner after everything it told it before.
    void touch(xcb_window_t window, xcb_atom_t property)
    {
        const uint32_t value = 1;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
        sync();
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    }

private:
    QList<uint32_t> cardinals(xcb_window_t window, const char *property, xcb_atom_t type)
    {
        QList<uint32_t> values;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(property), type, 0, 1024), nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                values.append(data[i]);
        }
        std::free(reply);
        return values;
    }
    void tell(xcb_window_t window, const char *type, std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(type);
        int i = 0;
        for (uint32_t value : data)
            event.data.data32[i++] = value;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        sync();
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t *m_symbols;
    xcb_window_t m_window = 0;
    xcb_window_t m_compositor = 0;
    QPoint m_pointer;
    bool m_nudge = false;
};

xcb_window_t idOf(const QWidget &window) { return xcb_window_t(window.winId()); }

// Waits until the application has handled every event the X server sent it
// so far (the window manager's WM_TAKE_FOCUS, which Qt answers with a focus
// request of its own, comes after the window is already active), and the X
// server has carried out what it asked meanwhile.
bool caughtUp(OtherClient &user, const QWidget &window)
{
    struct Marker : QAbstractNativeEventFilter {
        xcb_window_t window = 0;
        xcb_atom_t property = XCB_NONE;
        bool seen = false;
        bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
        {
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
                seen = seen || (notify->window == window && notify->atom == property);
            }
            return false;
        }
    } marker;
    marker.window = idOf(window);
    marker.property = user.atom("_KV_TEST_CAUGHT_UP");
    QCoreApplication::instance()->installNativeEventFilter(&marker);
    user.touch(marker.window, marker.property);
    const bool seen = QTest::qWaitFor([&marker] { return marker.seen; }, test::backgroundLimitMs);
    QCoreApplication::instance()->removeNativeEventFilter(&marker);
    roundTrip(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    return seen;
}

// Where `local` in `widget` is on the X server's screen, for aiming the
// pointer. On a loaded machine Qt's own idea of a window's place can stay
// at the window manager's first frame (0, 0) while the window is elsewhere.
QPoint onScreen(OtherClient &user, const QWidget *widget, QPoint local)
{
    const QWidget *window = widget->window();
    return user.frame(idOf(*window)).topLeft() + widget->mapTo(window, local);
}

// Real panels over a real store against the fake market, on the desktop's screen.
struct Widgets {
    // Attached at once, unless the test first stores widgets to restore.
    explicit Widgets(bool attach = true)
    {
        if (attach)
            start();
    }
    void start()
    {
        h.backend.writeLists(QList<ComparisonList>{alpha, beta} + more);
        h.setFeature(true);
        store = &h.backend.open();
        writes = std::make_unique<QSignalSpy>(h.backend.defaults.get(), &Defaults::changed);
        manager = std::make_unique<WidgetManager>(WidgetManager::Setup{
            .flags = h.flags.get(), .defaults = h.backend.defaults.get(), .environment = {}});
        manager->attach(*store);
    }
    WidgetPanel &panel(const QUuid &id) const { return *dynamic_cast<WidgetPanel *>(manager->panels().value(id)); }
    WidgetPanel &open(const SidebarItem &item)
    {
        const auto before = manager->panels().keys();
        manager->open(item);
        for (const QUuid &id : manager->panels().keys())
            if (!before.contains(id))
                return panel(id);
        qFatal("no panel opened");
    }
    // Up on the screen with the window manager's say: managed and loaded.
    static bool ready(WidgetPanel &panel)
    {
        return panel.isVisible() && desktop::desktopOf(*panel.windowHandle()).has_value()
               && panel.model().comparison().has_value() && panel.view()->chart();
    }
    // The stored frames by widget id.
    QHash<QString, QRect> storedFrames() const
    {
        QHash<QString, QRect> frames;
        for (const QJsonValue &record : QJsonDocument::fromJson(h.stored()).array()) {
            const QJsonArray frame = record[u"frame"_s].toArray();
            frames.insert(record[u"id"_s].toString(),
                          QRect(frame[0][0].toInt(), frame[0][1].toInt(), frame[1][0].toInt(), frame[1][1].toInt()));
        }
        return frames;
    }
    int widgetWrites() const
    {
        int n = 0;
        for (const QList<QVariant> &write : *writes)
            n += write.value(0).toString() == WidgetConfig::defaultsKey;
        return n;
    }

    ComparisonList alpha = StoreHarness::makeList(u"Alpha"_s, {u"AAPL"_s, u"MSFT"_s, u"NVDA"_s}, 2);
    ComparisonList beta = StoreHarness::makeList(u"Beta"_s, {u"AMZN"_s}, 1);
    QList<ComparisonList> more; // further lists, written before start()
    FloatingHarness h;
    Store *store = nullptr;
    std::unique_ptr<QSignalSpy> writes;
    std::unique_ptr<WidgetManager> manager;
};

// Up on the screen, loaded, and where the X server has it too.
void settle(WidgetPanel &panel, OtherClient &user)
{
    QTRY_VERIFY_WITH_TIMEOUT(Widgets::ready(panel), test::backgroundLimitMs);
    QTRY_COMPARE_WITH_TIMEOUT(user.frame(idOf(panel)), panel.geometry(), test::backgroundLimitMs);
}

// The menu open on the screen, once the X server shows it.
QMenu *shownMenu(OtherClient &user)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu && menu->windowHandle() && menu->windowHandle()->isExposed() && user.viewable(idOf(*menu)) ? menu
                                                                                                       : nullptr;
}

QAction *entry(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Where an entry of an open menu is on the screen.
QRect onScreen(OtherClient &user, const QMenu &menu, const QString &text)
{
    QAction *action = entry(menu, text);
    if (!action)
        return {};
    const QRect local = menu.actionGeometry(action);
    return local.translated(onScreen(user, &menu, local.topLeft()) - local.topLeft());
}

// A point of `target` well inside it and outside `avoid`, if it has one.
QPoint outside(const QRect &target, const QRect &avoid)
{
    for (const QPoint p : {QPoint(target.left() + 12, target.center().y()), target.center(),
                           QPoint(target.right() - 12, target.center().y())})
        if (!avoid.contains(p))
            return p;
    return target.center();
}

// Whether a header control draws its symbol (anything in its middle).
bool showsGlyph(QWidget &control)
{
    const QImage image = control.grab().toImage();
    const QRect middle = QRect(QPoint(), image.size()).adjusted(image.width() / 4, image.height() / 3,
                                                                 -image.width() / 4, -image.height() / 3);
    // The grab stands on the window's background: the corner shows it.
    const QColor background = image.pixelColor(0, 0);
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) > 90)
                return true;
        }
    return false;
}

// The tooltip's window, once it is on screen.
QWidget *shownTip()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel") && window->isVisible() && window->windowHandle()
            && window->windowHandle()->isExposed())
            return window;
    return nullptr;
}

// Counts the motions without a button that reach `widget`: each one starts
// Qt's tooltip delay there, and shows that the pointer there is the
// widget's. Counted as the application hands them on, which it does also
// to a widget that does not track the mouse.
class Motions : public QObject {
public:
    explicit Motions(QWidget *widget) : m_widget(widget) { qApp->installEventFilter(this); }
    ~Motions() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::MouseMove
            && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

// Points at `local` in `widget` until a motion there reaches it, and
// returns that point of the screen: a press there then goes to the panel.
// Right after a panel is mapped or restacked, a press can reach the window
// manager instead, which never hands it on. Fails the test when no motion
// arrived within the hang limit.
QPoint pointUntilTaken(OtherClient &user, QWidget *widget, QPoint local)
{
    Motions motions(widget);
    const QPoint at = onScreen(user, widget, local);
    const bool taken = QTest::qWaitFor([&] { return (user.nudge(at), motions.count > 0); }, test::backgroundLimitMs);
    if (!taken)
        QTest::qFail("no motion reached the widget under the pointer", __FILE__, __LINE__);
    user.pointTo(at);
    return at;
}

// Points at the middle of `control` of a panel that the X server shows, until
// the tooltip that contains `text` shows; false if it has not within the hang
// limit. Qt starts a tooltip's delay only at a motion inside the control: a
// motion that came before the panel was mapped went to the window below, a
// window mapped under a pointer that stands still gets an entry alone, and a
// leave on the way (a widget of the panel shown or hidden under the pointer)
// stops the delay. So the pointer moves again, a pixel aside, whenever
// several delays have passed without the tooltip, waiting twice as long each
// time: a motion restarts the delay, and a loaded machine may take long.
bool pointUntilTip(OtherClient &user, QWidget *control, const QString &text)
{
    const auto shows = [&] { return QToolTip::isVisible() && QToolTip::text().contains(text); };
    const int delay = control->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, control);
    Motions motions(control);
    const QDeadlineTimer limit(test::backgroundLimitMs);
    int tries = 0;
    for (qint64 wait = 5 * delay; !shows() && !limit.hasExpired(); wait *= 2) {
        user.nudge(onScreen(user, control, control->rect().center()));
        ++tries;
        if (QTest::qWaitFor(shows, int(std::min(limit.remainingTime(), wait))))
            break;
    }
    if (!shows())
        qWarning("no tooltip after %d motions, %d of which reached the control", tries, motions.count);
    return shows();
}

QString idText(const WidgetPanel &panel) { return panel.model().id().toString(QUuid::WithoutBraces).toUpper(); }

// Saves the screen around `area` when KV_TEST_SHOTS names a folder.
void shoot(const QString &name, const QRect &area)
{
    const QString dir = qEnvironmentVariable("KV_TEST_SHOTS");
    if (dir.isEmpty())
        return;
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    QVERIFY(screen.copy(area.adjusted(-60, -60, 60, 60)).save(QDir(dir).filePath(name + u".png"_s)));
}

} // namespace

class FloatingWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // The rig starts a window manager: without one these tests prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(desktop::currentDesktop().has_value(), test::backgroundLimitMs);
    }

    void aRealKeyPressReachesTheApplication()
    {
        GlobalHotKey hotKey;
        int presses = 0;
        QVERIFY(hotKey.registerHotKey([&] { ++presses; }));
        QVERIFY(hotKey.isRegistered());
        OtherClient keyboard;
        keyboard.pressHotKey();
        QTRY_COMPARE_WITH_TIMEOUT(presses, 1, test::backgroundLimitMs);

        // With CapsLock on the combination still counts.
        keyboard.tap(capsLock);
        keyboard.pressHotKey();
        QTRY_COMPARE_WITH_TIMEOUT(presses, 2, test::backgroundLimitMs);
        keyboard.tap(capsLock);

        // E alone, or without Super, is not the hot key: the real one typed
        // after them is the next to count.
        keyboard.tap(keyE);
        keyboard.key(controlL, true);
        keyboard.key(altL, true);
        keyboard.tap(keyE);
        keyboard.key(altL, false);
        keyboard.key(controlL, false);
        keyboard.pressHotKey();
        QTRY_COMPARE_WITH_TIMEOUT(presses, 3, test::backgroundLimitMs);

        // Released, the combination reaches whoever takes it next, not this one.
        hotKey.unregisterHotKey();
        QVERIFY(!hotKey.isRegistered());
        GlobalHotKey next;
        int nextPresses = 0;
        QVERIFY(next.registerHotKey([&] { ++nextPresses; }));
        keyboard.pressHotKey();
        QTRY_COMPARE_WITH_TIMEOUT(nextPresses, 1, test::backgroundLimitMs);
        QCOMPARE(presses, 3);
    }

    void aCombinationHeldByAnotherClientIsNotTaken()
    {
        OtherClient other;
        QVERIFY(other.grab());
        GlobalHotKey hotKey;
        QVERIFY(!hotKey.registerHotKey([] {}));
        QVERIFY(!hotKey.isRegistered());
    }

    // A press in the 8-point margin is a resize the window manager runs and
    // ends: the panel stands where the resize left it, stores that frame,
    // and does not follow the pointer afterwards.
    void edgeResizesEndAsResizes()
    {
        Widgets w;
        OtherClient user;
        WidgetPanel &panel = w.open(SidebarItem::list(w.alpha.id));
        settle(panel, user);
        if (QTest::currentTestFailed())
            return;
        struct Resize {
            Qt::Edges edges;
            QPoint by;
        };
        const QList<Resize> resizes{{Qt::RightEdge, {-40, 0}},
                                    {Qt::BottomEdge, {0, 50}},
                                    {Qt::LeftEdge, {-60, 0}},
                                    {Qt::TopEdge, {0, 30}},
                                    {Qt::RightEdge | Qt::BottomEdge, {30, 40}},
                                    {Qt::LeftEdge | Qt::TopEdge, {20, -20}}};
        for (const Resize &resize : resizes) {
            const QRect before = panel.geometry();
            // 3 points in from the edge asked for, else the middle; a corner
            // 3 in from its side and 20 from its end, where the rounded
            // window (without a compositor) still has it.
            const bool corner = std::popcount(uint(resize.edges.toInt())) == 2;
            const int x = resize.edges & Qt::LeftEdge ? before.left() + 3
                          : resize.edges & Qt::RightEdge ? before.right() - 3 : before.center().x();
            const int inY = corner ? 20 : 3;
            const int y = resize.edges & Qt::TopEdge ? before.top() + inY
                          : resize.edges & Qt::BottomEdge ? before.bottom() - inY : before.center().y();
            const QPoint press(x, y), target = press + resize.by;
            QVERIFY(panel.mask().isEmpty() || panel.mask().contains(press - before.topLeft()));
            QRect expected = before;
            if (resize.edges & Qt::LeftEdge)
                expected.setLeft(before.left() + resize.by.x());
            if (resize.edges & Qt::RightEdge)
                expected.setRight(before.right() + resize.by.x());
            if (resize.edges & Qt::TopEdge)
                expected.setTop(before.top() + resize.by.y());
            if (resize.edges & Qt::BottomEdge)
                expected.setBottom(before.bottom() + resize.by.y());

            user.pointTo(press);
            QTRY_VERIFY_WITH_TIMEOUT(!panel.readout().isShown(), test::backgroundLimitMs); // the pointer left the chart
            user.button(true);
            // A failure below leaves no button held for the tests after it.
            auto release = qScopeGuard([&user] { user.button(false); });
            // The window manager follows the pointer once it has the resize.
            QTRY_VERIFY2_WITH_TIMEOUT((user.nudge(target), std::abs(panel.width() - expected.width()) <= 1
                                                            && std::abs(panel.height() - expected.height()) <= 1),
                                      qPrintable(u"resizing %1 to %2"_s.arg(QDebug::toString(panel.geometry()),
                                                                            QDebug::toString(expected))),
                                      test::backgroundLimitMs);
            user.pointTo(target);
            release.dismiss();
            user.button(false);
            QTRY_COMPARE_WITH_TIMEOUT(panel.geometry(), expected, test::backgroundLimitMs);
            QTRY_COMPARE_WITH_TIMEOUT(user.frame(idOf(panel)), expected, test::backgroundLimitMs);
            QTRY_COMPARE_WITH_TIMEOUT(w.storedFrames().value(idText(panel)), expected, test::backgroundLimitMs);

            // The pointer moves over the chart with no button held: the
            // chart follows it, the panel stays.
            WidgetChart *chart = panel.view()->chart();
            // From outside first, so the first point's hover is a change even
            // where the resize ended over the same column.
            const QPoint outside = expected.left() > 60 ? QPoint(expected.left() - 40, expected.center().y())
                                                        : QPoint(expected.right() + 40, expected.center().y());
            user.pointTo(outside);
            QTRY_VERIFY_WITH_TIMEOUT(!chart->hoverX(), test::backgroundLimitMs);
            for (const QPoint at : {QPoint(40, 30), QPoint(80, 40), QPoint(120, 50)}) {
                const std::optional<double> before = chart->hoverX();
                user.pointTo(onScreen(user, chart, at));
                QTRY_VERIFY_WITH_TIMEOUT(chart->hoverX() && chart->hoverX() != before, test::backgroundLimitMs);
                QCOMPARE(panel.geometry(), expected);
            }
        }
        shoot(u"widget-resized"_s, panel.geometry());

        // The readout beside the chart lets presses through to what lies
        // under it: one on the margin beneath it resizes the panel. The
        // margin is there while a compositor runs.
        {
            user.startCompositor();
            QTRY_COMPARE_WITH_TIMEOUT(panel.view()->cardInset(), WidgetReadout::cardInset, test::backgroundLimitMs);
            const QRect before = panel.geometry();
            // Away from the chart first, so that no hover hides the readout again.
            user.pointTo(before.topLeft() - QPoint(40, 0));
            panel.readout().show(WidgetReadout::Content{u"Mar 3"_s, {{u"AAPL"_s, 0.0125, Qt::red}}});
            ReadoutPanel *readout = panel.readout().panel();
            QTRY_VERIFY_WITH_TIMEOUT(user.viewable(idOf(*readout)), test::backgroundLimitMs);
            // The readout stands beside the card, over the panel's margin on that side.
            const bool left = readout->geometry().center().x() < before.center().x();
            const QPoint press(left ? before.left() + 3 : before.right() - 3, readout->geometry().center().y());
            QVERIFY(readout->geometry().contains(press));
            const QPoint by(left ? -30 : 30, 0);
            user.pointTo(press);
            user.button(true);
            auto release = qScopeGuard([&user] { user.button(false); });
            QTRY_VERIFY_WITH_TIMEOUT((user.nudge(press + by), panel.width() == before.width() + 30), test::backgroundLimitMs);
            user.pointTo(press + by);
            release.dismiss();
            user.button(false);
            QTRY_COMPARE_WITH_TIMEOUT(panel.size(), before.size() + QSize(30, 0), test::backgroundLimitMs);
        }
    }

    // The widget's menus open where there is room, past the panel's edges
    // too: a click there chooses, a press and drag over an entry neither
    // moves nor resizes the panel.
    void menusWorkWhereTheyOpen()
    {
        Widgets w(false);
        // Names long enough for a submenu wider than the room beside the panel.
        w.alpha.name = u"Alpha: the companies I hold for the long run"_s;
        w.beta.name = u"Beta: what I am watching before the next quarter"_s;
        w.start();
        OtherClient user;
        WidgetPanel &panel = w.open(SidebarItem::list(w.alpha.id));
        settle(panel, user);
        if (QTest::currentTestFailed())
            return;
        // Where a new widget goes: at the right edge of the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.right() - panel.geometry().right() < 60);
        const QRect frame = panel.geometry();
        WidgetHeader *header = panel.view()->header();
        // Opens the widget's menu, then its submenu `title`.
        const auto openSubmenu = [&](const QString &title) -> QMenu * {
            user.click(pointUntilTaken(user, header->menu(), header->menu()->rect().center()));
            QMenu *menu = nullptr;
            [&] { QTRY_VERIFY_WITH_TIMEOUT(menu = shownMenu(user), test::backgroundLimitMs); }();
            if (!menu)
                return nullptr;
            QAction *item = entry(*menu, title);
            [&] { QVERIFY2(item, qPrintable(title + u" in "_s + QDebug::toString(menu->actions()))); }();
            if (!item)
                return nullptr;
            QMenu *sub = item->menu();
            user.click(onScreen(user, *menu, title).center());
            [&] { QTRY_VERIFY_WITH_TIMEOUT(shownMenu(user) == sub, test::backgroundLimitMs); }();
            return shownMenu(user) == sub ? sub : nullptr;
        };

        // The List submenu opens to the left, beyond the panel: a click on Beta there.
        QMenu *lists = openSubmenu(u"List"_s);
        QVERIFY(lists);
        const QPoint beta = outside(onScreen(user, *lists, w.beta.name), frame);
        QVERIFY2(!frame.contains(beta), "the entry lies outside the panel");
        shoot(u"widget-menu-list"_s, frame.united(user.frame(idOf(*lists))));
        user.click(beta);
        QTRY_COMPARE_WITH_TIMEOUT(panel.model().item(), SidebarItem::list(w.beta.id), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), test::backgroundLimitMs);
        QCOMPARE(panel.geometry(), frame);

        // A press on Alpha, dragged along the entry and let go there: chosen,
        // and the panel neither moved nor resized.
        lists = openSubmenu(u"List"_s);
        QVERIFY(lists);
        const QPoint alpha = outside(onScreen(user, *lists, w.alpha.name), frame);
        QVERIFY(!frame.contains(alpha));
        user.pointTo(alpha);
        user.button(true);
        auto release = qScopeGuard([&user] { user.button(false); });
        for (int step = 1; step <= 5; ++step)
            user.pointTo(alpha + QPoint(4 * step, 0));
        release.dismiss();
        user.button(false);
        QTRY_COMPARE_WITH_TIMEOUT(panel.model().item(), SidebarItem::list(w.alpha.id), test::backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(user.frame(idOf(panel)), frame, test::backgroundLimitMs);
        QCOMPARE(panel.geometry(), frame);

        // The Period submenu reaches below the panel: 1Y there.
        QMenu *periods = openSubmenu(u"Period"_s);
        QVERIFY(periods);
        const QPoint year = outside(onScreen(user, *periods, u"1Y"_s), frame);
        QVERIFY2(!frame.contains(year), "the entry lies outside the panel");
        shoot(u"widget-menu-period"_s, frame.united(user.frame(idOf(*periods))));
        user.click(year);
        QTRY_COMPARE_WITH_TIMEOUT(panel.model().timeframe(), Timeframe::oneYear, test::backgroundLimitMs);
        QCOMPARE(panel.geometry(), frame);
    }

    // A widget whose list was deleted is given another from "Choose a List",
    // whose menu reaches past the panel.
    void aWidgetWithoutItsListChoosesAnother()
    {
        Widgets w(false);
        for (int i = 1; i <= 12; ++i)
            w.more.append(StoreHarness::makeList(u"List %1"_s.arg(i), {u"AAPL"_s}, 0));
        w.start();
        OtherClient user;
        WidgetPanel &panel = w.open(SidebarItem::list(w.alpha.id));
        settle(panel, user);
        if (QTest::currentTestFailed())
            return;
        w.store->deleteList(w.alpha.id);
        QTRY_VERIFY_WITH_TIMEOUT(panel.view()->unavailable(), test::backgroundLimitMs);
        auto *choose = panel.view()->unavailable()->findChild<QWidget *>(u"chooseList"_s);
        QVERIFY(choose);
        QTRY_VERIFY_WITH_TIMEOUT(choose->isVisible(), test::backgroundLimitMs);
        user.click(pointUntilTaken(user, choose, choose->rect().center()));
        QMenu *lists = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(lists = shownMenu(user), test::backgroundLimitMs);
        const QString last = w.more.last().name;
        const QPoint target = outside(onScreen(user, *lists, last), panel.geometry());
        QVERIFY2(!panel.geometry().contains(target), "the entry lies outside the panel");
        const QRect frame = panel.geometry();
        user.click(target);
        QTRY_COMPARE_WITH_TIMEOUT(panel.model().item(), SidebarItem::list(w.more.last().id), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.view()->unavailable(), test::backgroundLimitMs);
        QCOMPARE(panel.geometry(), frame);
    }

    // A pinned panel is on every desktop; an unpinned one on its own; the
    // hot key brings every panel to the desktop the user is on.
    void pinnedPanelsAreOnEveryDesktop()
    {
        Widgets w;
        WidgetPanel &pinned = w.open(SidebarItem::list(w.alpha.id));
        WidgetPanel &loose = w.open(SidebarItem::list(w.beta.id));
        loose.model().setPinned(false);
        QTRY_VERIFY_WITH_TIMEOUT(Widgets::ready(pinned) && Widgets::ready(loose), test::backgroundLimitMs);
        OtherClient user;
        QTRY_COMPARE_WITH_TIMEOUT(desktop::desktopOf(*pinned.windowHandle()), std::optional(desktop::allDesktops), test::backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(desktop::desktopOf(*loose.windowHandle()), std::optional<quint32>(0), test::backgroundLimitMs);
        QVERIFY(!loose.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        shoot(u"widgets-desktop-1"_s, pinned.geometry().united(loose.geometry()));

        user.switchDesktop(1);
        QTRY_COMPARE_WITH_TIMEOUT(user.currentDesktop(), std::optional<uint32_t>(1), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!user.viewable(idOf(loose)), test::backgroundLimitMs);
        QVERIFY(user.viewable(idOf(pinned)));
        shoot(u"widgets-desktop-2"_s, pinned.geometry().united(loose.geometry()));

        // Unpinned, it stays where the user sees it; pinned again, it joins every desktop.
        pinned.model().setPinned(false);
        QTRY_COMPARE_WITH_TIMEOUT(desktop::desktopOf(*pinned.windowHandle()), std::optional<quint32>(1), test::backgroundLimitMs);
        QVERIFY(user.viewable(idOf(pinned)));
        pinned.model().setPinned(true);
        QTRY_COMPARE_WITH_TIMEOUT(desktop::desktopOf(*pinned.windowHandle()), std::optional(desktop::allDesktops), test::backgroundLimitMs);

        // The hot key on this desktop brings the other one here.
        user.pressHotKey();
        QTRY_COMPARE_WITH_TIMEOUT(desktop::desktopOf(*loose.windowHandle()), std::optional<quint32>(1), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(user.viewable(idOf(loose)), test::backgroundLimitMs);
        QCOMPARE(desktop::desktopOf(*pinned.windowHandle()), std::optional(desktop::allDesktops));
        user.switchDesktop(0);
        QTRY_COMPARE_WITH_TIMEOUT(user.currentDesktop(), std::optional<uint32_t>(0), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(user.viewable(idOf(pinned)), test::backgroundLimitMs);
        // The window manager hides the other desktop's windows after it says which one is current.
        QTRY_VERIFY_WITH_TIMEOUT(!user.viewable(idOf(loose)), test::backgroundLimitMs);
    }

    // The panel is seldom the active window; its tooltips show all the same.
    void tooltipsShowOnAPanelWithoutTheKeyboard()
    {
        Widgets w;
        OtherClient user;
        const xcb_window_t other = user.openWindow(QRect(100, 100, 600, 400));
        user.activate(other);
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), other, test::backgroundLimitMs);
        WidgetPanel &panel = w.open(SidebarItem::list(w.alpha.id));
        settle(panel, user);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!panel.isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(user.viewable(idOf(panel)) && panel.windowHandle()->isExposed(),
                                 test::backgroundLimitMs);

        WidgetHeader *header = panel.view()->header();
        QVERIFY(pointUntilTip(user, header->refresh(), u"Refreshes every 5 minutes. Click to refresh now."_s));
        QVERIFY(!panel.isActiveWindow());
        QVERIFY(QToolTip::text().contains(u"Updated "_s));
        if (panel.model().comparison()->lastQuote)
            QVERIFY(QToolTip::text().contains(u"Last quote "_s));
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(), test::backgroundLimitMs);
        shoot(u"widget-tooltip-refresh"_s, panel.geometry().united(shownTip()->geometry()));

        QVERIFY(pointUntilTip(user, header->pin(), u"Pinned: floats above all windows."_s));
        QVERIFY(!panel.isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(shownTip(), test::backgroundLimitMs);
        shoot(u"widget-tooltip-pin"_s, panel.geometry().united(shownTip()->geometry()));
        QCOMPARE(user.active(), other);
    }

    // Opening takes no keyboard; a click or the hot key gives it to the
    // panel, raising no other window of the application; Tab goes round
    // its controls with a ring; Escape gives the keyboard back.
    void theKeyboardComesAndGoesBack()
    {
        Widgets w;
        OtherClient user;
        QWidget main;
        main.setWindowTitle(u"Kestrelview"_s);
        main.setGeometry(200, 150, 700, 500);
        WindowRegistry::shared().add(&main, WindowKind::main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, test::backgroundLimitMs));
        // The window manager gives a shown window the keyboard, on a busy
        // machine well after it is on the screen: that step ends before the
        // other application takes the keyboard, or it takes it back after.
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), idOf(main), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), test::backgroundLimitMs);
        QVERIFY(caughtUp(user, main));
        const xcb_window_t other = user.openWindow(QRect(150, 120, 800, 560));
        user.activate(other);
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), other, test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(user.above(other, idOf(main)), test::backgroundLimitMs);

        WidgetPanel &panel = w.open(SidebarItem::list(w.alpha.id));
        QTRY_VERIFY_WITH_TIMEOUT(Widgets::ready(panel), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(user.viewable(idOf(panel)), test::backgroundLimitMs);
        const xcb_window_t active = user.active();
        QVERIFY2(active == other, active == idOf(panel) ? "the panel took the keyboard"
                                  : active == idOf(main) ? "the main window has the keyboard"
                                                         : qPrintable(u"window %1 has the keyboard"_s.arg(active, 0, 16)));
        QTRY_COMPARE_WITH_TIMEOUT(user.frame(idOf(panel)), panel.geometry(), test::backgroundLimitMs);

        // A click gives the panel the keyboard; the main window stays below.
        WidgetHeader *header = panel.view()->header();
        user.click(pointUntilTaken(user, header->title(), QPoint(4, header->title()->height() / 2)));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isActiveWindow(), test::backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), idOf(panel), test::backgroundLimitMs);
        QVERIFY(user.above(other, idOf(main)));

        // The pointer leaves: the menu button fades out until the keyboard comes to it.
        user.pointTo(panel.geometry().bottomLeft() + QPoint(-60, 40));
        QTRY_COMPARE_WITH_TIMEOUT(header->menu()->opacity(), 0.0, test::backgroundLimitMs);
        QVERIFY(!showsGlyph(*header->menu()));

        // Tab goes round refresh, pin, menu and "Got it", each with its ring.
        QWidget *gotIt = panel.view()->tip()->findChild<QWidget *>(u"gotIt"_s);
        const QList<QWidget *> round{header->pin(), header->menu(), gotIt, header->refresh(), header->pin()};
        // Wherever the window put the focus first, Tab comes to refresh.
        for (int i = 0; i < 10 && QApplication::focusWidget() != header->refresh(); ++i) {
            QWidget *was = QApplication::focusWidget();
            user.tap(tab);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != was, test::backgroundLimitMs);
        }
        QCOMPARE(QApplication::focusWidget(), header->refresh());
        for (QWidget *next : round) {
            user.tap(tab);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), next, test::backgroundLimitMs);
            QVERIFY(hasKeyboardFocus(*next));
            // The ring surrounds the "⋯" it stands for, not an empty square.
            if (next == header->menu())
                QVERIFY(showsGlyph(*header->menu()));
        }
        // The keyboard has left the menu button: it fades out again.
        QTRY_VERIFY_WITH_TIMEOUT(!showsGlyph(*header->menu()), test::backgroundLimitMs);
        shoot(u"widget-keyboard-focus"_s, panel.geometry());

        // Escape: back to the other application.
        user.tap(escape);
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), other, test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isActiveWindow(), test::backgroundLimitMs);

        // The hot key from there: the panel has the keyboard, the main window stays below.
        user.pressHotKey();
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), idOf(panel), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(panel.isActiveWindow(), test::backgroundLimitMs);
        QVERIFY(user.above(idOf(panel), other));
        QVERIFY(user.above(other, idOf(main)));
        user.tap(escape);
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), other, test::backgroundLimitMs);

        // Unpinned, it sits among ordinary windows: the hot key brings it
        // over the other application, and Escape leaves it there.
        panel.model().setPinned(false);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), test::backgroundLimitMs);
        user.activate(other);
        QTRY_VERIFY_WITH_TIMEOUT(user.above(other, idOf(panel)), test::backgroundLimitMs);
        user.pressHotKey();
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), idOf(panel), test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(user.above(idOf(panel), other), test::backgroundLimitMs);
        user.tap(escape);
        QTRY_COMPARE_WITH_TIMEOUT(user.active(), other, test::backgroundLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(user.above(idOf(panel), other), test::backgroundLimitMs);
        QVERIFY(user.viewable(idOf(panel)));
        WindowRegistry::shared().remove(&main);
    }

    // Without a compositor the panel and its readout leave no pixel
    // transparent (it would show black): the card fills the window and the
    // window's shape rounds its corners. A compositor starting brings the
    // margin with its shadow back; one stopping takes it away again.
    void noBlackFrameWithoutACompositor()
    {
        Widgets w;
        OtherClient user;
        WidgetPanel &panel = w.open(SidebarItem::list(w.alpha.id));
        settle(panel, user);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(panel.view()->cardInset(), 0, test::backgroundLimitMs);
        QVERIFY(!panel.mask().isEmpty());
        QVERIFY(!panel.mask().contains(QPoint(0, 0)));
        QVERIFY(panel.mask().contains(QPoint(2, panel.height() / 2)));
        // Where the margin was, the screen shows the card, not black.
        const QRect frame = user.frame(idOf(panel));
        const QColor card = WidgetChart::cardColour(panel.palette());
        const auto shows = [&](QPoint at) {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
            return screen.pixelColor(0, 0).rgb() == card.rgb();
        };
        for (const QPoint at : {QPoint(frame.left() + 3, frame.center().y()), QPoint(frame.center().x(), frame.bottom() - 3),
                                QPoint(frame.right() - 3, frame.center().y() + 40)})
            QTRY_VERIFY2_WITH_TIMEOUT(shows(at), qPrintable(QDebug::toString(at)), test::backgroundLimitMs);
        shoot(u"widget-without-compositor"_s, frame);

        // Its readout too: the card is its whole window.
        user.pointTo(frame.topLeft() - QPoint(40, 0));
        panel.readout().show(WidgetReadout::Content{u"Mar 3"_s, {{u"AAPL"_s, 0.0125, Qt::red}}});
        ReadoutPanel *readout = panel.readout().panel();
        QTRY_VERIFY_WITH_TIMEOUT(user.viewable(idOf(*readout)), test::backgroundLimitMs);
        QCOMPARE(readout->margin(), 0);
        QCOMPARE(readout->geometry(), readout->cardGeometry());
        QVERIFY(!readout->mask().isEmpty());
        QCOMPARE(readout->cardGeometry(),
                 WidgetReadout::placement(readout->cardSize(), panel.geometry(),
                                          QGuiApplication::primaryScreen()->availableGeometry(), 0));

        // A compositor starts: margin, shadow and an unshaped window.
        user.startCompositor();
        QTRY_COMPARE_WITH_TIMEOUT(panel.view()->cardInset(), WidgetReadout::cardInset, test::backgroundLimitMs);
        QVERIFY(panel.mask().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(readout->margin(), ReadoutPanel::shadowMargin, test::backgroundLimitMs);
        QVERIFY(readout->mask().isEmpty());
        // It stops: back to the filled card.
        user.stopCompositor();
        QTRY_COMPARE_WITH_TIMEOUT(panel.view()->cardInset(), 0, test::backgroundLimitMs);
        QVERIFY(!panel.mask().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(readout->margin(), 0, test::backgroundLimitMs);
    }

    // Restoring fits frames into the screen and stores nothing; the first
    // write is the user's move, with the fitted frames.
    void restoredFramesFitAndStoreNothing()
    {
        const QString huge = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString corner = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        Widgets w(false);
        const QString alpha = SidebarItem::list(w.alpha.id).key();
        const QByteArray stored =
            (uR"([{"id":"%1","item":"%3","timeframe":"1D","topN":-2,"pinned":true,"frame":[[-300,-200],[12000,9000]]},)"
             uR"({"id":"%2","item":"%3","timeframe":"1D","topN":10,"pinned":true,"frame":[[1562,974],[380,260]]}])"_s)
                .arg(huge, corner, alpha)
                .toUtf8();
        w.h.store(stored);
        w.start();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        WidgetPanel &big = w.panel(QUuid(huge));
        WidgetPanel &small = w.panel(QUuid(corner));
        QTRY_VERIFY_WITH_TIMEOUT(Widgets::ready(big) && Widgets::ready(small), test::backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(big.geometry(), screen, test::backgroundLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(small.geometry(), QRect(screen.right() + 1 - 380, screen.bottom() + 1 - 260, 380, 260), test::backgroundLimitMs);
        QCOMPARE(big.model().topN(), -2);
        QCOMPARE(w.widgetWrites(), 0);
        QCOMPARE(w.h.stored(), stored);

        // The user drags the big one by its chart (a window covering the
        // screen stays above the other one in openbox).
        OtherClient user;
        QTRY_COMPARE_WITH_TIMEOUT(user.frame(idOf(big)), big.geometry(), test::backgroundLimitMs);
        const QRect fittedSmall = small.geometry();
        // Where the drag is recognised depends on how the motion arrives; it
        // moves the panel with the pointer from there.
        const QPoint by(150, 100);
        const QPoint grip = pointUntilTaken(user, big.view()->chart(), QPoint(60, 60));
        if (QTest::currentTestFailed())
            return;
        user.button(true);
        int step = 0; // the pointer goes there in steps, as a hand does
        QTRY_VERIFY_WITH_TIMEOUT((user.nudge(grip + by * std::min(1.0, ++step / 20.0)), big.x() > 100), test::backgroundLimitMs);
        user.pointTo(grip + by);
        user.button(false);
        QTRY_COMPARE_WITH_TIMEOUT(w.storedFrames().value(huge), big.geometry(), test::backgroundLimitMs);
        QCOMPARE(big.size(), screen.size());
        QCOMPARE(w.storedFrames().value(corner), fittedSmall);
        QVERIFY(QJsonDocument::fromJson(w.h.stored()).toJson().contains("-2"));
    }
};

} // namespace kv

QTEST_MAIN(kv::FloatingWindowsTest)
#include "tst_floatingwindows_x11.moc"
