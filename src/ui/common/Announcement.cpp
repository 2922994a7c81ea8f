#include "ui/common/Announcement.h"

#include "ui/common/PaintedAccessible.h"

namespace kv::a11y {

Announcement::Announcement(QWidget *window) : QWidget(window)
{
    readAs<QAccessible::Notification, Announcement>();
    setObjectName(QStringLiteral("announcement"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    lower();
    hide();
}

Announcement *Announcement::of(QWidget *window)
{
    if (auto *known = window->findChild<Announcement *>(QString(), Qt::FindDirectChildrenOnly))
        return known;
    return new Announcement(window);
}

void Announcement::say(const QString &message)
{
    hide();
    setAccessibleName(message);
    show();
}

void announce(QWidget *from, const QString &message)
{
    if (!from || message.isEmpty())
        return;
    // Without a screen reader there is no one to tell, nor a widget to make.
    if (!QAccessible::isActive())
        return;
    Announcement::of(from->window())->say(message);
}

} // namespace kv::a11y
