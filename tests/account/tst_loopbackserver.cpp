// The sign-in callback listener over real TCP connections.
#include "account/LoopbackServer.h"
#include "support/RawHttpClient.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

using namespace kv;
using kv::test::await;

namespace {

using RawResponse = test::RawHttpResponse;

// Drives the sign-in callback listener over real sockets. started() awaits start() and turns any
// failure into port 0, which every slot rejects. The raw client sends a request as one or more
// chunks and reports the status line, headers, body, and whether the server closed the connection.
// The slots check that a GET of /callback is answered with 200 and a page, and that wrong paths,
// broken heads and oversized request lines get an empty 404. The parsed query must reach
// waitForCallback whether the wait begins before or after the request. cancel, stop, the idle
// timeout, the loopback-only bind and the listener's own thread are also covered.
RawResponse request(quint16 port, const QList<QByteArray> &chunks, int pauseMs = 0)
{
    // pauseMs is a gap between chunks, so the server can receive them in separate reads.
    return test::rawHttpRequest(port, chunks, pauseMs);
}

RawResponse get(quint16 port, const QByteArray &target) { return test::rawHttpGet(port, target); }

quint16 started(LoopbackServer &server)
{
    auto port = await(server.start());
    // The outer value must exist, the inner result must be a success and the port non-zero; 0
    // stands for any of these failures.
    if (!port || !*port)
        return 0;
    return **port;
}

} // namespace

