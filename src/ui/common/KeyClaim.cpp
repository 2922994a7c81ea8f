/*
 * Lets a control claim keys ahead of its window's shortcuts. claimKeys installs a filter object
 * that is the control's child, so it is deleted with the control; it answers both the shortcut
 * override and the key press for each key that `uses` accepts.
 */
#include "ui/common/KeyClaim.h"

#include <QKeyEvent>
#include <QWidget>

namespace kv {

namespace {

class KeyClaim : public QObject {
public:
    KeyClaim(QWidget *control, std::function<bool(const QKeyEvent &)> uses,
             std::function<void(const QKeyEvent &)> act)
        : QObject(control), m_control(control), m_uses(std::move(uses)), m_act(std::move(act))
    {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Events of other objects and other event types pass untouched.
        if (watched != m_control || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress))
            return false;
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (!m_uses(key))
            return false;
        // An accepted shortcut override keeps any shortcut from taking the key; for the press,
        // returning true means `act` handles it and the control itself does not receive it.
        event->accept();
        if (type == QEvent::KeyPress)
            m_act(key);
        return true;
    }

private:
    QWidget *m_control;
    std::function<bool(const QKeyEvent &)> m_uses;
    std::function<void(const QKeyEvent &)> m_act;
};

} // namespace

void claimKeys(QWidget *control, std::function<bool(const QKeyEvent &)> uses,
               std::function<void(const QKeyEvent &)> act)
{
    // No pointer is kept: the control, as parent, owns the filter.
    new KeyClaim(control, std::move(uses), std::move(act));
}

bool isPlainEscape(const QKeyEvent &key)
{
    // The keypad modifier is masked out, so any other modifier makes it not plain.
    return key.key() == Qt::Key_Escape && !(key.modifiers() & ~Qt::KeypadModifier);
}

} // namespace kv
