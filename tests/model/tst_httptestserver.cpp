// The test server itself: keep-alive, routes, overrides and stalls, through QNetworkAccessManager.
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace kv::test;

class TestHttpTestServer : public QObject {
    Q_OBJECT
private slots:
    void routesAndRecords()
    {
        HttpTestServer server;
        QVERIFY(server.listen());
        // The handler echoes the decoded query value, so x=1%2C2 comes back as "1,2" in the body.
        server.route("GET", "/a/b", [](const HttpRequest &r) {
            return HttpResponse::json("{\"q\":\"" + r.queryValue("x").toUtf8() + "\"}");
        });
        QNetworkAccessManager nam;
        for (int i = 0; i < 2; ++i) { // the second request reuses the connection
            QNetworkRequest req(server.url("/a/b?x=1%2C2"));
            req.setRawHeader("User-Agent", "ua");
            QNetworkReply *reply = nam.get(req);
            // The spy is attached right after get(), before the event loop runs, so the finished
            // signal is not missed.
            QSignalSpy done(reply, &QNetworkReply::finished);
            QVERIFY(done.wait(backgroundLimitMs));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(reply->readAll(), QByteArray("{\"q\":\"1,2\"}"));
            // The caller owns each reply, so it is released once the loop runs again.
            reply->deleteLater();
        }
        // The server records every request, and the target is stored undecoded.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(0).target, QByteArray("/a/b?x=1%2C2"));
        // The header is found by its lowercase name even though it was sent as "User-Agent".
        QCOMPARE(server.requests().at(0).header("user-agent"), QByteArray("ua"));

        // An unrouted path gets a 404.
        QNetworkReply *missing = nam.get(QNetworkRequest(server.url("/nope")));
        QSignalSpy done(missing, &QNetworkReply::finished);
        QVERIFY(done.wait(backgroundLimitMs));
        QCOMPARE(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    }

    void overrideStalls()
    {
        HttpTestServer server;
        QVERIFY(server.listen());
        // The override answers every request, whatever the routes, with a response that never
        // arrives.
        server.setOverride([](const HttpRequest &) { return HttpResponse::stalled(); });
        QNetworkAccessManager nam;
        QNetworkRequest req(server.url("/x"));
        // After 300 ms with no data, the network stack aborts the reply, which surfaces as
        // OperationCanceledError.
        req.setTransferTimeout(300);
        QNetworkReply *reply = nam.get(req);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(backgroundLimitMs));
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    }
};

QTEST_GUILESS_MAIN(TestHttpTestServer)
#include "tst_httptestserver.moc"
