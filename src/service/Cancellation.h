#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace kv {

namespace detail {
// The shared switch behind Cancellation (a QObject so that aborts reach the
// objects they belong to in their own threads).
class CancellationState : public QObject {
    Q_OBJECT
public:
    std::atomic<bool> cancelled{false};

signals:
    void triggered();
};
} // namespace detail

// A switch a caller keeps to cancel the requests it handed it to. Copies
// share one switch. Cancelling aborts the transfers in flight, and requests
// started afterwards do not go out; all of them end with a Cancelled
// failure, which callers never show. A superseded load throws its switch and
// starts the next one with a new Cancellation.
class Cancellation {
public:
    Cancellation();

    void cancel() const;
    bool isCancelled() const;

    // Runs `abort` in `context`'s thread once the switch is thrown; the link
    // ends when `context` is destroyed.
    void onCancel(QObject *context, std::function<void()> abort) const;

private:
    std::shared_ptr<detail::CancellationState> m_state;
};

} // namespace kv
