#pragma once

#include <QAbstractButton>
#include <QKeyEvent>

namespace kv {

// A custom-drawn button that Return and Enter press as Space does (Qt's
// buttons take only Space).
class KeyButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            animateClick();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

} // namespace kv
