#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kv {

// Keeps a signed-in account in step: while signed in, waits a minute, then
// syncs if the application is active (skips the sync otherwise), and waits
// again once that sync is done. Never syncs at its start. The owner calls
// restart() whenever the signed-in answer changes; a loop whose wait is cut
// short that way still asks for its sync (while active) before it ends.
class SyncLoop : public QObject {
    Q_OBJECT
public:
    using Sync = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::milliseconds defaultInterval = std::chrono::seconds(60);

    SyncLoop(std::function<bool()> signedIn, std::function<bool()> isActive, Sync sync,
             std::chrono::milliseconds interval = defaultInterval, QObject *parent = nullptr);

    // Ends the running loop and starts a new one (which ends at once when signed out).
    void restart();
    // Ends the running loop without starting another.
    void stop();
    // Whether a loop is waiting or syncing.
    bool isRunning() const { return m_waiting.isActive() || m_syncing; }

private:
    void begin();
    void waited();
    QCoro::Task<void> syncThenWait(quint64 generation);

    std::function<bool()> m_signedIn;
    std::function<bool()> m_isActive;
    Sync m_sync;
    QTimer m_waiting;
    quint64 m_generation = 0;
    bool m_syncing = false;
};

} // namespace kv
