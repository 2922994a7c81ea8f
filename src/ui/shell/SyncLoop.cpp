#include "ui/shell/SyncLoop.h"

#include <QPointer>

namespace kv {

SyncLoop::SyncLoop(std::function<bool()> signedIn, std::function<bool()> isActive, Sync sync,
                   std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_signedIn(std::move(signedIn)), m_isActive(std::move(isActive)), m_sync(std::move(sync))
{
    // A child, so that tests find it and look at its state.
    m_waiting.setParent(this);
    m_waiting.setObjectName(QStringLiteral("syncWait"));
    m_waiting.setSingleShot(true);
    m_waiting.setTimerType(Qt::PreciseTimer);
    m_waiting.setInterval(interval);
    connect(&m_waiting, &QTimer::timeout, this, &SyncLoop::waited);
}

void SyncLoop::restart()
{
    stop();
    begin();
}

void SyncLoop::stop()
{
    const bool wasWaiting = m_waiting.isActive();
    m_waiting.stop();
    ++m_generation;
    m_syncing = false;
    // A wait cut short is no error: the step after it runs, once, and the loop ends.
    if (wasWaiting && m_isActive())
        syncThenWait(m_generation - 1);
}

void SyncLoop::begin()
{
    if (m_signedIn())
        m_waiting.start();
}

void SyncLoop::waited()
{
    if (m_isActive())
        syncThenWait(m_generation);
    else
        begin();
}

QCoro::Task<void> SyncLoop::syncThenWait(quint64 generation)
{
    QPointer<SyncLoop> self = this;
    const bool current = generation == m_generation;
    if (current)
        m_syncing = true;
    co_await m_sync();
    if (!self || generation != m_generation)
        co_return;
    m_syncing = false;
    begin();
}

} // namespace kv
