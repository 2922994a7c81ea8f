// The market-data client against a real HTTP server on 127.0.0.1.
#include "service/APIClient.h"

#include "account/AccountService.h"
#include "account/AccountSync.h"
#include "platform/Memory.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "store/Tips.h"
#include "support/HttpTestServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kv::test::HttpResponse)

namespace {

const QByteArray pricesReply =
    R"({"range":{"actual_start":"2024-01-02","actual_end":"2024-12-31","interval":"1D"},
        "series":[{"ticker":"A","dates":[1704153600000],"performance":[0]}],"rankings":[{"ticker":"A"}]})"_ba;

QList<QPair<QString, QString>> items(const HttpRequest &r) { return r.query.queryItems(QUrl::FullyDecoded); }

QStringList names(const HttpRequest &r)
{
    QStringList out;
    for (const auto &[name, value] : items(r))
        out.append(name);
    return out;
}

} // namespace

class TestAPIClient : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpTestServer> server;

    // The worst documents take seconds to decode, and minutes under the
    // sanitizers or sixteen at a time beside a build (past five minutes
    // there); the limit only catches a hang, inside the test program's own.
    static constexpr std::chrono::milliseconds hostileLimit = std::chrono::minutes(12);

    // The most the process may hold against any server.
    static constexpr qint64 applicationBound = qint64(400) << 20;
    // What a request holds besides its body and records: Qt's and the test
    // server's buffers, which fill further on a busy machine (up to 25 MB
    // seen beside a build), and the allocator's rounding.
    static constexpr qint64 besideTheReply = qint64(32) << 20;

    // One request of `kind` to the test server: nothing when it did not end,
    // "" when it succeeded, else its failure's text.
    std::optional<QString> hostileOutcome(const QString &kind)
    {
        const auto outcome = [](const auto &r) -> std::optional<QString> {
            if (!r)
                return std::nullopt;
            return *r ? QString() : r->error().text;
        };
        const APIClient api = client(hostileLimit);
        if (kind == u"tickers"_s)
            return outcome(await(api.tickers(), hostileLimit.count()));
        if (kind == u"prices"_s)
            return outcome(await(api.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false), hostileLimit.count()));
        if (kind == u"related"_s)
            return outcome(await(api.related({u"A"_s}, 15), hostileLimit.count()));
        TempDataDir data;
        if (kind == u"catalogue"_s) {
            Defaults defaults(data.file(u"defaults.ini"_s));
            Tips tips(defaults);
            Store store({.api = api,
                         .endpoints = {.sessionAPI = server->url(QString()), .web = server->url(QString())},
                         .credentials = CredentialStore(),
                         .defaults = &defaults,
                         .tips = &tips});
            if (!await(store.reloadCatalog(), hostileLimit.count()))
                return std::nullopt;
            return store.catalogError().value_or(QString());
        }
        // The session API: the account's settings document, read by the
        // sync. An account file of an older version signs in for this run
        // without a keyring.
        QFile account(data.file(u"account.json"_s));
        if (!account.open(QIODevice::WriteOnly) || account.write(R"({"token":"tok-hostile"})") < 0)
            return std::nullopt;
        account.close();
        AccountService service(Endpoints{server->url(QString()), server->url(QString())}, CredentialStore());
        await(service.restored());
        AccountSync sync(service);
        return outcome(await(sync.pull(), hostileLimit.count()));
    }

    APIClient client(std::chrono::milliseconds timeout = APIClient::defaultTimeout) const
    {
        return APIClient(server->url(QString()).toString(), timeout);
    }

    HttpRequest lastRequest() const { return server->requests().value(server->requests().size() - 1); }

    // What a case measured, in the test's output, to compare runs.
    static void tellMemory(qint64 start)
    {
        qInfo("resident at start %.1f MB, peak %.1f MB", double(start) / (1 << 20),
              double(peakResidentBytes()) / (1 << 20));
    }

