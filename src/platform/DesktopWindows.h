#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QtGlobal>

#include <optional>

class QWindow;

namespace kv::desktop {

// Requests to the X11 window manager (EWMH) for top-level windows, which Qt
// has no calls for. Without X11 (Wayland, offscreen) each does nothing and
// the readers answer nothing.

// "Every desktop" is the number EWMH gives to a window shown on all desktops.
constexpr quint32 allDesktops = 0xFFFFFFFF;

// Shows the window on every desktop (sticky), or back on the current desktop
// only. Works before the window is shown and while it is.
void setOnAllDesktops(QWindow &window, bool on);
// Moves a window that stands on another desktop to the current one.
void moveToCurrentDesktop(QWindow &window);
// Restacks the window above its siblings, as a pager asks it: a window
// manager may refuse a raise that an application asks for itself.
void raise(QWindow &window);

// The desktop the user sees, and the desktop the window manager keeps the
// window on (allDesktops when on every desktop).
std::optional<quint32> currentDesktop();
std::optional<quint32> desktopOf(const QWindow &window);

// The window that has the keyboard, by its X11 id (0 when none), and a
// request to give the keyboard to one, also another application's window.
quint32 activeWindowId();
void activateWindowId(quint32 id);
// Starts following which window has the keyboard (once per process), so
// that previousActiveWindowId can answer.
void followActiveWindow();
// The last window other than `own` that had the keyboard since following
// began; 0 when none.
quint32 previousActiveWindowId(quint32 own);

// Whether a compositing manager draws the screen, and when one starts or
// stops. Without one (on X11: nobody owns the selection _NET_WM_CM_S<screen>,
// as under openbox alone) the transparent pixels of a translucent window
// show black. Away from X11 (Wayland, offscreen) windows are composited.
class Compositor : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static Compositor &shared();
    bool isActive() const { return m_active; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void activeChanged(bool active);

private:
    Compositor();
    // Reads the selection's owner again and follows it.
    void recheck();

    bool m_active = true;
    quint32 m_selection = 0;  // the atom _NET_WM_CM_S<screen>
    quint32 m_manager = 0;    // the atom MANAGER
    quint32 m_owner = 0;      // the window that owns the selection, 0 when none
    quint8 m_selectionEvent = 0; // the XFIXES extension's selection-notify event code
};

} // namespace kv::desktop
