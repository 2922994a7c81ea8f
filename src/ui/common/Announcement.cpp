/*
 * Makes one short-lived, unpainted notification object per spoken message, parented to the window,
 * and caps how many a window holds. announce does nothing when no one listens. Otherwise it
 * deletes the oldest kept messages so that at most mostKept remain once the new one is added. It
 * then shows the new message and passes its showing to observers. Each message deletes itself when
 * its single-shot timer fires after keptFor.
 */
#include "ui/common/Announcement.h"

#include "ui/common/PaintedAccessible.h"

#include <QTimer>

#include <algorithm>

namespace kv::a11y {

namespace {

// A process-wide counter gives each announcement a strictly increasing order, so kept() can sort
// oldest first whatever the order of the children.
quint64 nextOrder()
{
    static quint64 last = 0;
    return ++last;
}

} // namespace

Announcement::Announcement(QWidget *window, const QString &message)
    : QWidget(window), m_order(nextOrder()), m_stay(new QTimer(this))
{
    readAs<QAccessible::Notification, Announcement>();
    setObjectName(QStringLiteral("announcement"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    lower();
    setAccessibleName(message);
    m_stay->setSingleShot(true);
    m_stay->setInterval(keptFor);
    connect(m_stay, &QTimer::timeout, this, &QObject::deleteLater);
    m_stay->start();
}

QList<Announcement *> Announcement::kept(const QWidget *window)
{
    QList<Announcement *> out = window->findChildren<Announcement *>(QString(), Qt::FindDirectChildrenOnly);
    std::ranges::sort(out, {}, &Announcement::m_order);
    return out;
}

void announce(QWidget *from, const QString &message)
{
    if (!from || message.isEmpty())
        return;
    // Without a screen reader (or an observer) there is no one to tell, nor
    // a widget to make.
    if (!listened())
        return;
    QWidget *window = from->window();
    const QList<Announcement *> before = Announcement::kept(window);
    // With 16 kept and mostKept 16, only i = 0 passes the test, so one message is deleted and the
    // new one makes 16 again.
    for (qsizetype i = 0; i + Announcement::mostKept <= before.size(); ++i)
        delete before.at(i);
    auto *said = new Announcement(window, message);
    // Qt tells screen readers of the showing itself.
    said->show();
    QAccessibleEvent shown(said, QAccessible::ObjectShow);
    observe(&shown);
}

} // namespace kv::a11y