class TestLoopbackServer : public QObject {
    Q_OBJECT
private slots:
    void answersTheCallbackAndHandsOverItsQuery()
    {
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        // The opposite order, a callback that comes before any wait, is covered by
        // callbackBeforeTheWaitIsKept.
        auto waiting = server.waitForCallback(); // parked before the browser arrives

        const RawResponse response = get(port, "/callback?state=abc&code=xyz");
        QCOMPARE(response.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(response.headers.value("content-type"), QByteArray("text/html; charset=utf-8"));
        QCOMPARE(response.headers.value("connection"), QByteArray("close"));
        QCOMPARE(response.headers.value("cache-control"), QByteArray("no-store"));
        // Content-Length must equal the bytes actually received, so the page is neither cut short
        // nor padded.
        QCOMPARE(response.headers.value("content-length").toLongLong(), response.body.size());
        QCOMPARE(response.body, LoopbackServer::page(true).toUtf8());
        QVERIFY(response.body.contains("<h1>You're connected</h1>"));
        QVERIFY(response.body.contains("<svg"));
        QVERIFY(response.closedByServer);

        auto query = await(std::move(waiting));
        QVERIFY(query && *query);
        // The query arrives as name and value pairs with the escapes already decoded.
        QCOMPARE(**query, (CallbackQuery{{"state", "abc"}, {"code", "xyz"}}));
    }

    void pageWording()
    {
        const QString connected = LoopbackServer::page(true);
        const QString cancelled = LoopbackServer::page(false);
        QVERIFY(connected.startsWith(QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>You're connected</title>\n<style>")));
        QVERIFY(connected.contains(QStringLiteral("<p>Kestrelview is now syncing with your account. You can close this tab.</p>")));
        QVERIFY(cancelled.contains(QStringLiteral("<title>Sign-in cancelled</title>")));
        QVERIFY(cancelled.contains(QStringLiteral("<h1>Sign-in cancelled</h1><p>Nothing was connected. You can close this tab.</p>")));
        QVERIFY(cancelled.endsWith(QStringLiteral("</p></main></body></html>")));
    }

    void requestLineSplitAcrossReads()
    {
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        // The breaks fall inside the path, inside a query name and before the blank line, so the
        // server must gather bytes until the head is complete before it matches anything.
        const RawResponse response =
            request(port, {"GET /call", "back?state=s1&co", "de=c1 HTTP/1.1\r\nHost: 127.0.0.1\r\n", "\r\n"}, 60);
        QCOMPARE(response.statusLine, QByteArray("HTTP/1.1 200 OK"));
        auto query = await(server.waitForCallback());
        QVERIFY(query && *query);
        QCOMPARE(**query, (CallbackQuery{{"state", "s1"}, {"code", "c1"}}));
    }

    void longHeadAfterTheRequestLine()
    {
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        // Cookies of other local servers can make a head larger than the limit.
        const RawResponse response = request(
            port, {"GET /callback?state=s&code=c HTTP/1.1\r\nCookie: " + QByteArray(40000, 'x') + "\r\n\r\n"});
        QCOMPARE(response.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(response.body, LoopbackServer::page(true).toUtf8());
        auto query = await(server.waitForCallback());
        QVERIFY(query && *query);
        QCOMPARE((*query)->value("code"), QStringLiteral("c"));
    }

    void otherRequestsGet404_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // Path matching is exact and case-sensitive: /Callback and /callback/ do not count.
        QTest::newRow("letter case") << QByteArray("GET /Callback?state=s&code=c HTTP/1.1\r\n\r\n");
        QTest::newRow("trailing slash") << QByteArray("GET /callback/?state=s&code=c HTTP/1.1\r\n\r\n");
        QTest::newRow("site icon") << QByteArray("GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTest::newRow("root") << QByteArray("GET / HTTP/1.1\r\n\r\n");
        QTest::newRow("no target") << QByteArray("GET\r\n\r\n");
        QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n");
        // The bytes 0xff and 0xfe are not valid UTF-8, so the query cannot be decoded into text.
        QTest::newRow("not UTF-8") << QByteArray("GET /callback?code=\xff\xfe HTTP/1.1\r\n\r\n");
        QTest::newRow("bad escape") << QByteArray("GET /callback?code=%zz HTTP/1.1\r\n\r\n");
        // Lines ending in a bare line feed are not taken as a valid head.
        QTest::newRow("bare line feeds") << QByteArray("GET /callback?state=s&code=c HTTP/1.1\nHost: 127.0.0.1\n\n");
        // 17000 characters in the target alone put the request line past 16 KiB (16384 bytes).
        QTest::newRow("request line over 16 KiB")
            << QByteArray("GET /callback?code=" + QByteArray(17000, 'a') + " HTTP/1.1\r\n\r\n");
    }

    void otherRequestsGet404()
    {
        QFETCH(QByteArray, raw);
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        auto waiting = server.waitForCallback();

        const RawResponse response = request(port, {raw});
        QCOMPARE(response.statusLine, QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(response.headers.value("content-length"), QByteArray("0"));
        QVERIFY(response.body.isEmpty());
        QVERIFY(response.closedByServer);

        // The waiter is not disturbed: the real callback still reaches it.
        QCOMPARE(get(port, "/callback?state=s&code=c").statusLine, QByteArray("HTTP/1.1 200 OK"));
        auto query = await(std::move(waiting));
        QVERIFY(query && *query);
        QCOMPARE((*query)->value("code"), QStringLiteral("c"));
    }

    void queryItems_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<CallbackQuery>("expected");
        QTest::addColumn<bool>("connected");
        // The rows show that the connected page is served when a code item is present, even an
        // empty one, and the cancelled page otherwise.
        QTest::newRow("no query") << QByteArray("/callback") << CallbackQuery{} << false;
        QTest::newRow("empty query") << QByteArray("/callback?") << CallbackQuery{} << false;
        QTest::newRow("declined") << QByteArray("/callback?state=s&error=access_denied")
                                  << CallbackQuery{{"state", "s"}, {"error", "access_denied"}} << false;
        QTest::newRow("repeated name keeps the last") << QByteArray("/callback?code=1&code=2")
                                                      << CallbackQuery{{"code", "2"}} << true;
        QTest::newRow("name without value") << QByteArray("/callback?code&state=")
                                            << CallbackQuery{{"code", ""}, {"state", ""}} << true;
        // %2F and %20 are decoded but the literal '+' stays a plus, so the decoding is plain
        // percent decoding, not form decoding.
        QTest::newRow("escapes decoded, plus kept") << QByteArray("/callback?code=a%2Fb%20c+d%C3%A9")
                                                    << CallbackQuery{{"code", QStringLiteral("a/b c+dé")}} << true;
    }

    void queryItems()
    {
        QFETCH(QByteArray, target);
        QFETCH(CallbackQuery, expected);
        QFETCH(bool, connected);
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        const RawResponse response = get(port, target);
        QCOMPARE(response.statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(response.body, LoopbackServer::page(connected).toUtf8());
        auto query = await(server.waitForCallback());
        QVERIFY(query && *query);
        QCOMPARE(**query, expected);
    }

    void callbackBeforeTheWaitIsKept()
    {
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        // Two callbacks arrive before any wait; only the later one is kept, so the wait gets
        // second.
        QCOMPARE(get(port, "/callback?code=first").statusLine, QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(get(port, "/callback?code=second").statusLine, QByteArray("HTTP/1.1 200 OK"));
        auto query = await(server.waitForCallback());
        QVERIFY(query && *query);
        QCOMPARE((*query)->value("code"), QStringLiteral("second"));
    }

    void cancelEndsTheWaitSilently()
    {
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        server.cancel(); // nobody waits yet: no effect

        auto waiting = server.waitForCallback();
        // With a waiter present, cancel ends it with an error whose isCancelled is true rather
        // than with a query.
        server.cancel();
        auto cancelled = await(std::move(waiting));
        QVERIFY(cancelled);
        QVERIFY(!*cancelled);
        QVERIFY(cancelled->error().isCancelled());

        // A later callback is kept for the next wait.
        QCOMPARE(get(port, "/callback?code=late").statusLine, QByteArray("HTTP/1.1 200 OK"));
        auto query = await(server.waitForCallback());
        QVERIFY(query && *query);
        QCOMPARE((*query)->value("code"), QStringLiteral("late"));
    }

    void listensOnTheLoopbackAddressOnly()
    {
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        // 127.0.0.2 is this machine too, but not the address the listener is bound to.
        QTcpSocket other;
        other.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), port);
        QVERIFY(!other.waitForConnected(10000));
        // The attempt is refused outright rather than timing out.
        QCOMPARE(other.error(), QAbstractSocket::ConnectionRefusedError);
        QCOMPARE(get(port, "/favicon.ico").statusLine, QByteArray("HTTP/1.1 404 Not Found"));
    }

    void runsOnItsOwnThread()
    {
        LoopbackServer server;
        QVERIFY(started(server) != 0);
        // The thread is found by its name, so renaming it breaks this check.
        QVERIFY(kv::test::threadNamed("Kestrelview.Loopback"));
    }

    // A head that never ends gets its 404 once the connection has been idle,
    // and then the connection is closed; the waiter is not disturbed.
    void unfinishedHeadsGet404()
    {
        LoopbackServer server;
        // A short idle limit keeps this slot fast; it is raised again before the real callback so
        // that request cannot be cut off.
        server.setIdleTimeout(300);
        const quint16 port = started(server);
        QVERIFY(port != 0);
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(idle.waitForConnected(10000));
        idle.write("GET /callback?code=c HTTP/1.1\r\nHost: 127.0.0.1\r\n"); // the head never ends
        // The server closes first, so the 404 is already in the socket's buffer when readAll runs.
        QVERIFY(idle.waitForDisconnected(10000));
        QVERIFY(idle.readAll().startsWith("HTTP/1.1 404 Not Found\r\n"));
        server.setIdleTimeout(10000);
        auto waiting = server.waitForCallback();
        QCOMPARE(get(port, "/callback?state=s&code=c").statusLine, QByteArray("HTTP/1.1 200 OK"));
        auto query = await(std::move(waiting));
        QVERIFY(query && *query);
        QCOMPARE((*query)->value("code"), QStringLiteral("c"));
    }

    void stopClosesTheListenerAndWaitingConnections()
    {
        LoopbackServer server;
        const quint16 port = started(server);
        QVERIFY(port != 0);
        QTcpSocket waiting;
        waiting.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(waiting.waitForConnected(10000));
        // A partial request line keeps the connection open but unfinished when stop runs.
        waiting.write("GET /call");
        QVERIFY(waiting.waitForBytesWritten(10000));

        // Taken in or still queued at the listener, the connection is closed.
        server.stop();
        QVERIFY(waiting.waitForDisconnected(10000));
        QTcpSocket late;
        late.connectToHost(QHostAddress::LocalHost, port);
        // After stop nothing listens on the port, so the new connection is refused.
        QVERIFY(!late.waitForConnected(10000));
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    }
};

QTEST_GUILESS_MAIN(TestLoopbackServer)
#include "tst_loopbackserver.moc"
