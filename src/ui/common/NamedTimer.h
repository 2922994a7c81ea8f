#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QObject;
class QTimer;

namespace kv {

// Runs `run` once after `delay`, like QTimer::singleShot with `owner` as its
// context (it goes with the owner), on a timer named `name` under `owner`:
// tests look at what is scheduled instead of waiting for it.
QTimer *startNamedSingleShot(QObject *owner, const QString &name, std::chrono::milliseconds delay,
                             std::function<void()> run, Qt::TimerType type = Qt::CoarseTimer);

} // namespace kv
