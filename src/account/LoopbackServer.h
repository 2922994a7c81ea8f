#pragma once

#include "model/Failure.h"

#include <QCoroTask>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <coroutine>
#include <memory>
#include <optional>

namespace kv {

// The query items of the browser's "/callback" request, percent-decoded.
using CallbackQuery = QMap<QString, QString>;

// A minimal HTTP/1.1 listener on 127.0.0.1 for one browser sign-in: it
// answers the browser's redirect to "/callback" with a small page and hands
// the request's query items to the waiting sign-in; everything else gets a
// 404. The socket and its connections live on a thread of their own,
// "Kestrelview.Loopback"; the coroutines resume on the owner's thread.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxRequestLineBytes = 16384;

    explicit LoopbackServer(QObject *parent = nullptr);
    ~LoopbackServer() override;

    // A connection that has not sent its request line (or not taken its
    // answer) within this time is closed. Set before start().
    void setIdleTimeout(int milliseconds);

    // Listens on 127.0.0.1 at a port the system chooses; the port.
    QCoro::Task<Result<quint16>> start();
    // The query of the first "/callback" request, also one that arrived
    // before the wait began; Failure::cancelled() after cancel().
    QCoro::Task<Result<CallbackQuery>> waitForCallback();
    // Ends a parked wait with a cancellation; does nothing when nobody waits.
    // Safe on any thread.
    void cancel();
    // Closes the listening socket and the connections still waiting for
    // their request; answers already sent finish by themselves.
    void stop();

    // The answer page: "connected" when the callback carried a code.
    static QString page(bool connected);

private:
    class Worker;
    template <class T>
    struct Slot {
        std::optional<T> value;
        std::coroutine_handle<> handle;
    };
    template <class T>
    struct Awaiter {
        std::shared_ptr<Slot<T>> slot;
        bool await_ready() const noexcept { return slot->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { slot->handle = handle; }
        T await_resume() { return std::move(*slot->value); }
    };
    template <class T>
    void resolveLater(std::shared_ptr<Slot<T>> slot, T value);

    // Called on the listener's thread.
    void deliver(const CallbackQuery &query);

    QThread m_thread;
    Worker *m_worker = nullptr;
    QMutex m_mutex; // guards the two below
    std::shared_ptr<Slot<Result<CallbackQuery>>> m_waiter;
    std::optional<CallbackQuery> m_pending;
};

} // namespace kv
