#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

namespace kv::test {

struct HttpRequest {
    QByteArray method;
    QByteArray target;            // as sent: path and query, still encoded
    QString path;                 // decoded path
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // A query value fully decoded ("1%2C2" gives "1,2").
    QString queryValue(const QString &name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    bool stall = false;   // never answer (the connection stays open)
    bool drop = false;    // close the connection without an answer
    int delayMs = 0;      // answer after this delay
    bool hold = false;    // answer when the server's releaseHeld() is called
    // >= 0: a body without end, `body` sent again every this many ms (while
    // the client keeps up) until the client goes away.
    int endlessEveryMs = -1;
    // A large body written as the client takes it, never held whole:
    // `body`, then `unit` `units` times (without end when negative), then
    // `tail`. With `declaredLength` >= 0 that Content-Length is sent instead
    // of the true one (none for an endless body).
    QByteArray unit;
    qint64 units = 0;
    QByteArray tail;
    qint64 declaredLength = -1;

    static HttpResponse json(const QByteArray &body, int status = 200)
    {
        HttpResponse r;
        r.status = status;
        r.body = body;
        return r;
    }
    static HttpResponse text(const QByteArray &body, int status, const QByteArray &type = "text/html")
    {
        HttpResponse r = json(body, status);
        r.contentType = type;
        return r;
    }
    static HttpResponse stalled()
    {
        HttpResponse r;
        r.stall = true;
        return r;
    }
    static HttpResponse dropped()
    {
        HttpResponse r;
        r.drop = true;
        return r;
    }
    static HttpResponse generated(const QByteArray &head, const QByteArray &unit, qint64 units,
                                  const QByteArray &tail)
    {
        HttpResponse r = json(head);
        r.unit = unit;
        r.units = units;
        r.tail = tail;
        return r;
    }
    static HttpResponse endless(const QByteArray &chunk, int everyMs)
    {
        HttpResponse r = json(chunk);
        r.endlessEveryMs = everyMs;
        return r;
    }
};

// A small HTTP/1.1 server on 127.0.0.1 with a port chosen by the system, for
// tests and the sample tools: real sockets, no mocks of the client.
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpTestServer(QObject *parent = nullptr);
    ~HttpTestServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // Exact path match ("/prices"); a later route for the same pair replaces the earlier.
    void route(const QByteArray &method, const QString &path, Handler handler);
    // Answers requests that no route matches (404 with no body by default).
    void setFallback(Handler handler);
    // Overrides every route for the next requests until cleared (e.g. an error or a stall).
    void setOverride(Handler handler);
    void clearOverride();

    QList<HttpRequest> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Sends the held answers (HttpResponse::hold) to the clients still there.
    void releaseHeld();
    qsizetype heldCount() const { return m_held.size(); }

signals:
    void requestReceived(const kv::test::HttpRequest &request);

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpRequest &request);
    static void write(QTcpSocket *socket, const HttpResponse &response);
    static void writeGenerated(QTcpSocket *socket, const HttpResponse &response, QByteArray head);

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_routes;
    Handler m_fallback;
    Handler m_override;
    QList<HttpRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, HttpResponse>> m_held;
};

} // namespace kv::test
