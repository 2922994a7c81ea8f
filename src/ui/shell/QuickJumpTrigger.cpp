/*
 * Turns the presented flag on when an unmodified "/" reaches the watched window while no
 * text-editing widget has focus, or when the app notifier sends openQuickJump. An application-wide
 * event filter checks each key press and shortcut override; setPresented signals only real
 * changes.
 */
#include "ui/shell/QuickJumpTrigger.h"

#include "ui/common/AppNotifier.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace kv {

namespace {
// Held Ctrl, Alt or Meta make "/" part of a command, so opensOn lets such presses through.
constexpr Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

QuickJumpTrigger::QuickJumpTrigger(QWidget *window) : QObject(window), m_window(window)
{
    qApp->installEventFilter(this);
    connect(&AppNotifier::shared(), &AppNotifier::openQuickJump, this, [this] { setPresented(true); });
}

QuickJumpTrigger::~QuickJumpTrigger() { qApp->removeEventFilter(this); }

void QuickJumpTrigger::setPresented(bool presented)
{
    // Equal values are skipped, so a second request while the palette is open emits nothing.
    if (presented == m_presented)
        return;
    m_presented = presented;
    emit presentedChanged(presented);
}

bool QuickJumpTrigger::editsText(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

bool QuickJumpTrigger::opensOn(QObject *receiver, const QEvent *event) const
{
    if (m_presented || !m_window)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_Slash || (key->modifiers() & commandKeys))
        return false;
    // The key must belong to this very window.
    bool ours = false;
    // A key can arrive at a widget or at the native QWindow, and each is matched to this window
    // its own way.
    if (receiver->isWidgetType())
        ours = static_cast<QWidget *>(receiver)->window() == m_window;
    else if (receiver->isWindowType())
        ours = receiver == m_window->windowHandle();
    if (!ours)
        return false;
    // When the application's focus lies in another window, the widget focused within this window
    // decides instead.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_window)
        focus = m_window->focusWidget();
    return !editsText(focus);
}

bool QuickJumpTrigger::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !opensOn(watched, event))
        return false;
    // Claim the key before any shortcut does, then act on the press itself.
    event->accept();
    // ShortcutOverride is only accepted, so no shortcut takes "/"; the flag is set on the KeyPress
    // that follows.
    if (type == QEvent::KeyPress)
        setPresented(true);
    return true;
}

} // namespace kv
