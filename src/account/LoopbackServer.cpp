#include "account/LoopbackServer.h"

#include "model/BrandGeometry.h"

#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <sys/socket.h>

namespace kv {

namespace {

// The query of a "/callback" request, or nothing when the request is for
// anything else (or cannot be read).
std::optional<CallbackQuery> callbackQuery(const QByteArray &head)
{
    const qsizetype end = head.indexOf("\r\n");
    if (end < 0)
        return std::nullopt; // no complete request line within the limit
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString line = decoder(head.left(end));
    if (decoder.hasError())
        line.clear();
    const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
    const QString target = parts.value(1);
    const QUrl url(QStringLiteral("http://127.0.0.1") + target, QUrl::StrictMode);
    if (target.isEmpty() || !url.isValid() || url.path(QUrl::FullyDecoded) != QLatin1String("/callback"))
        return std::nullopt;
    CallbackQuery query;
    const QUrlQuery items(url);
    for (const auto &[name, value] : items.queryItems(QUrl::FullyDecoded))
        query.insert(name, value); // a repeated name keeps its last value
    return query;
}

} // namespace

// Lives on the listener's thread: the listening socket and its connections.
class LoopbackServer::Worker : public QObject {
public:
    explicit Worker(LoopbackServer *owner) : m_owner(owner) {}

    int idleTimeoutMs = 10000;

    Result<quint16> listen()
    {
        auto server = std::make_unique<QTcpServer>(this);
        // The loopback address only: no other machine can reach the callback.
        if (!server->listen(QHostAddress::LocalHost, 0))
            return fail(Failure::transport(server->errorString()));
        m_server = server.release();
        connect(m_server, &QTcpServer::newConnection, this, &Worker::accept);
        return m_server->serverPort();
    }

    void stop()
    {
        delete m_server;
        m_server = nullptr;
        const auto waiting = m_buffers.keys();
        m_buffers.clear();
        for (QTcpSocket *socket : waiting) {
            socket->abort();
            socket->deleteLater();
        }
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this); // outlives the listening socket until answered
            m_buffers.insert(socket, {});
            auto *idle = new QTimer(socket);
            idle->setSingleShot(true);
            idle->setObjectName(QStringLiteral("idle"));
            connect(idle, &QTimer::timeout, this, [this, socket] { timeOut(socket); });
            idle->start(idleTimeoutMs);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
            if (socket->bytesAvailable() > 0)
                read(socket);
        }
    }

    void drop(QTcpSocket *socket)
    {
        m_buffers.remove(socket);
        socket->abort();
        socket->deleteLater();
    }

    // A head that never completes still gets its answer before the
    // connection closes; an answered connection that stays idle is dropped.
    void timeOut(QTcpSocket *socket)
    {
        if (m_buffers.contains(socket))
            refuseUnfinished(socket);
        else
            drop(socket);
    }

    void refuseUnfinished(QTcpSocket *socket)
    {
        if (!m_buffers.remove(socket))
            return;
        if (socket->state() == QAbstractSocket::ConnectedState)
            respond(socket, "404 Not Found", QString());
        else
            drop(socket);
    }

    void read(QTcpSocket *socket)
    {
        auto it = m_buffers.find(socket);
        if (it == m_buffers.end()) {
            socket->readAll(); // answered already: the rest of the request is of no interest
            return;
        }
        QByteArray &buffer = *it;
        while (buffer.size() < maxRequestLineBytes && socket->bytesAvailable() > 0) {
            buffer += socket->read(maxRequestLineBytes - buffer.size());
            while (buffer.startsWith("\r\n")) // empty lines may precede a request line
                buffer.remove(0, 2);
        }
        // Wait for the whole head (up to the limit), not just the first
        // chunk: the request line may arrive in pieces, and closing with the
        // browser's headers unread would reset the connection under the page.
        const bool ended = buffer.contains("\r\n\r\n");
        // Lines ended by a bare LF are not HTTP: refused as malformed.
        const bool bareLineFeeds = !ended && buffer.contains("\n\n");
        if (!ended && !bareLineFeeds && buffer.size() < maxRequestLineBytes)
            return;
        const QByteArray head = buffer;
        m_buffers.erase(it);
        if (bareLineFeeds)
            respond(socket, "404 Not Found", QString());
        else
            answer(socket, head);
    }

    void answer(QTcpSocket *socket, const QByteArray &head)
    {
        const std::optional<CallbackQuery> query = callbackQuery(head);
        if (!query) {
            respond(socket, "404 Not Found", QString());
            return;
        }
        // Handed over before the answer goes out, so that a browser that has
        // its page can count on the sign-in having the callback.
        m_owner->deliver(*query);
        respond(socket, "200 OK", page(query->contains(QStringLiteral("code"))));
    }

    void respond(QTcpSocket *socket, const QByteArray &status, const QString &body)
    {
        const QByteArray bytes = body.toUtf8();
        QByteArray message = "HTTP/1.1 " + status + "\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n"
                             "Connection: close\r\n"
                             "Cache-Control: no-store\r\n"
                             "\r\n";
        message += bytes;
        socket->write(message);
        // A browser that never takes its answer is still cut off in time.
        if (auto *idle = socket->findChild<QTimer *>(QStringLiteral("idle")))
            idle->start(idleTimeoutMs);
        connect(socket, &QTcpSocket::bytesWritten, this, [socket] { endAfterAnswer(socket); });
        socket->flush();
        endAfterAnswer(socket);
    }

    // Once the answer is out, only the sending side is shut: the browser
    // reads to the end and closes, and what it still sends is read and
    // dropped. Closing outright with unread bytes would reset the
    // connection, and the browser could lose the page.
    static void endAfterAnswer(QTcpSocket *socket)
    {
        if (socket->bytesToWrite() > 0 || socket->property("ended").toBool())
            return;
        socket->setProperty("ended", true);
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    }

    LoopbackServer *m_owner;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers; // connections still reading their request
};

