/*
 * Serves HTTP/1.1 on the local host for tests from handlers keyed by method and path. Each
 * accepted socket gets its own byte buffer; onReadyRead cuts complete requests out of it, records
 * each, emits requestReceived, then answer picks the override, the matching route or the fallback
 * and applies the response's stall, drop, hold and delay flags. write then sends a plain body, a
 * generated body fed as the socket drains, or an endless body on a timer.
 */
#include "HttpTestServer.h"

#include <QPointer>
#include <QTcpSocket>

#include <QTimer>

#include <memory>
#include <utility>

namespace kv::test {

namespace {
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 412: return "Precondition Failed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}
} // namespace

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent)
{
    m_fallback = [](const HttpRequest &) { return HttpResponse::text({}, 404, "text/plain"); };
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

HttpTestServer::~HttpTestServer() = default;

bool HttpTestServer::listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

quint16 HttpTestServer::port() const { return m_server.serverPort(); }

QUrl HttpTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpTestServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    // Keys look like "GET /prices"; the query is not part of the key, and answer builds the same
    // form from the decoded path.
    m_routes.insert(method + ' ' + path.toUtf8(), std::move(handler));
}

void HttpTestServer::setFallback(Handler handler) { m_fallback = std::move(handler); }
void HttpTestServer::setOverride(Handler handler) { m_override = std::move(handler); }
void HttpTestServer::clearOverride() { m_override = nullptr; }

void HttpTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpTestServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Several requests may arrive on one kept-alive connection.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Lines are split on '\n' and trimmed, which strips the '\r'; header lines without a
        // colon, or starting with one, are ignored.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        HttpRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // No Content-Length reads as 0. Until the whole body has arrived the bytes stay in the
        // buffer for the next readyRead.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Only this request's bytes are removed, so a following pipelined request in the buffer is
        // parsed on the next pass.
        buffer.remove(0, headerEnd + 4 + length);

        const QUrl url = QUrl::fromEncoded("http://127.0.0.1" + request.target);
        request.path = url.path();
        request.query = QUrlQuery(url);
        m_requests.append(request);
        emit requestReceived(request);
        answer(socket, request);
    }
}

void HttpTestServer::answer(QTcpSocket *socket, const HttpRequest &request)
{
    Handler handler = m_override;
    if (!handler)
        handler = m_routes.value(request.method + ' ' + request.path.toUtf8(), m_fallback);
    const HttpResponse response = handler(request);
    if (response.stall)
        return;
    if (response.drop) {
        socket->disconnectFromHost();
        return;
    }
    // Held answers keep a QPointer, so a client that has gone away by releaseHeld is skipped.
    if (response.hold) {
        m_held.append({QPointer<QTcpSocket>(socket), response});
        return;
    }
    if (response.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        // The timer has the server as context, so it is cancelled if the server is destroyed
        // first, and the guard skips a socket already deleted.
        QTimer::singleShot(response.delayMs, this, [guard, response] {
            if (guard)
                write(guard, response);
        });
        return;
    }
    write(socket, response);
}

void HttpTestServer::releaseHeld()
{
    for (const auto &[socket, response] : std::exchange(m_held, {}))
        if (socket)
            write(socket, response);
}

void HttpTestServer::writeGenerated(QTcpSocket *socket, const HttpResponse &response, QByteArray head)
{
    const bool endless = response.units < 0;
    qint64 length = response.declaredLength;
    // E.g. a 10-byte body, 3 units of 4 bytes and a 2-byte tail declare 24; an endless body
    // without declaredLength sends no Content-Length at all.
    if (length < 0 && !endless)
        length = response.body.size() + response.unit.size() * response.units + response.tail.size();
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n" + response.body);
    // Units go out in batches of about 256 KB whenever the socket has sent
    // what it held, so the server's own memory stays small.
    const qint64 perBatch = qMax<qint64>(1, (256 << 10) / response.unit.size());
    const QByteArray batch = response.unit.repeated(perBatch);
    // Shared so every copy of feed held by the connection counts down the same total; -1 marks
    // everything, tail included, as written.
    auto left = std::make_shared<qint64>(response.units);
    auto feed = [socket, batch, perBatch, left, unit = response.unit, tail = response.tail, endless] {
        if (socket->bytesToWrite() > (512 << 10))
            return;
        if (endless) {
            socket->write(batch);
            return;
        }
        if (*left < 0)
            return; // all written
        if (*left >= perBatch) {
            socket->write(batch);
            *left -= perBatch;
        } else {
            // The remainder and the tail go out together once; when units is an exact multiple of
            // perBatch this writes only the tail.
            socket->write(unit.repeated(*left) + tail);
            *left = -1;
        }
    };
    // With the socket as context, feed is dropped along with the socket; the direct call sends the
    // first batch without waiting for a bytesWritten.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

void HttpTestServer::write(QTcpSocket *socket, const HttpResponse &response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (!response.unit.isEmpty()) {
        writeGenerated(socket, response, out);
        return;
    }
    if (response.endlessEveryMs >= 0) {
        // No Content-Length and no body yet: the first chunk goes out after one interval, then one
        // each interval while less than 1 MB is queued; the timer is the socket's child and stops
        // with it.
        socket->write(out + "Connection: close\r\n\r\n");
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, chunk = response.body] {
            if (socket->bytesToWrite() < (1 << 20))
                socket->write(chunk);
        });
        timer->start(response.endlessEveryMs);
        return;
    }
    // Only this plain form omits Connection: close, so the client may keep the connection for
    // further requests.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    out += response.body;
    socket->write(out);
}

} // namespace kv::test
