/*
 * The timer is a child of `owner` and is deleted with it if it never fires.
 */
#include "ui/common/NamedTimer.h"

#include <QTimer>

namespace kv {

QTimer *startNamedSingleShot(QObject *owner, const QString &name, std::chrono::milliseconds delay,
                             std::function<void()> run, Qt::TimerType type)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setSingleShot(true);
    timer->setTimerType(type);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, run = std::move(run)] {
        // It is deleted later, not now, because the timer is still sending its timeout.
        timer->deleteLater();
        run();
    });
    timer->start(delay);
    return timer;
}

} // namespace kv
