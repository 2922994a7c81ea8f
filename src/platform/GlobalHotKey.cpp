/*
 * Takes Ctrl+Alt+Super+E as a passive key grab on the root window of the first X11 screen and
 * turns each press into a queued call of the registered handler. registerHotKey finds the keycodes
 * for E and the modifier bit of NumLock, then grabs every keycode under four modifier sets. It
 * keeps the Grab and installs itself as a native event filter only if the server accepts every
 * grab. nativeEventFilter consumes the matching presses and releases, and unregisterHotKey removes
 * the filter and ungrabs each combination again.
 */
#include "platform/GlobalHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

namespace kv {

namespace {

constexpr xcb_keysym_t keysymE = 0x0065;       // XK_e
constexpr xcb_keysym_t keysymNumLock = 0xff7f; // XK_Num_Lock
constexpr uint16_t wanted = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4; // Ctrl+Alt+Super
// Shift is part of the comparison, so Ctrl+Alt+Super+Shift+E does not match. The CapsLock and
// NumLock bits are masked out, so either lock may be on.
constexpr uint16_t compared = wanted | XCB_MOD_MASK_SHIFT;

xcb_connection_t *x11Connection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_keycode_t> keycodes(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    std::vector<xcb_keycode_t> found;
    // The returned list is allocated by xcb-keysyms, ends with XCB_NO_SYMBOL and is the caller's
    // to free.
    if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
            found.push_back(*code);
        std::free(codes);
    }
    return found;
}

// The modifier bit NumLock sets; Mod2 where the server does not say.
uint16_t numLockMask(xcb_connection_t *connection, xcb_key_symbols_t *symbols)
{
    uint16_t mask = 0;
    const std::vector<xcb_keycode_t> numLock = keycodes(symbols, keysymNumLock);
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply) {
        const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // The map has 8 rows (Shift, Lock, Control, Mod1 to Mod5) of keycodes_per_modifier entries
        // each. The first row holding a NumLock keycode gives the bit: in row 4 (Mod2), for
        // example, that is 1 << 4 = 16.
        for (int modifier = 0; modifier < 8 && !mask; ++modifier)
            for (int k = 0; k < perModifier; ++k)
                for (xcb_keycode_t code : numLock)
                    if (code != 0 && map[modifier * perModifier + k] == code)
                        mask = uint16_t(1u << modifier);
        std::free(reply);
    }
    return mask ? mask : uint16_t(XCB_MOD_MASK_2);
}

} // namespace

struct GlobalHotKey::Grab {
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    std::vector<xcb_keycode_t> codes;
    std::vector<uint16_t> modifiers;

    void release() const
    {
        for (xcb_keycode_t code : codes)
            for (uint16_t modifier : modifiers)
                xcb_ungrab_key(connection, code, root, modifier);
        xcb_flush(connection);
    }
};

QKeySequence GlobalHotKey::sequence() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_E); }

GlobalHotKey::GlobalHotKey() = default;

GlobalHotKey::~GlobalHotKey() { unregisterHotKey(); }

bool GlobalHotKey::registerHotKey(std::function<void()> pressed)
{
    unregisterHotKey();
    xcb_connection_t *connection = x11Connection();
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return false;

    auto grab = std::make_unique<Grab>();
    grab->connection = connection;
    grab->root = screens.data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    if (!symbols)
        return false;
    grab->codes = keycodes(symbols, keysymE);
    const uint16_t numLock = numLockMask(connection, symbols);
    xcb_key_symbols_free(symbols);
    if (grab->codes.empty())
        return false;
    // A grab matches only the exact modifier state, so each lock combination needs a grab of its
    // own.
    grab->modifiers = {wanted, uint16_t(wanted | numLock), uint16_t(wanted | XCB_MOD_MASK_LOCK),
                       uint16_t(wanted | numLock | XCB_MOD_MASK_LOCK)};

    // Another client holding the combination answers BadAccess: then nothing is kept.
    std::vector<xcb_void_cookie_t> cookies;
    // All requests are sent before any is checked.
    for (xcb_keycode_t code : grab->codes)
        for (uint16_t modifier : grab->modifiers)
            cookies.push_back(xcb_grab_key_checked(connection, 1, grab->root, modifier, code, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
    bool taken = true;
    for (xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            taken = false;
            std::free(error);
        }
    if (!taken) {
        // A partial grab is undone whole, so that no half-working combination stays held.
        grab->release();
        return false;
    }
    xcb_flush(connection);
    m_grab = std::move(grab);
    m_pressed = std::move(pressed);
    // The filter is installed only once the grab is kept, so events are never read without a grab.
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void GlobalHotKey::unregisterHotKey()
{
    if (!m_grab)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // On a broken connection the ungrab requests are skipped.
    if (!xcb_connection_has_error(m_grab->connection))
        m_grab->release();
    m_grab.reset();
    m_pressed = nullptr;
}

bool GlobalHotKey::isRegistered() const { return m_grab != nullptr; }

bool GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_grab || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event that another client sent, so it is cleared before the type is
    // compared.
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    // The grab sits on the root window, so only events reported there are candidates.
    if (key->event != m_grab->root || (key->state & compared) != wanted)
        return false;
    bool ours = false;
    for (xcb_keycode_t code : m_grab->codes)
        ours = ours || key->detail == code;
    if (!ours)
        return false;
    // The handler runs after the event has been dealt with, as a task of its own.
    if (type == XCB_KEY_PRESS && m_pressed)
        QMetaObject::invokeMethod(QCoreApplication::instance(), m_pressed, Qt::QueuedConnection);
    // Both the press and the release are consumed, so no Qt window sees either.
    return true;
}

} // namespace kv
