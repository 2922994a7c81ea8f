#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

class QTimer;

namespace kv::a11y {

// One thing a window says without moving the keyboard: an object in the
// notification role that screen readers read out as it shows, its name the
// message. Nothing is painted; it lies behind the window's content.
//
// Qt 6.4's bridge sends the showing (and a name change) with the object's
// path alone, and a reader reads the name when it gets to the event: each
// message is an object of its own, so that one said soon after cannot
// replace it under a reader that is behind. It stays for a reader that is
// far behind, then goes; a window keeps only the latest few.
class Announcement : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds keptFor{30'000};
    static constexpr int mostKept = 16;

    Announcement(QWidget *window, const QString &message);

    // The window's messages still kept, oldest first.
    static QList<Announcement *> kept(const QWidget *window);
    // What ends it once it has stayed its while.
    QTimer *stay() const { return m_stay; }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    quint64 m_order;
    QTimer *m_stay;
};

// Reads `message` out in `from`'s window, whether or not it has the keyboard.
void announce(QWidget *from, const QString &message);

} // namespace kv::a11y
