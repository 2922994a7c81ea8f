#pragma once

#include "HttpTestServer.h"
#include "SampleMarket.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <optional>

namespace kv::test {

// The market-data service ("tickers", "prices", "tickergraph/related") and the
// web origin's catalogue ("data/collections.json") on 127.0.0.1, answering
// with generated sample data over real HTTP, plus controls for tests: errors,
// unreadable bodies, stalls and delays, and a record of every request.
//
//     FakeMarket market({.now = QDateTime(QDate(2025, 6, 18), QTime(20, 0), QTimeZone::utc())});
//     QVERIFY(market.listen());
//     ScopedEnv api("KESTRELVIEW_API", market.origin().toString().toUtf8());
//     market.failNext(FakeMarket::Fault::error(503, "Maintenance"), "/prices");
//     ... market.requests("/prices").last().queryValue("preset") ...
class FakeMarket : public QObject {
    Q_OBJECT
public:
    static inline const QString tickersPath = QStringLiteral("/tickers");
    static inline const QString pricesPath = QStringLiteral("/prices");
    static inline const QString relatedPath = QStringLiteral("/tickergraph/related");
    static inline const QString catalogPath = QStringLiteral("/data/collections.json");

    struct Options {
        int universeSize = 0;          // 0: the curated few hundred listings; 15000 for benchmarks
        std::optional<QDateTime> now;  // a fixed clock; absent: the real time of each request
        quint64 seed = SampleMarket::Options{}.seed;
    };

    // What a request gets instead of its normal answer.
    struct Fault {
        // `status` with the JSON body {"error": message}.
        static Fault error(int status, const QString &message);
        // `status` with an HTML page, no JSON.
        static Fault errorPage(int status);
        // 200 with a body that is not JSON at all.
        static Fault malformed();
        // No answer ever; the connection stays open.
        static Fault stall();
        // The normal answer, `ms` milliseconds late.
        static Fault delay(int ms);
        // The normal answer, held until releaseHeld().
        static Fault hold();
        // Any answer.
        static Fault reply(const HttpResponse &response);

        std::optional<HttpResponse> response; // absent: the normal answer
        int delayMs = 0;
        bool held = false;
    };

    explicit FakeMarket(QObject *parent = nullptr);
    explicit FakeMarket(Options options, QObject *parent = nullptr);
    ~FakeMarket() override;

    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.port(); }
    // "http://127.0.0.1:<port>/": the value for KESTRELVIEW_API and KESTRELVIEW_WEB.
    QUrl origin() const { return m_server.url(QStringLiteral("/")); }
    QUrl url(const QString &path) const { return m_server.url(path); }

    // The next request to `path` (any path when empty) gets `fault`; queued
    // faults are used one per request, in order.
    void failNext(const Fault &fault, const QString &path = {});
    // Every request to `path` (any path when empty) gets `fault` until cleared.
    void failEvery(const Fault &fault, const QString &path = {});
    void clearFaults();
    // Sends the answers held by Fault::hold().
    void releaseHeld() { m_server.releaseHeld(); }
    qsizetype heldCount() const { return m_server.heldCount(); }

    QList<HttpRequest> requests() const { return m_server.requests(); }
    QList<HttpRequest> requests(const QString &path) const;
    int requestCount(const QString &path) const { return int(requests(path).size()); }
    void clearRequests() { m_server.clearRequests(); }

    // The clock of the prices replies.
    QDateTime now() const;
    void setNow(std::optional<QDateTime> now) { m_now = std::move(now); }

    // The normal answer to a request, without faults (the benchmarks call it directly).
    HttpResponse respond(const HttpRequest &request);

    SampleMarket &data() { return m_data; }
    HttpTestServer &server() { return m_server; }

private:
    struct PathFault {
        Fault fault;
        QString path;
    };
    HttpResponse handle(const HttpRequest &request);

    SampleMarket m_data;
    HttpTestServer m_server;
    std::optional<QDateTime> m_now;
    QList<PathFault> m_next;
    QList<PathFault> m_every;
};

} // namespace kv::test
