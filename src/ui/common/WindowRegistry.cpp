/*
 * Tracks top-level windows by kind in one process-wide registry and maps kinds to names for
 * automation. add() records a window once and watches its events and destruction; remove() undoes
 * both. Queries skip entries whose window is gone. The event filter defers its close check to a
 * later event-loop turn and emits windowClosed only if the window is gone or hidden by then.
 */
#include "ui/common/WindowRegistry.h"

#include <QCloseEvent>
#include <QTimer>

namespace kv {

namespace {
// Four kinds carry names; settings has none and is mapped to main by rawValue.
constexpr std::array<std::pair<WindowKind, QLatin1StringView>, 4> kindNames = {{
    {WindowKind::main, QLatin1StringView("main")},
    {WindowKind::tour, QLatin1StringView("tour")},
    {WindowKind::widget, QLatin1StringView("widget")},
    {WindowKind::readout, QLatin1StringView("readout")},
}};
} // namespace

QString rawValue(WindowKind kind)
{
    // Automation knows four kinds; any other window is its "main".
    if (kind == WindowKind::settings)
        kind = WindowKind::main;
    for (const auto &[k, name] : kindNames)
        if (k == kind)
            return name;
    // Empty for any kind that has no name.
    return {};
}

std::optional<WindowKind> windowKindFromRaw(QStringView raw)
{
    // Only an exact match finds a kind; any other text gives nullopt.
    for (const auto &[k, name] : kindNames)
        if (raw == name)
            return k;
    return std::nullopt;
}

WindowRegistry &WindowRegistry::shared()
{
    // Created once and never deleted, so it stays valid while windows are destroyed.
    static WindowRegistry *registry = new WindowRegistry;
    return *registry;
}

WindowRegistry::WindowRegistry(QObject *parent) : QObject(parent) {}

void WindowRegistry::add(QWidget *window, WindowKind kind)
{
    if (!window)
        return;
    // Adding a window again only changes its kind, with no second filter or connection, though
    // windowsChanged is still emitted.
    for (Entry &entry : m_entries) {
        if (entry.window == window) {
            entry.kind = kind;
            emit windowsChanged();
            return;
        }
    }
    m_entries.append({window, kind});
    window->installEventFilter(this);
    // On destruction the entry is dropped, together with any entry whose pointer is already null.
    connect(window, &QObject::destroyed, this, [this, window] {
        m_entries.removeIf([window](const Entry &e) { return e.window.isNull() || e.window == window; });
        emit windowsChanged();
    });
    emit windowsChanged();
}

void WindowRegistry::remove(QWidget *window)
{
    // removeIf returns the count removed; an unknown window changes nothing and emits nothing.
    const auto removed = m_entries.removeIf([window](const Entry &e) { return e.window == window; });
    if (removed == 0)
        return;
    window->removeEventFilter(this);
    // Drops every destroyed connection from this window to the registry, including the one add()
    // made.
    disconnect(window, &QObject::destroyed, this, nullptr);
    emit windowsChanged();
}

QList<WindowRegistry::Entry> WindowRegistry::entries() const
{
    // Entries hold QPointers, so one can be null before its destroyed handler runs; only living
    // windows are copied.
    QList<Entry> living;
    for (const Entry &entry : m_entries)
        if (entry.window)
            living.append(entry);
    return living;
}

std::optional<WindowKind> WindowRegistry::kind(const QWidget *window) const
{
    for (const Entry &entry : m_entries)
        if (entry.window == window)
            return entry.kind;
    return std::nullopt;
}

QWidget *WindowRegistry::firstVisible() const
{
    for (const Entry &entry : m_entries)
        if (entry.window && entry.window->isVisible())
            return entry.window;
    return nullptr;
}

QWidget *WindowRegistry::firstVisible(WindowKind kind) const
{
    // The first match in the order windows were added.
    for (const Entry &entry : m_entries)
        if (entry.kind == kind && entry.window && entry.window->isVisible())
            return entry.window;
    return nullptr;
}

bool WindowRegistry::isOpen(WindowKind kind) const { return firstVisible(kind) != nullptr; }

bool WindowRegistry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        // Others may still refuse the close; look once the event is through.
        // A window deleted on close is gone by then: it counts as closed.
        QPointer<QWidget> window = qobject_cast<QWidget *>(watched);
        const auto closing = kind(window);
        if (closing) {
            // The pointer and the kind are captured by value, since the entry may be gone by then;
            // a deleted window is reported with a null pointer.
            QTimer::singleShot(0, this, [this, window, k = *closing] {
                if (!window || !window->isVisible())
                    emit windowClosed(window, k);
            });
        }
    }
    // Never consumes the event; the window still receives it.
    return QObject::eventFilter(watched, event);
}

} // namespace kv