public:
    // Run by QTEST_GUILESS_MAIN before the application and Qt Test's
    // watchdog thread exist: as the application does first thing in main(),
    // every thread of the process then allocates from the one heap, so that
    // memory freed by one case is not kept, by whichever thread freed it,
    // into the next.
    static void initMain() { shareOneHeap(); }

private slots:

    // Qt's network thread says it has ended before the system thread has run
    // its thread-local clean-up (the TLS library's among them); the process's
    // own exit clean-up must not free what that still uses.
    void cleanupTestCase()
    {
        delete networkAccessManager();
        QTRY_VERIFY_WITH_TIMEOUT(!threadNamed("QNetworkAccessManager thread"), backgroundLimitMs);
    }

    void init()
    {
        server = std::make_unique<HttpTestServer>();
        QVERIFY(server->listen());
        server->route("GET", u"/prices"_s, [](const HttpRequest &) { return HttpResponse::json(pricesReply); });
    }

    void pricesQuery()
    {
        const auto r = await(client().prices({u"AAPL"_s, u"MSFT"_s, u"SPY"_s}, Timeframe::oneYear, std::nullopt, false));
        QVERIFY(r && *r);
        QCOMPARE((*r)->series.at(0).ticker, u"A"_s);
        const HttpRequest req = lastRequest();
        QCOMPARE(req.path, u"/prices"_s);
        QCOMPARE(items(req), (QList<QPair<QString, QString>>{{u"tickers"_s, u"AAPL,MSFT,SPY"_s},
                                                             {u"skip_unknown"_s, u"true"_s},
                                                             {u"metrics"_s, u"volatility,sharpe,period_max_drawdown"_s},
                                                             {u"preset"_s, u"1Y"_s},
                                                             {u"intraday"_s, u"false"_s}}));
        QCOMPARE(req.header("user-agent"), QByteArray("Kestrelview-Mac/0.2"));
        QVERIFY(req.header("authorization").isEmpty());

        QVERIFY(await(client().prices({u"A"_s}, Timeframe::oneDay, std::nullopt, true)));
        QCOMPARE(lastRequest().queryValue(u"preset"_s), u"1D"_s);
        QCOMPARE(lastRequest().queryValue(u"intraday"_s), u"true"_s);
    }

    void rangeSendsOnlyItsDays()
    {
        const APIClient::Range range{u"2020-02-19"_s, u"2020-03-23"_s};
        QVERIFY(await(client().prices({u"A"_s}, Timeframe::oneDay, range, true)));
        QCOMPARE(names(lastRequest()), (QStringList{u"tickers"_s, u"skip_unknown"_s, u"metrics"_s, u"start"_s, u"end"_s}));
        QCOMPARE(lastRequest().queryValue(u"start"_s), u"2020-02-19"_s);
        QCOMPARE(lastRequest().queryValue(u"end"_s), u"2020-03-23"_s);
    }

    // A reply of megabytes arrives in many pieces; joined, they
    // decode to what the whole body reads as.
    void largeReplyDecodesWhole()
    {
        QByteArray body = R"({"range":{"actual_start":"1985-01-02","actual_end":"2025-01-02","interval":"1D"},"series":[)"_ba;
        for (int s = 0; s < 20; ++s) {
            QByteArray dates, values;
            for (int i = 0; i < 10000; ++i) {
                dates += (i ? "," : "") + QByteArray::number(473472000000LL + qint64(i) * 86400000LL);
                values += (i ? "," : "") + QByteArray::number(0.0001 * ((i * 7919 + s * 104729) % 20011) - 1, 'g', 12);
            }
            body += (s ? "," : "") + "{\"ticker\":\"T"_ba + QByteArray::number(s) + "\",\"dates\":[" + dates
                + "],\"performance\":[" + values + "]}";
        }
        body += R"(],"rankings":[{"ticker":"T0"}]})"_ba;
        QVERIFY(body.size() > 3 * 1024 * 1024);
        server->route("GET", u"/prices"_s, [body](const HttpRequest &) { return HttpResponse::json(body); });
        const auto r = await(client().prices({u"T0"_s}, Timeframe::fortyYear, std::nullopt, false));
        QVERIFY(r && *r);
        const Result<PricesResponse> whole = PricesResponse::fromJson(body);
        QVERIFY(whole);
        QCOMPARE((*r)->series.size(), size_t(20));
        QVERIFY(**r == *whole);
    }

    void pricesCapsTickersAt201()
    {
        QStringList tickers;
        for (int i = 0; i < 250; ++i)
            tickers.append(u"T%1"_s.arg(i));
        QVERIFY(await(client().prices(tickers, Timeframe::oneYear, std::nullopt, false)));
        const QStringList sent = lastRequest().queryValue(u"tickers"_s).split(u',');
        QCOMPARE(sent.size(), 201);
        QCOMPARE(sent, tickers.mid(0, 201));
    }

    // Whatever a ticker holds, the service sees it unchanged inside the one
    // "tickers" value, and the commas that join tickers stay literal.
    void tickersArriveIntact()
    {
        const QStringList tickers{u"A&B=1"_s, u"C+D"_s, u"E#F"_s, u"G H"_s, u"I%20J"_s, u"K;L?"_s, u"Ä/Ö"_s};
        QVERIFY(await(client().prices(tickers, Timeframe::oneYear, std::nullopt, false)));
        const HttpRequest req = lastRequest();
        QVERIFY2(req.target.startsWith("/prices?tickers=A%26B%3D1,C%2BD,E%23F,G%20H,I%2520J,K%3BL%3F,%C3%84%2F%C3%96&skip_unknown="),
                 req.target.constData());
        QCOMPARE(req.queryValue(u"tickers"_s), tickers.join(u','));
        QCOMPARE(names(req).size(), 5);

        QVERIFY(await(client().related({u"X+Y"_s, u"Z&W"_s}, 15)));
        QCOMPARE(lastRequest().target, QByteArray("/tickergraph/related?limit=15&tickers=X%2BY,Z%26W"));
    }

    void tickersRequest()
    {
        server->route("GET", u"/tickers"_s, [](const HttpRequest &) {
            return HttpResponse::json(R"({"tickers":{"tickers":["A","B","C"],"companyNames":["Alpha",null],"isEtf":[true]}})"_ba);
        });
        const auto r = await(client().tickers());
        QVERIFY(r && *r);
        QCOMPARE(lastRequest().target, QByteArray("/tickers"));
        QCOMPARE((*r)->size(), 3);
        QCOMPARE((*r)->at(0), (TickerInfo{u"A"_s, u"Alpha"_s, true, false, {}, {}, {}, {}}));
        QCOMPARE((*r)->at(2).name, u"C"_s);
    }

    void relatedQuery_data()
    {
        QTest::addColumn<QStringList>("tickers");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("no tickers") << QStringList() << QByteArray("/tickergraph/related?limit=15");
        QTest::newRow("tickers after the limit") << QStringList{u"SPY"_s, u"QQQ"_s}
                                                 << QByteArray("/tickergraph/related?limit=15&tickers=SPY,QQQ");
    }

    void relatedQuery()
    {
        QFETCH(QStringList, tickers);
        QFETCH(QByteArray, target);
        server->route("GET", u"/tickergraph/related"_s, [](const HttpRequest &) {
            return HttpResponse::json(R"({"label":"Similar","related":[{"ticker":"VOO","kind":"peer","reason":"r"}]})"_ba);
        });
        const auto r = await(client().related(tickers, 15));
        QVERIFY(r && *r);
        QCOMPARE(lastRequest().target, target);
        QCOMPARE((*r)->label, std::optional(u"Similar"_s));
        QCOMPARE((*r)->related.at(0).ticker, u"VOO"_s);
    }

    void originFromEnvironment()
    {
        {
            ScopedEnv env("KESTRELVIEW_API", server->url(u"/api/"_s).toString().toUtf8());
            const APIClient fromEnv;
            QVERIFY(!fromEnv.configurationError());
            server->route("GET", u"/api/prices"_s, [](const HttpRequest &) { return HttpResponse::json(pricesReply); });
            const auto r = await(fromEnv.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false));
            QVERIFY(r && *r);
            QCOMPARE(lastRequest().path, u"/api/prices"_s);
        }
        {
            ScopedEnv env("KESTRELVIEW_API", "x");
            qunsetenv("KESTRELVIEW_API");
            QCOMPARE(APIClient().baseURL(), QUrl(QString::fromLatin1(APIClient::builtInOrigin)));
            QVERIFY(!APIClient().configurationError());
        }
    }

    void invalidOriginIsAConfigurationError_data()
    {
        QTest::addColumn<QByteArray>("origin");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not a URL") << QByteArray("http://exa mple.com");
        QTest::newRow("no scheme") << QByteArray("localhost:8080");
        QTest::newRow("another scheme") << QByteArray("file:///etc");
    }

    void invalidOriginIsAConfigurationError()
    {
        QFETCH(QByteArray, origin);
        ScopedEnv env("KESTRELVIEW_API", origin);
        const APIClient broken;
        QVERIFY(broken.configurationError());
        const auto r = await(broken.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false));
        QVERIFY(r && !*r);
        QCOMPARE(r->error().kind, Failure::Kind::Transport);
        QCOMPARE(r->error().text, *broken.configurationError());
        QVERIFY(r->error().text.contains(QString::fromUtf8(origin)));
        QVERIFY(server->requests().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Failure>("expected");

        const auto unreadable = [](const QByteArray &body) { return PricesResponse::fromJsonDocument(body).error(); };
        QTest::newRow("404 with a message") << 404 << "application/json"_ba << R"({"error":"x"})"_ba << Failure::http(404, u"x"_s);
        QTest::newRow("404 with an empty message") << 404 << "application/json"_ba << R"({"error":""})"_ba << Failure::http(404, QString());
        const auto sentence = [](int status, const QString &code, const QString &text) {
            Failure f = Failure::http(status, code);
            f.text = text;
            return f;
        };
        QTest::newRow("503 with a code word")
            << 503 << "application/json"_ba << R"({"error":"unavailable"})"_ba
            << sentence(503, u"unavailable"_s, u"The market-data service is unavailable (503). Try again later."_s);
        QTest::newRow("429 with a code word")
            << 429 << "application/json"_ba << R"({"error":"rate_limited"})"_ba
            << sentence(429, u"rate_limited"_s, u"The market-data service is busy (429). Try again later."_s);
        QTest::newRow("503 with a sentence") << 503 << "application/json"_ba << R"({"error":"Down for maintenance until 6."})"_ba
                                             << Failure::http(503, u"Down for maintenance until 6."_s);
        QTest::newRow("500 with HTML") << 500 << "text/html"_ba << "<html><body>oops</body></html>"_ba << Failure::http(500, std::nullopt);
        QTest::newRow("500 with a number beside the message")
            << 500 << "application/json"_ba << R"({"error":"x","code":5})"_ba << Failure::http(500, std::nullopt);
        QTest::newRow("503 without an error key") << 503 << "application/json"_ba << R"({"detail":"busy"})"_ba << Failure::http(503, std::nullopt);
        QTest::newRow("302 that reaches the client") << 302 << "text/html"_ba << QByteArray() << Failure::http(302, std::nullopt);
        QTest::newRow("304") << 304 << QByteArray() << QByteArray() << Failure::http(304, std::nullopt);
        QTest::newRow("200 that is not JSON") << 200 << "text/html"_ba << "<html></html>"_ba << unreadable("<html></html>");
        QTest::newRow("200 without rankings")
            << 200 << "application/json"_ba << R"({"range":{"actual_start":"a","actual_end":"b","interval":"1D"},"series":[]})"_ba
            << unreadable(R"({"range":{"actual_start":"a","actual_end":"b","interval":"1D"},"series":[]})");
        QTest::newRow("200 error object") << 200 << "application/json"_ba << R"({"error":"x"})"_ba << unreadable(R"({"error":"x"})");
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(Failure, expected);
        server->setOverride([&](const HttpRequest &) { return HttpResponse::text(body, status, contentType); });
        const auto r = await(client().prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false));
        QVERIFY(r && !*r);
        QCOMPARE(r->error().kind, expected.kind);
        QCOMPARE(r->error().text, expected.text);
        QCOMPARE(r->error().status, expected.status);
        QCOMPARE(r->error().message, expected.message);
        if (status == 500 && contentType == "text/html")
            QCOMPARE(r->error().text, u"Server returned 500"_s);
    }

    // A request that reaches no server reads as a plain sentence naming the
    // service and its address; Qt's own text is kept as the detail.
    void unreachableServiceInPlainWords_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text"); // %1: host and port
        QTest::addColumn<qint64>("transferMs");
        // Only the stalled server is ended by the transfer time-out: every
        // other case has a limit far beyond what a loaded machine needs, so
        // that it ends by its own fault alone.
        const qint64 never = std::chrono::milliseconds(std::chrono::minutes(5)).count();
        QTest::newRow("refused") << u"refused"_s << u"Couldn't reach the market-data service at %1."_s << never;
        QTest::newRow("timed out") << u"stalled"_s << u"The market-data service at %1 took too long to answer."_s
                                   << qint64(300);
        QTest::newRow("dropped") << u"dropped"_s << u"The connection to the market-data service at %1 broke off."_s
                                 << never;
        QTest::newRow("not TLS") << u"tls"_s << u"Couldn't make a secure connection to the market-data service at %1."_s
                                 << never;
        QTest::newRow("host not found") << u"unknown host"_s
                                        << u"Couldn't find the market-data service at %1. Check your internet connection."_s
                                        << never;
    }

    void unreachableServiceInPlainWords()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(qint64, transferMs);
        QUrl origin = server->url(QString());
        // A server that answers a secure hello in plain text and hangs up.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
            while (QTcpSocket *socket = plain.nextPendingConnection()) {
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
        if (how == u"refused") {
            QTcpServer closed; // a port that was free a moment ago
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            origin.setPort(closed.serverPort());
        } else if (how == u"stalled") {
            server->setOverride([](const HttpRequest &) { return HttpResponse::stalled(); });
        } else if (how == u"dropped") {
            server->setOverride([](const HttpRequest &) { return HttpResponse::dropped(); });
        } else if (how == u"tls") {
            origin.setScheme(u"https"_s);
            origin.setPort(plain.serverPort());
        } else {
            origin = QUrl(u"http://kestrelview-test.invalid:8080/"_s);
        }
        const APIClient client(origin.toString(), std::chrono::milliseconds(transferMs));
        const auto r = await(client.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false), 120000);
        QVERIFY(r && !*r);
        QCOMPARE(r->error().kind, Failure::Kind::Transport);
        QCOMPARE(r->error().text, text.arg(origin.host() + u':' + QString::number(origin.port())));
        QVERIFY(r->error().detail && !r->error().detail->isEmpty());
        QVERIFY(*r->error().detail != r->error().text);
    }

    // A body that never ends is refused once it passes the size limit, and
    // one that trickles in without ever idling once it passes the total time.
    // Each case leaves only its own limit to end the request: the other two
    // (the idle time-out among them) lie far beyond what it can take.
    void endlessBodiesAreCutOff_data()
    {
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<qint64>("totalMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("too large") << (64 << 10) << 0 << qint64(std::chrono::milliseconds(ReplyLimits::defaultTotalTime).count())
                                   << u"The server's reply was larger than 4 MB; it was refused."_s;
        QTest::newRow("too slow") << 1 << 50 << qint64(1000) << u"The request took longer than 1 seconds and was stopped."_s;
    }

    void endlessBodiesAreCutOff()
    {
        QFETCH(int, chunkBytes);
        QFETCH(int, everyMs);
        QFETCH(qint64, totalMs);
        QFETCH(QString, text);
        server->setOverride([=](const HttpRequest &) { return HttpResponse::endless(QByteArray(chunkBytes, 'x'), everyMs); });
        const APIClient limited(server->url(QString()).toString(), std::chrono::minutes(5),
                                ReplyLimits{.maxBytes = 4 << 20, .totalTime = std::chrono::milliseconds(totalMs)});
        const auto r = await(limited.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false), 120000);
        QVERIFY(r && !*r);
        QCOMPARE(r->error().kind, Failure::Kind::Transport);
        QCOMPARE(r->error().text, text);
    }

    // Qt asks for compressed replies and inflates them itself: the cap holds
    // for what a body inflates to, past Qt's own inflation limit (10 MB) too,
    // and a body over it is refused at once rather than left to time out.
    void compressedRepliesAreCappedByTheirInflatedSize_data()
    {
        QTest::addColumn<qint64>("inflatedBytes");
        QTest::addColumn<QString>("text"); // "" for a reply read whole
        QTest::newRow("inflates to 12 MB") << qint64(12 << 20) << QString();
        QTest::newRow("inflates to 64 MB") << qint64(64 << 20)
                                           << u"The server's reply was larger than 16 MB; it was refused."_s;
    }

    void compressedRepliesAreCappedByTheirInflatedSize()
    {
        QFETCH(qint64, inflatedBytes);
        QFETCH(QString, text);
        // The reply with blanks after its end: a document that inflates
        // about a thousand times.
        QByteArray plain = pricesReply;
        plain.append(QByteArray(inflatedBytes - plain.size(), ' '));
        HttpResponse deflated = HttpResponse::json(qCompress(plain).mid(4)); // a zlib stream, as "deflate" is
        plain = QByteArray();
        deflated.headers.append({"Content-Encoding"_ba, "deflate"_ba});
        server->setOverride([deflated](const HttpRequest &) { return deflated; });
        const APIClient capped(server->url(QString()).toString(), APIClient::defaultTimeout,
                               ReplyLimits{.maxBytes = 16 << 20});
        const auto r = await(capped.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false), backgroundLimitMs);
        QVERIFY(r);
        if (text.isEmpty()) {
            QVERIFY2(*r, qPrintable(*r ? QString() : r->error().text));
            QCOMPARE((*r)->series.at(0).ticker, u"A"_s);
        } else {
            QVERIFY(!*r);
            QCOMPARE(r->error().text, text);
        }
        QVERIFY(lastRequest().header("Accept-Encoding").contains("deflate"));
    }

    // Replies the service marks cacheable are answered from the disk cache in
    // the user's cache folder.
    void cacheableRepliesComeFromTheDiskCache()
    {
        int served = 0;
        server->route("GET", u"/tickers"_s, [&served](const HttpRequest &) {
            ++served;
            HttpResponse r = HttpResponse::json(R"({"tickers":{"tickers":["A"],"companyNames":["Alpha"],"isEtf":[false]}})"_ba);
            r.headers.append({QByteArray("Cache-Control"), QByteArray("max-age=600")});
            return r;
        });
        for (int i = 0; i < 2; ++i) {
            const auto r = await(client().tickers());
            QVERIFY(r && *r);
            QCOMPARE((*r)->first().name, u"Alpha"_s);
        }
        QCOMPARE(served, 1);
        const QDir cache(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"http"_s));
        QVERIFY(cache.exists());
        QVERIFY(!cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // An error status after a cached success still carries the service's message.
    void errorAfterASuccessKeepsTheServiceMessage()
    {
        QVERIFY(await(client().prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false))->has_value());
        server->setOverride([](const HttpRequest &) { return HttpResponse::json(R"({"error":"Maintenance"})", 503); });
        const auto r = await(client().prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false));
        QVERIFY(r && !*r);
        QCOMPARE(r->error().text, u"Maintenance"_s);
    }

    // A hostile server, for each kind of request: a body without end, a
    // declared length over the cap (refused before any body arrives), and the
    // worst document that fits under the cap (many tiny values). Each ends
    // with the reply read or refused, and the process stays small.
    void hostileServers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<QString>("outcome"); // a failure's text, or "" for success

        const auto tooLarge = [](qint64 bytes) { return Failure::tooLarge(bytes).text; };
        const auto declared = [](qint64 length) {
            HttpResponse r = HttpResponse::generated({}, "x", 0, {});
            r.declaredLength = length;
            return r;
        };
        const QByteArray range = R"("range":{"actual_start":"2024-01-02","actual_end":"2024-12-31","interval":"1D"})"_ba;
        const QList<std::pair<QString, qint64>> kinds{{u"tickers"_s, ReplyLimits::tickers().maxBytes},
                                                      {u"prices"_s, ReplyLimits::prices().maxBytes},
                                                      {u"related"_s, ReplyLimits::related().maxBytes},
                                                      {u"catalogue"_s, ReplyLimits::catalogue().maxBytes},
                                                      {u"session"_s, ReplyLimits::session().maxBytes}};
        for (const auto &[kind, cap] : kinds) {
            QTest::addRow("%s: endless", qPrintable(kind))
                << kind << HttpResponse::generated("[", "0,", -1, {}) << tooLarge(cap);
            QTest::addRow("%s: declared too long", qPrintable(kind)) << kind << declared(cap + 1) << tooLarge(cap);
        }
        // Units of 5 bytes up to just under the cap: 800,000 tickers.
        QTest::newRow("tickers: fullest valid")
            << u"tickers"_s
            << HttpResponse::generated(R"({"tickers":{"companyNames":[],"isEtf":[],"tickers":[)", R"("AB",)",
                                       (ReplyLimits::tickers().maxBytes - 100) / 5, R"("AB"]}})")
            << QString();
        QTest::newRow("related: fullest valid")
            << u"related"_s
            << HttpResponse::generated(R"({"related":[)", R"({"ticker":"A","kind":"peer","reason":"r"},)",
                                       (ReplyLimits::related().maxBytes - 100) / 42,
                                       R"({"ticker":"A","kind":"peer","reason":"r"}]})")
            << QString();
        // Every two bytes a date of eight; every 15 a ranking of about 200.
        QTest::newRow("prices: fullest dates")
            << u"prices"_s
            << HttpResponse::generated("{" + range + R"(,"rankings":[],"series":[{"ticker":"A","performance":[],"dates":[)",
                                       "0,", (ReplyLimits::prices().maxBytes - 300) / 2, "0]}]}")
            << Failure::tooLargeOnceRead(PricesResponse::maxDecodedBytes).text;
        QTest::newRow("prices: fullest rankings")
            << u"prices"_s
            << HttpResponse::generated("{" + range + R"(,"series":[],"rankings":[)", R"({"ticker":"A"},)",
                                       (ReplyLimits::prices().maxBytes - 300) / 15, R"({"ticker":"A"}]})")
            << Failure::tooLargeOnceRead(PricesResponse::maxDecodedBytes).text;
        QTest::newRow("prices: fullest rankings with returns")
            << u"prices"_s
            << HttpResponse::generated("{" + range + R"(,"series":[],"rankings":[)", R"({"ticker":"A","preset_returns":{"1Y":0.5}},)",
                                       (ReplyLimits::prices().maxBytes - 300) / 43, R"({"ticker":"A"}]})")
            << Failure::tooLargeOnceRead(PricesResponse::maxDecodedBytes).text;
        QTest::newRow("catalogue: fullest valid")
            << u"catalogue"_s
            << HttpResponse::generated(R"({"categories":[],"collections":[)", R"({"id":"a","name":"A","tickers":["A"]},)",
                                       (ReplyLimits::catalogue().maxBytes - 100) / 39,
                                       R"({"id":"a","name":"A","tickers":["A"]}]})")
            << QString();
        // The document is kept whole, keys this version does not read too:
        // every three bytes an object.
        QTest::newRow("session: fullest valid")
            << u"session"_s
            << HttpResponse::generated(R"({"comparisonSets":{"a":{"name":"A"}},"other":[)", "{},",
                                       (ReplyLimits::session().maxBytes - 100) / 3, "{}]}")
            << QString();
    }

    void hostileServers()
    {
        QFETCH(QString, kind);
        QFETCH(HttpResponse, response);
        QFETCH(QString, outcome);
        server->setOverride([response](const HttpRequest &) { return response; });
        resetPeakResident();
        const qint64 start = residentBytes();
        QCOMPARE(hostileOutcome(kind), std::optional(outcome));
        if (!peakMemoryIsMeaningful())
            return;
        tellMemory(start);
        // A prices reply is read through a budget: the client holds at most
        // the body and the records the budget allows, whatever the timing.
        if (kind == u"prices"_s) {
            const qint64 most = start + ReplyLimits::prices().maxBytes + PricesResponse::maxDecodedBytes + besideTheReply;
            QCOMPARE_LT(most, applicationBound);
            QCOMPARE_LT(peakResidentBytes(), most);
        }
        QCOMPARE_LT(peakResidentBytes(), applicationBound);
    }

    // Three bodies without end at once are all cut off at their caps, each
    // read into one buffer that never moves.
    void threeEndlessBodiesAtOnce()
    {
        server->setOverride([](const HttpRequest &) { return HttpResponse::generated("[", "0,", -1, {}); });
        resetPeakResident();
        const qint64 start = residentBytes();
        const APIClient api = client();
        auto prices = api.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false);
        auto tickers = api.tickers();
        auto related = api.related({u"A"_s}, 15);
        const auto p = await(std::move(prices), backgroundLimitMs);
        const auto t = await(std::move(tickers), backgroundLimitMs);
        const auto r = await(std::move(related), backgroundLimitMs);
        QVERIFY(p && !*p && t && !*t && r && !*r);
        QCOMPARE(p->error().text, Failure::tooLarge(ReplyLimits::prices().maxBytes).text);
        QCOMPARE(t->error().text, Failure::tooLarge(ReplyLimits::tickers().maxBytes).text);
        QCOMPARE(r->error().text, Failure::tooLarge(ReplyLimits::related().maxBytes).text);
        if (peakMemoryIsMeaningful()) {
            tellMemory(start);
            const qint64 bodies = ReplyLimits::prices().maxBytes + ReplyLimits::tickers().maxBytes + ReplyLimits::related().maxBytes;
            QCOMPARE_LT(peakResidentBytes(), start + bodies + 3 * besideTheReply);
            QCOMPARE_LT(peakResidentBytes(), applicationBound);
        }
    }

    void cancellationIsSilent()
    {
        server->setOverride([](const HttpRequest &) { return HttpResponse::stalled(); });
        Cancellation cancel;
        connect(server.get(), &HttpTestServer::requestReceived, this, [cancel] { cancel.cancel(); });
        const auto r = await(client().prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false, cancel), backgroundLimitMs);
        QVERIFY(r && !*r);
        QVERIFY(r->error().isCancelled());
        QCOMPARE(server->requests().size(), 1);

        // A request handed a thrown switch does not go out.
        const auto again = await(client().tickers(cancel));
        QVERIFY(again && !*again && again->error().isCancelled());
        QCOMPARE(server->requests().size(), 1);
    }

    void unreachableServer()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const auto r = await(APIClient(u"http://127.0.0.1:%1"_s.arg(port)).tickers());
        QVERIFY(r && !*r);
        QCOMPARE(r->error().kind, Failure::Kind::Transport);
        QVERIFY(!r->error().text.isEmpty());
    }

    void clientMayGoAwayWhileItsRequestRuns()
    {
        server->setOverride([](const HttpRequest &) {
            HttpResponse r = HttpResponse::json(pricesReply);
            r.delayMs = 100;
            return r;
        });
        QCoro::Task<Result<PricesResponse>> task = [this] {
            const APIClient shortLived = client();
            return shortLived.prices({u"A"_s}, Timeframe::oneYear, std::nullopt, false);
        }();
        const auto r = await(std::move(task));
        QVERIFY(r && *r);
    }
};

QTEST_GUILESS_MAIN(TestAPIClient)
#include "tst_apiclient.moc"
