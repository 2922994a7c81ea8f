#pragma once

#include <QKeyEvent>
#include <QList>
#include <QWidget>

namespace kv::test {

// A focusable widget that records the keys reaching it, without the
// modifier keys QTest presses before a key with modifiers.
class KeyRecorder : public QWidget {
public:
    explicit KeyRecorder(QWidget *parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!QList<int>{Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_Shift}.contains(event->key()))
            keys << event->key();
    }
};

} // namespace kv::test
