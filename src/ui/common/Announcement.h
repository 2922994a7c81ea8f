#pragma once

#include <QString>
#include <QWidget>

namespace kv::a11y {

// Where a window says what changed without moving the keyboard: an object
// in the notification role that screen readers read out as it shows, its
// name the message. Nothing is painted; it lies behind the window's content.
// Each message shows it anew (hidden, named, shown), so the same words said
// twice are read twice. Qt 6.4's bridge delivers both the name change and
// the showing intact, where its children-changed signal is dropped by
// libatspi.
class Announcement : public QWidget {
    Q_OBJECT
public:
    explicit Announcement(QWidget *window);

    // The window's announcement, made on first use.
    static Announcement *of(QWidget *window);
    void say(const QString &message);

protected:
    void paintEvent(QPaintEvent *) override {}
};

// Reads `message` out in `from`'s window, whether or not it has the keyboard.
void announce(QWidget *from, const QString &message);

} // namespace kv::a11y