LoopbackServer::LoopbackServer(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("Kestrelview.Loopback"));
    m_worker = new Worker(this);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

LoopbackServer::~LoopbackServer()
{
    // The worker's sockets belong to its thread: delete them there.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LoopbackServer::setIdleTimeout(int milliseconds)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, milliseconds] { worker->idleTimeoutMs = milliseconds; });
}

template <class T>
void LoopbackServer::resolveLater(std::shared_ptr<Slot<T>> slot, T value)
{
    // Resumes on this object's thread, after the waiter has suspended; a
    // waiter whose server is gone is never resumed.
    QMetaObject::invokeMethod(
        this,
        [slot = std::move(slot), value = std::move(value)]() mutable {
            slot->value = std::move(value);
            if (auto handle = std::exchange(slot->handle, {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}

QCoro::Task<Result<quint16>> LoopbackServer::start()
{
    auto slot = std::make_shared<Slot<Result<quint16>>>();
    QMetaObject::invokeMethod(m_worker, [this, slot] { resolveLater(slot, m_worker->listen()); });
    Awaiter<Result<quint16>> ready{slot}; // a named awaiter: GCC 12 mishandles temporaries here
    Result<quint16> port = co_await ready;
    co_return port;
}

QCoro::Task<Result<CallbackQuery>> LoopbackServer::waitForCallback()
{
    std::shared_ptr<Slot<Result<CallbackQuery>>> slot;
    {
        QMutexLocker lock(&m_mutex);
        if (m_pending)
            co_return *std::exchange(m_pending, std::nullopt);
        slot = std::make_shared<Slot<Result<CallbackQuery>>>();
        m_waiter = slot;
    }
    Awaiter<Result<CallbackQuery>> callback{slot};
    Result<CallbackQuery> query = co_await callback;
    co_return query;
}

void LoopbackServer::deliver(const CallbackQuery &query)
{
    QMutexLocker lock(&m_mutex);
    if (auto waiter = std::exchange(m_waiter, nullptr))
        resolveLater<Result<CallbackQuery>>(std::move(waiter), query);
    else
        m_pending = query; // a later callback replaces an earlier one
}

void LoopbackServer::cancel()
{
    QMutexLocker lock(&m_mutex);
    if (auto waiter = std::exchange(m_waiter, nullptr))
        resolveLater<Result<CallbackQuery>>(std::move(waiter), fail(Failure::cancelled()));
}

void LoopbackServer::stop()
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->stop(); });
}

QString LoopbackServer::page(bool connected)
{
    const QString title = connected ? QStringLiteral("You're connected") : QStringLiteral("Sign-in cancelled");
    const QString sentence = connected
        ? QStringLiteral("Kestrelview is now syncing with your account. You can close this tab.")
        : QStringLiteral("Nothing was connected. You can close this tab.");
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title
        + QStringLiteral("</title>\n<style>")
        + QStringLiteral("body{margin:0;min-height:100vh;display:grid;place-items:center;"
                         "font-family:-apple-system,system-ui,sans-serif;background:#f8f9fb;color:#09090b}\n"
                         "main{max-width:380px;padding:32px;text-align:center;background:#fff;"
                         "border:1px solid #e4e4e7;border-radius:18px;box-shadow:0 16px 40px -16px rgba(9,9,11,.18)}\n"
                         "h1{font-size:1.3rem;margin:0 0 8px}p{margin:0;color:#52525b;line-height:1.5}"
                         "svg{display:block;margin:0 auto 18px}")
        + QStringLiteral("</style></head>\n<body><main>") + BrandGeometry::svg(44)
        + QStringLiteral("<h1>") + title + QStringLiteral("</h1><p>") + sentence
        + QStringLiteral("</p></main></body></html>");
}

} // namespace kv
