#include "platform/DesktopWindows.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace kv::desktop {

namespace {

struct Free {
    void operator()(void *p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

constexpr uint32_t stateRemove = 0, stateAdd = 1;
// Requests "from a pager": window managers honour these without the focus
// stealing rules they apply to an application's own requests.
constexpr uint32_t sourcePager = 2;

xcb_connection_t *connection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    return screens.rem ? screens.data->root : XCB_NONE;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::vector<uint32_t> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<uint32_t> values;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (reply && reply->format == 32 && reply->type == type) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

// A client message about `window` to the root window, where the window manager listens.
void tell(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (uint32_t value : data)
        event.data.data32[i++] = value;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

// Before a window is mapped the window manager reads its properties; once it
// is, only requests change them, and the properties are its own.
bool isMapped(xcb_connection_t *c, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// The active windows, newest last, as the window manager announces them on
// the root window.
class ActiveWindowHistory : public QAbstractNativeEventFilter {
public:
    explicit ActiveWindowHistory(xcb_connection_t *c) : m_activeAtom(atom(c, "_NET_ACTIVE_WINDOW")), m_root(rootOf(c))
    {
        // Added to the events Qt already listens to on the root, not in their place.
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr));
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        record(activeWindowId());
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->window == m_root && property->atom == m_activeAtom)
            record(activeWindowId());
        return false;
    }

    quint32 previous(quint32 own) const
    {
        for (auto it = m_ids.rbegin(); it != m_ids.rend(); ++it)
            if (*it != own && *it != 0)
                return *it;
        return 0;
    }

private:
    void record(quint32 id)
    {
        if (!m_ids.empty() && m_ids.back() == id)
            return;
        m_ids.push_back(id);
        if (m_ids.size() > 16)
            m_ids.erase(m_ids.begin());
    }

    xcb_atom_t m_activeAtom;
    xcb_window_t m_root;
    std::vector<quint32> m_ids;
};

ActiveWindowHistory *history = nullptr;

} // namespace

void setOnAllDesktops(QWindow &window, bool on)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP"), state = atom(c, "_NET_WM_STATE"),
                     sticky = atom(c, "_NET_WM_STATE_STICKY");
    // A window being mapped may be read by the window manager before or after
    // this: the properties serve the first case, the requests the second.
    const uint32_t target = on ? allDesktops : currentDesktop().value_or(0);
    tell(c, id, desktop, {target, sourcePager});
    tell(c, id, state, {on ? stateAdd : stateRemove, sticky, 0, sourcePager});
    if (isMapped(c, id))
        return;
    if (on) {
        const uint32_t all = allDesktops;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    } else {
        xcb_delete_property(c, id, desktop);
    }
    // Qt merges its own states into what the property holds when it maps the window.
    std::vector<uint32_t> states = cardinals(c, id, state, XCB_ATOM_ATOM);
    std::erase(states, sticky);
    if (on)
        states.push_back(sticky);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
    xcb_flush(c);
}

void moveToCurrentDesktop(QWindow &window)
{
    xcb_connection_t *c = connection();
    const auto current = currentDesktop();
    const auto own = desktopOf(window);
    if (!c || !current || !own || *own == allDesktops || *own == *current)
        return;
    tell(c, xcb_window_t(window.winId()), atom(c, "_NET_WM_DESKTOP"), {*current, sourcePager});
}

void raise(QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    tell(c, xcb_window_t(window.winId()), atom(c, "_NET_RESTACK_WINDOW"), {sourcePager, XCB_NONE, XCB_STACK_MODE_ABOVE});
}

std::optional<quint32> currentDesktop()
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const auto values = cardinals(c, rootOf(c), atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    return values.empty() ? std::nullopt : std::optional<quint32>(values.front());
}

std::optional<quint32> desktopOf(const QWindow &window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const auto values = cardinals(c, xcb_window_t(window.winId()), atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    return values.empty() ? std::nullopt : std::optional<quint32>(values.front());
}

quint32 activeWindowId()
{
    xcb_connection_t *c = connection();
    if (!c)
        return 0;
    const auto values = cardinals(c, rootOf(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return values.empty() ? 0 : values.front();
}

void activateWindowId(quint32 id)
{
    xcb_connection_t *c = connection();
    if (!c || id == 0)
        return;
    tell(c, id, atom(c, "_NET_ACTIVE_WINDOW"), {sourcePager, XCB_CURRENT_TIME, XCB_NONE});
}

void followActiveWindow()
{
    if (history)
        return;
    if (xcb_connection_t *c = connection())
        history = new ActiveWindowHistory(c); // lives as long as the process
}

quint32 previousActiveWindowId(quint32 own) { return history ? history->previous(own) : 0; }

Compositor &Compositor::shared()
{
    static Compositor *compositor = new Compositor; // lives as long as the process
    return *compositor;
}

Compositor::Compositor()
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    // The screen the application is on: the one its display names.
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    m_selection = atom(c, ("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    m_manager = atom(c, "MANAGER");
    // The X server tells of every new owner of the selection through XFIXES,
    // which Qt asks it to for this very selection; a manager that announces
    // itself on the root window (ICCCM) and the owner's window going away
    // are heard as well.
    const char name[] = "XFIXES";
    const Reply<xcb_query_extension_reply_t> xfixes(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof(name) - 1, name), nullptr));
    if (xfixes && xfixes->present)
        m_selectionEvent = xfixes->first_event; // selection notify is its first event
    const xcb_window_t root = rootOf(c);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    QCoreApplication::instance()->installNativeEventFilter(this);
    recheck();
}

void Compositor::recheck()
{
    xcb_connection_t *c = connection();
    if (!c || m_selection == XCB_NONE)
        return;
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    if (owner != m_owner && owner != XCB_NONE) {
        // Its window going away ends the compositor as surely as a new owner.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, owner, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(c);
    m_owner = owner;
    const bool active = owner != XCB_NONE;
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}

bool Compositor::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (m_selectionEvent != 0 && type == m_selectionEvent) {
        // XFIXES selection notify: type, subtype, sequence, window, owner, then the selection.
        struct SelectionNotify {
            uint8_t responseType, subtype;
            uint16_t sequence;
            uint32_t window, owner, selection;
        };
        if (static_cast<const SelectionNotify *>(message)->selection == m_selection)
            QMetaObject::invokeMethod(this, &Compositor::recheck, Qt::QueuedConnection);
    } else if (type == XCB_CLIENT_MESSAGE) {
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection)
            QMetaObject::invokeMethod(this, &Compositor::recheck, Qt::QueuedConnection);
    } else if (type == XCB_DESTROY_NOTIFY) {
        if (m_owner != 0 && static_cast<const xcb_destroy_notify_event_t *>(message)->window == m_owner)
            QMetaObject::invokeMethod(this, &Compositor::recheck, Qt::QueuedConnection);
    }
    return false;
}

} // namespace kv::desktop
