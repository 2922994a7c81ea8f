#include "service/Cancellation.h"

namespace kv {

Cancellation::Cancellation() : m_state(std::make_shared<detail::CancellationState>()) {}

void Cancellation::cancel() const
{
    if (!m_state->cancelled.exchange(true))
        emit m_state->triggered();
}

bool Cancellation::isCancelled() const { return m_state->cancelled.load(); }

void Cancellation::onCancel(QObject *context, std::function<void()> abort) const
{
    // Queued, so that cancel() returns before any aborted request resumes
    // its caller.
    QObject::connect(m_state.get(), &detail::CancellationState::triggered, context, abort, Qt::QueuedConnection);
    // Thrown from another thread between the caller's check and the link.
    if (isCancelled())
        QMetaObject::invokeMethod(context, abort, Qt::QueuedConnection);
}

} // namespace kv
