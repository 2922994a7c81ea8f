// The fake market-data service and catalogue origin, through real HTTP: reply
// shapes, trading calendar and bars, periods, unknown tickers, test controls,
// determinism, and the sample-market tool.
#include "support/FakeMarket.h"
#include "support/TestSupport.h"

#include "model/InternetTime.h"
#include "model/Timeframe.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

using namespace kv::test;

namespace {

// 16:00 New York on Wednesday 18 June 2025: the session has just closed.
const QDateTime closedNow(QDate(2025, 6, 18), QTime(20, 0), QTimeZone::utc());
// 11:02 New York the same day: six 15-minute bars are complete.
const QDateTime liveNow(QDate(2025, 6, 18), QTime(15, 2), QTimeZone::utc());

// The metrics query value sent by pricesUrl and digestOfReplies, so the rankings carry volatility,
// Sharpe and drawdown figures.
const QString metrics = QStringLiteral("volatility,sharpe,period_max_drawdown");

// A finished reply copied into plain values, so a test can inspect it after the QNetworkReply has
// been handed to deleteLater.
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // A body that is not JSON, or not an object, yields an empty object; lookups on it then read
    // as undefined.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Sends a GET and blocks in a signal-spy wait until the reply finishes. A reply still unfinished
// after backgroundLimitMs only produces a warning, and its fields are read as they stand. A
// positive transferTimeoutMs makes Qt abort a transfer that stays idle that long, which is how
// faultControls ends a stall.
Reply get(QNetworkAccessManager &nam, const QUrl &url, int transferTimeoutMs = 0)
{
    QNetworkRequest request(url);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    // finished may already have been emitted before the spy was attached, so isFinished is checked
    // first to avoid waiting for a signal that already went out.
    if (!reply->isFinished() && !done.wait(backgroundLimitMs))
        qWarning("no reply from %s", qPrintable(url.toString()));
    Reply out;
    // Zero when no HTTP status arrived, as for the cancelled stall.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // readAll is called only on an open device; an aborted reply may already be closed.
    if (reply->isOpen())
        out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.error = reply->error();
    // The reply is freed once control returns to an event loop, after every value has been copied
    // out.
    reply->deleteLater();
    return out;
}

QUrl pricesUrl(const FakeMarket &market, const QString &tickers, const QString &tail)
{
    // skip_unknown=true puts unknown tickers into skipped_tickers instead of failing the request.
    // `tail` carries the period, for example preset=10Y&intraday=false.
    return market.url(QStringLiteral("/prices?tickers=%1&skip_unknown=true&metrics=%2&%3").arg(tickers, metrics, tail));
}

// JSON numbers are doubles, so an integer is one whose integer reading compares equal: 86400000
// passes and 1.5 fails.
bool isInteger(const QJsonValue &v) { return v.isDouble() && double(v.toInteger()) == v.toDouble(); }
bool isStringOrNull(const QJsonValue &v) { return v.isString() || v.isNull(); }

// Shows an epoch time on the New York clock, so intraday checks can compare it with the 09:30 to
// 15:45 bar starts.
QDateTime eastern(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, TradingCalendar::eastern()); }
// Daily bars sit at midnight UTC, so the UTC date recovers the trading day.
QDate utcDay(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date(); }

// Non-string elements become empty strings.
QStringList strings(const QJsonArray &array)
{
    QStringList out;
    for (const QJsonValue &v : array)
        out.append(v.toString());
    return out;
}

// A linear search by ticker; when the ticker is absent, the empty object returned makes later
// lookups read as undefined.
QJsonObject seriesOf(const QJsonObject &reply, const QString &ticker)
{
    for (const QJsonValue &s : reply.value(QLatin1String("series")).toArray())
        if (s[QLatin1String("ticker")].toString() == ticker)
            return s.toObject();
    return {};
}

// Same lookup as seriesOf, over the rankings array.
QJsonObject rankingOf(const QJsonObject &reply, const QString &ticker)
{
    for (const QJsonValue &r : reply.value(QLatin1String("rankings")).toArray())
        if (r[QLatin1String("ticker")].toString() == ticker)
            return r.toObject();
    return {};
}

// The checks every prices reply must pass, whatever it holds.
void checkPricesShape(const QJsonObject &reply)
{
    // The range fields must exist as strings in every reply, daily or intraday, even when no
    // series comes back.
    const QJsonObject range = reply.value(QLatin1String("range")).toObject();
    for (const char *key : {"actual_start", "actual_end", "interval"})
        QVERIFY2(range.value(QLatin1String(key)).isString(), key);
    QVERIFY(reply.value(QLatin1String("series")).isArray());
    QVERIFY(reply.value(QLatin1String("rankings")).isArray());

    for (const QJsonValue &value : reply.value(QLatin1String("series")).toArray()) {
        const QJsonObject s = value.toObject();
        QVERIFY(s.value(QLatin1String("ticker")).isString());
        const QJsonArray dates = s.value(QLatin1String("dates")).toArray();
        const QJsonArray performance = s.value(QLatin1String("performance")).toArray();
        const QJsonArray prices = s.value(QLatin1String("adjClose")).toArray();
        QVERIFY(!dates.isEmpty());
        QCOMPARE(performance.size(), dates.size());
        QCOMPARE(prices.size(), dates.size());
        // The index of the first non-null price, the base against which every performance value is
        // measured; -1 until one is found.
        qsizetype base = -1;
        for (qsizetype i = 0; i < dates.size(); ++i) {
            QVERIFY(isInteger(dates[i]));
            // Timestamps strictly increase, so no bar repeats and none is out of order.
            if (i > 0)
                QVERIFY(dates[i].toInteger() > dates[i - 1].toInteger());
            // A gap nulls the price and the performance of a bar together, never just one of them.
            QCOMPARE(performance[i].isNull(), prices[i].isNull());
            if (prices[i].isNull())
                continue;
            QVERIFY(performance[i].isDouble() && prices[i].isDouble());
            QVERIFY(prices[i].toDouble() > 0);
            if (base < 0) {
                base = i;
                // The base bar's own return must be exactly zero.
                QCOMPARE(performance[i].toDouble(), 0.0);
            }
            // The return since the series' first price, to the printed precision.
            const double expected = prices[i].toDouble() / prices[base].toDouble() - 1;
            // The tolerance is relative: a return of 0.5 may be off by 2e-5 × 1.5 = 3e-5, which
            // covers the rounding of printed values.
            QVERIFY2(std::abs(performance[i].toDouble() - expected) <= 2e-5 * (1 + std::abs(expected)),
                     qPrintable(QStringLiteral("%1 at %2").arg(s.value(QLatin1String("ticker")).toString()).arg(i)));
        }
    }

    for (const QJsonValue &value : reply.value(QLatin1String("rankings")).toArray()) {
        const QJsonObject r = value.toObject();
        QVERIFY(r.value(QLatin1String("ticker")).isString());
        // A missing key is accepted as well as null; intraday rankings omit cagr.
        for (const char *key : {"net_return", "cagr", "volatility", "sharpe_ratio", "period_max_drawdown", "end_value", "market_cap"}) {
            const QJsonValue v = r.value(QLatin1String(key));
            QVERIFY2(v.isUndefined() || v.isNull() || v.isDouble(), key);
        }
        QCOMPARE(r.value(QLatin1String("start_date")).toString().size(), 10);
        const QJsonObject presets = r.value(QLatin1String("preset_returns")).toObject();
        // One preset return per timeframe case, each a number, or null when the series does not
        // reach back that far.
        QCOMPARE(presets.size(), qsizetype(kv::timeframe::allCases.size()));
        for (const kv::Timeframe t : kv::timeframe::allCases) {
            const QJsonValue v = presets.value(kv::rawValue(t));
            QVERIFY2(v.isDouble() || v.isNull(), qPrintable(kv::rawValue(t)));
        }
        // A drawdown is a loss from a peak, so it is never positive.
        if (r.contains(QLatin1String("period_max_drawdown")) && !r.value(QLatin1String("period_max_drawdown")).isNull())
            QVERIFY(r.value(QLatin1String("period_max_drawdown")).toDouble() <= 0);
    }

    // skipped_tickers and data_freshness are optional, but their contents are checked when
    // present.
    if (reply.contains(QLatin1String("skipped_tickers")))
        for (const QJsonValue &v : reply.value(QLatin1String("skipped_tickers")).toArray())
            QVERIFY(v.isString());
    if (reply.contains(QLatin1String("data_freshness"))) {
        const QJsonObject f = reply.value(QLatin1String("data_freshness")).toObject();
        // Each freshness timestamp that is present must parse as an internet time.
        for (const char *key : {"latest_historical_timestamp", "latest_live_timestamp"})
            if (f.contains(QLatin1String(key)))
                QVERIFY2(kv::parseInternetTime(f.value(QLatin1String(key)).toString()).has_value(), key);
    }
}

// A prices reply that must come with 200 and pass the shape checks.
QJsonObject fetchPrices(QNetworkAccessManager &nam, const FakeMarket &market, const QString &tickers, const QString &tail)
{
    // QTest::qCompare is called directly because QCOMPARE can only be used in a function returning
    // void. On a wrong status, the failure is recorded and an empty object is returned.
    const Reply reply = get(nam, pricesUrl(market, tickers, tail));
    if (!QTest::qCompare(reply.status, 200, "reply.status", "200", __FILE__, __LINE__))
        return {};
    const QJsonObject json = reply.json();
    // A shape failure returns only from checkPricesShape; the JSON is still handed back, and the
    // test goes on to fail at its own checks.
    checkPricesShape(json);
    return json;
}

// A digest of replies that depend on everything the generator does.
QByteArray digestOfReplies(FakeMarket &market)
{
    // The paths cover the ticker list, the catalogue, the related graph, a long daily span with an
    // unknown ticker, an intraday span and a fixed historical range, so a change anywhere in
    // generation changes the digest.
    QNetworkAccessManager nam;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList paths = {
        QStringLiteral("/tickers"),
        QStringLiteral("/data/collections.json"),
        QStringLiteral("/tickergraph/related?limit=15&tickers=AAPL,QQQ,XOM"),
        QStringLiteral("/prices?tickers=AAPL,SPY,ABNB,AGTHX,NOPE&skip_unknown=true&metrics=%1&preset=40Y&intraday=false").arg(metrics),
        QStringLiteral("/prices?tickers=NVDA,PLUG,VFIAX&skip_unknown=true&metrics=%1&preset=3D&intraday=true").arg(metrics),
        QStringLiteral("/prices?tickers=TQQQ,GLD&skip_unknown=true&metrics=%1&start=2007-10-09&end=2009-03-09").arg(metrics),
    };
    // Bodies are hashed in request order, so a changed byte or a changed order both alter the
    // result.
    for (const QString &path : paths)
        hash.addData(get(nam, market.url(path)).body);
    // Returned as hex, so a child process can print it as plain text.
    return hash.result().toHex();
}

} // namespace

class TestFakeMarket : public QObject {
    Q_OBJECT

private slots:
    void tickersColumns()
    {
        // closedNow fixes the market's clock, so the reply does not depend on when the test runs.
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const Reply reply = get(nam, market.url(QStringLiteral("/tickers")));
        QCOMPARE(reply.status, 200);
        // The tickers reply is column-oriented: parallel arrays indexed by position under one
        // "tickers" object.
        const QJsonObject columns = reply.json().value(QLatin1String("tickers")).toObject();
        const QJsonArray tickers = columns.value(QLatin1String("tickers")).toArray();
        // The curated table is expected to hold a few hundred rows when no universe size is given.
        QVERIFY2(tickers.size() >= 200 && tickers.size() <= 400, qPrintable(QString::number(tickers.size())));

        // The inner lambda lets QCOMPARE, which returns on failure, be used inside a function that
        // returns a value; a length mismatch is reported and the array is still returned.
        const auto column = [&](const char *name) {
            const QJsonArray a = columns.value(QLatin1String(name)).toArray();
            [&] { QCOMPARE(a.size(), tickers.size()); }();
            return a;
        };
        const QJsonArray names = column("companyNames"), etf = column("isEtf"), fund = column("isFund"),
                         caps = column("marketCaps"), sectors = column("sectors"), industries = column("industries"),
                         exchanges = column("exchanges");
        QSet<QString> symbols;
        int funds = 0, nullNames = 0, nullCaps = 0, emptySectors = 0;
        for (qsizetype i = 0; i < tickers.size(); ++i) {
            QVERIFY(tickers[i].isString());
            symbols.insert(tickers[i].toString());
            QVERIFY(isStringOrNull(names[i]) && isStringOrNull(sectors[i]) && isStringOrNull(industries[i])
                    && isStringOrNull(exchanges[i]));
            QVERIFY(etf[i].isBool() || etf[i].isNull());
            QVERIFY(fund[i].isBool() || fund[i].isNull());
            QVERIFY(caps[i].isDouble() || caps[i].isNull());
            // Counts mutual funds: rows marked as a fund but not as an ETF.
            funds += fund[i].toBool() && !etf[i].toBool();
            nullNames += names[i].isNull();
            nullCaps += caps[i].isNull();
            // Compares against an empty string value, so null sectors are not counted here.
            emptySectors += sectors[i] == QJsonValue(QString());
        }
        // A set as large as the array means no symbol appears twice.
        QCOMPARE(symbols.size(), tickers.size());
        for (const char *symbol : {"SPY", "QQQ", "VTI"})
            QVERIFY(etf[strings(tickers).indexOf(QLatin1String(symbol))].toBool());
        const qsizetype aapl = strings(tickers).indexOf(QLatin1String("AAPL"));
        QCOMPARE(names[aapl].toString(), QStringLiteral("Apple Inc."));
        QCOMPARE(sectors[aapl].toString(), QStringLiteral("Technology"));
        QVERIFY(caps[aapl].toDouble() > 1e12);
        QVERIFY(funds >= 10);
        // Each kind of missing data must occur at least once: a null name, a null market cap and
        // an empty sector.
        QVERIFY(nullNames >= 1 && nullCaps >= 1 && emptySectors >= 1);

        // Exactly one request was recorded, and its raw target is the path as sent.
        QCOMPARE(market.requestCount(FakeMarket::tickersPath), 1);
        QCOMPARE(market.requests().first().target, QByteArray("/tickers"));
    }

    void largeUniverse()
    {
        // A universe size of 15000 extends the curated table with generated listings; the curated
        // rows stay first, so AAPL leads.
        FakeMarket market({.universeSize = 15000, .now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const QJsonObject columns = get(nam, market.url(QStringLiteral("/tickers"))).json().value(QLatin1String("tickers")).toObject();
        const QStringList symbols = strings(columns.value(QLatin1String("tickers")).toArray());
        QCOMPARE(symbols.size(), 15000);
        QCOMPARE(QSet<QString>(symbols.begin(), symbols.end()).size(), 15000);
        QCOMPARE(symbols.first(), QStringLiteral("AAPL"));
        QCOMPARE(columns.value(QLatin1String("sectors")).toArray().size(), 15000);
        // Generated listings have prices like the curated ones.
        const QJsonObject prices = fetchPrices(nam, market, symbols.mid(14800, 201).join(QLatin1Char(',')), QStringLiteral("preset=5Y&intraday=false"));
        // More than 100 of those 200 must come back with a five-year series.
        QVERIFY(prices.value(QLatin1String("series")).toArray().size() > 100);
    }

    void dailyReply()
    {
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const QJsonObject json = fetchPrices(nam, market, QStringLiteral("AAPL,SPY,ABNB,NOPE"), QStringLiteral("preset=10Y&intraday=false"));
        const QJsonObject range = json.value(QLatin1String("range")).toObject();
        // closedNow is 18 June 2025, and ten years back lands on Thursday 18 June 2015, itself a
        // trading day.
        QCOMPARE(range.value(QLatin1String("actual_start")).toString(), QStringLiteral("2015-06-18"));
        QCOMPARE(range.value(QLatin1String("actual_end")).toString(), QStringLiteral("2025-06-18"));
        QCOMPARE(range.value(QLatin1String("interval")).toString(), QStringLiteral("1D"));
        // NOPE is unknown, so it is skipped and three series remain.
        QCOMPARE(strings(json.value(QLatin1String("skipped_tickers")).toArray()), QStringList{QStringLiteral("NOPE")});
        QCOMPARE(json.value(QLatin1String("series")).toArray().size(), 3);
        QCOMPARE(json.value(QLatin1String("rankings")).toArray().size(), 3);

        // Daily bars: midnight UTC of each trading day, never a weekend or a holiday.
        const QJsonArray dates = seriesOf(json, QStringLiteral("SPY")).value(QLatin1String("dates")).toArray();
        QSet<QDate> days;
        for (const QJsonValue &d : dates) {
            // Daily bar times are whole UTC days.
            QCOMPARE(d.toInteger() % 86400000, 0);
            const QDate day = utcDay(d.toInteger());
            QVERIFY2(day.dayOfWeek() < Qt::Saturday, qPrintable(day.toString(Qt::ISODate)));
            days.insert(day);
        }
        // Ten years at about 252 trading days a year fall between 2500 and 2530 bars.
        QVERIFY(dates.size() > 2500 && dates.size() < 2530);
        // Christmas 2024, New Year 2025, Good Friday 2025, the listed closure of 9 January 2025
        // and 19 June 2024 must all be absent.
        for (const QDate holiday : {QDate(2024, 12, 25), QDate(2025, 1, 1), QDate(2025, 4, 18), QDate(2025, 1, 9), QDate(2024, 6, 19)})
            QVERIFY2(!days.contains(holiday), qPrintable(holiday.toString(Qt::ISODate)));
        // The trading days just before two of those holidays, and the day before closedNow, must
        // be present.
        for (const QDate open : {QDate(2024, 12, 24), QDate(2025, 4, 17), QDate(2025, 6, 17)})
            QVERIFY2(days.contains(open), qPrintable(open.toString(Qt::ISODate)));

        // Metrics agree with the series they describe.
        const QJsonObject spy = seriesOf(json, QStringLiteral("SPY"));
        const QJsonObject ranking = rankingOf(json, QStringLiteral("SPY"));
        const double lastReturn = spy.value(QLatin1String("performance")).toArray().last().toDouble();
        // net_return is the series' last performance value, within a relative tolerance.
        QVERIFY(std::abs(ranking.value(QLatin1String("net_return")).toDouble() - lastReturn) < 1e-4 * (1 + std::abs(lastReturn)));
        // end_value is the last adjusted close, compared exactly.
        QCOMPARE(ranking.value(QLatin1String("end_value")).toDouble(), spy.value(QLatin1String("adjClose")).toArray().last().toDouble());
        // The request was for 10Y, so that preset's return is the period's own return.
        QCOMPARE(ranking.value(QLatin1String("preset_returns")).toObject().value(QLatin1String("10Y")).toDouble(),
                 ranking.value(QLatin1String("net_return")).toDouble());
        QVERIFY(ranking.value(QLatin1String("volatility")).toDouble() > 0.05);
        QVERIFY(ranking.value(QLatin1String("cagr")).isDouble());
        QCOMPARE(ranking.value(QLatin1String("start_date")).toString(), QStringLiteral("2015-06-18"));
        // The ranking repeats the sample data's market cap for SPY, which is exactly 600e9.
        QCOMPARE(ranking.value(QLatin1String("market_cap")).toDouble(), 600e9);

        // A late starter begins at its listing, and has no return for presets it does not cover.
        const QJsonObject abnb = rankingOf(json, QStringLiteral("ABNB"));
        // ABNB lists after the 10Y start, so both its ranking and its series begin on its listing
        // day, 10 December 2020.
        QCOMPARE(abnb.value(QLatin1String("start_date")).toString(), QStringLiteral("2020-12-10"));
        QCOMPARE(utcDay(seriesOf(json, QStringLiteral("ABNB")).value(QLatin1String("dates")).toArray().first().toInteger()), QDate(2020, 12, 10));
        // Ten years reach back before the listing, so the 10Y return is null; one year lies inside
        // it, so the 1Y return is a number.
        QVERIFY(abnb.value(QLatin1String("preset_returns")).toObject().value(QLatin1String("10Y")).isNull());
        QVERIFY(abnb.value(QLatin1String("preset_returns")).toObject().value(QLatin1String("1Y")).isDouble());

        const QJsonObject freshness = json.value(QLatin1String("data_freshness")).toObject();
        // With the session closed, both freshness times are the 16:00 New York close, which is
        // 20:00 UTC in June.
        QCOMPARE(freshness.value(QLatin1String("latest_historical_timestamp")).toString(), QStringLiteral("2025-06-18T20:00:00Z"));
        QCOMPARE(freshness.value(QLatin1String("latest_live_timestamp")).toString(), QStringLiteral("2025-06-18T20:00:00Z"));

        // The recorded request keeps the query as sent, so tests can read parameters back.
        const HttpRequest request = market.requests(FakeMarket::pricesPath).constLast();
        QCOMPARE(request.queryValue(QStringLiteral("tickers")), QStringLiteral("AAPL,SPY,ABNB,NOPE"));
    }

    void gapsComeAsNulls()
    {
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        // AGTHX has some bars without a price; over five years they must appear as between 1 and
        // 49 nulls.
        const QJsonObject json = fetchPrices(nam, market, QStringLiteral("AGTHX"), QStringLiteral("preset=5Y&intraday=false"));
        int nulls = 0;
        for (const QJsonValue &v : seriesOf(json, QStringLiteral("AGTHX")).value(QLatin1String("performance")).toArray())
            nulls += v.isNull();
        QVERIFY(nulls > 0 && nulls < 50);
    }

    void presetSpans_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("start");
        // The 1D daily span starts at the previous trading day's close, 17 June, one bar before
        // closedNow.
        QTest::newRow("1D daily") << "1D" << "2025-06-17";
        // One week back from Wednesday 18 June is Wednesday 11 June, a trading day.
        QTest::newRow("1W") << "1W" << "2025-06-11";
        // One month back is Sunday 18 May, so the span starts from the close of Friday 16 May.
        QTest::newRow("1M: last close on or before a Sunday") << "1M" << "2025-05-16";
        // 1 January is a holiday, so the year starts on 2 January.
        QTest::newRow("YTD: first trading day of the year") << "YTD" << "2025-01-02";
        QTest::newRow("1Y") << "1Y" << "2024-06-18";
        QTest::newRow("40Y") << "40Y" << "1985-06-18";
    }

    void presetSpans()
    {
        QFETCH(QString, preset);
        QFETCH(QString, start);
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        // KO trades from the first sample day, so every preset here is fully covered.
        const QJsonObject json = fetchPrices(nam, market, QStringLiteral("KO"), QStringLiteral("preset=%1&intraday=false").arg(preset));
        const QJsonObject range = json.value(QLatin1String("range")).toObject();
        QCOMPARE(range.value(QLatin1String("actual_start")).toString(), start);
        QCOMPARE(range.value(QLatin1String("actual_end")).toString(), QStringLiteral("2025-06-18"));
        QCOMPARE(range.value(QLatin1String("interval")).toString(), QStringLiteral("1D"));
        const QJsonArray dates = seriesOf(json, QStringLiteral("KO")).value(QLatin1String("dates")).toArray();
        // The first bar falls on the reported start day, and the last on closedNow's day.
        QCOMPARE(utcDay(dates.first().toInteger()).toString(Qt::ISODate), start);
        QCOMPARE(utcDay(dates.last().toInteger()), QDate(2025, 6, 18));
    }

    void intradayBars_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("historical");
        QTest::addColumn<QString>("live");
        // A closed session has 26 bars, and 2D doubles that to 52.
        QTest::newRow("1D closed") << closedNow << "1D" << 1 << 26 << "2025-06-18T20:00:00Z" << "2025-06-18T20:00:00Z";
        QTest::newRow("2D closed") << closedNow << "2D" << 2 << 52 << "2025-06-18T20:00:00Z" << "2025-06-18T20:00:00Z";
        // Monday 16 June at 21:00 UTC is after the close; three sessions are Thursday 12, Friday
        // 13 and Monday 16 June, so the weekend is skipped and 3 × 26 = 78 bars come back.
        QTest::newRow("3D closed, across the weekend") << QDateTime(QDate(2025, 6, 16), QTime(21, 0), QTimeZone::utc())
                                                       << "3D" << 3 << 78 << "2025-06-16T20:00:00Z" << "2025-06-16T20:00:00Z";
        // 11:02 New York: the bars starting 09:30 through 10:45 have ended, so 6 are complete.
        // Live time is 15:00 UTC, the end of the last bar, while the historical time stays at the
        // previous close.
        QTest::newRow("1D in session") << liveNow << "1D" << 1 << 6 << "2025-06-17T20:00:00Z" << "2025-06-18T15:00:00Z";
        // Two full sessions plus the current one's 6 bars make 26 + 26 + 6 = 58.
        QTest::newRow("3D in session") << liveNow << "3D" << 3 << 58 << "2025-06-17T20:00:00Z" << "2025-06-18T15:00:00Z";
        // 13:40 UTC is 09:40 New York, before the first bar ends at 09:45, so 1D falls back to the
        // previous full session of 26 bars.
        QTest::newRow("1D before the first bar") << QDateTime(QDate(2025, 6, 18), QTime(13, 40), QTimeZone::utc())
                                                 << "1D" << 1 << 26 << "2025-06-17T20:00:00Z" << "2025-06-17T20:00:00Z";
    }

    void intradayBars()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, preset);
        QFETCH(int, sessions);
        QFETCH(int, bars);
        QFETCH(QString, historical);
        QFETCH(QString, live);
        FakeMarket market({.now = now});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const QJsonObject json = fetchPrices(nam, market, QStringLiteral("SPY,NVDA"), QStringLiteral("preset=%1&intraday=true").arg(preset));
        const QJsonObject range = json.value(QLatin1String("range")).toObject();
        QCOMPARE(range.value(QLatin1String("interval")).toString(), QStringLiteral("15min"));

        const QJsonArray dates = seriesOf(json, QStringLiteral("SPY")).value(QLatin1String("dates")).toArray();
        QCOMPARE(dates.size(), qsizetype(bars));
        QSet<QDate> days;
        for (qsizetype i = 0; i < dates.size(); ++i) {
            const QDateTime t = eastern(dates[i].toInteger());
            // Bar times are starts: the first is at 09:30 and the last at 15:45, which ends at the
            // 16:00 close.
            QVERIFY2(t.time() >= QTime(9, 30) && t.time() <= QTime(15, 45), qPrintable(t.toString(Qt::ISODate)));
            QCOMPARE(t.time().minute() % 15, 0);
            // Within a day, bars are 15 minutes apart; each new day opens at 09:30.
            if (i > 0 && days.contains(t.date()))
                QCOMPARE(dates[i].toInteger() - dates[i - 1].toInteger(), qint64(15 * 60 * 1000));
            else
                QCOMPARE(t.time(), QTime(9, 30));
            days.insert(t.date());
        }
        QCOMPARE(days.size(), qsizetype(sessions));
        // The weekend of 14 and 15 June never holds a bar, whichever row runs.
        QVERIFY(!days.contains(QDate(2025, 6, 14)) && !days.contains(QDate(2025, 6, 15)));
        // actual_start and actual_end are the first and last bar times, to the millisecond.
        QCOMPARE(kv::parseInternetTime(range.value(QLatin1String("actual_start")).toString())->toMSecsSinceEpoch(), dates.first().toInteger());
        QCOMPARE(kv::parseInternetTime(range.value(QLatin1String("actual_end")).toString())->toMSecsSinceEpoch(), dates.last().toInteger());

        const QJsonObject spy = rankingOf(json, QStringLiteral("SPY"));
        // Intraday rankings carry no CAGR.
        QVERIFY(!spy.contains(QLatin1String("cagr")));
        // The requested preset's return equals the period's net return.
        QCOMPARE(spy.value(QLatin1String("preset_returns")).toObject().value(preset).toDouble(), spy.value(QLatin1String("net_return")).toDouble());
        const QJsonObject freshness = json.value(QLatin1String("data_freshness")).toObject();
        QCOMPARE(freshness.value(QLatin1String("latest_historical_timestamp")).toString(), historical);
        QCOMPARE(freshness.value(QLatin1String("latest_live_timestamp")).toString(), live);

        // The last bar is also the day's (or the moment's) daily close.
        const QJsonObject daily = fetchPrices(nam, market, QStringLiteral("SPY"), QStringLiteral("preset=1M&intraday=false"));
        // The last intraday close equals the last daily close for the same clock, both when the
        // session has closed and when it is still in progress.
        QCOMPARE(seriesOf(daily, QStringLiteral("SPY")).value(QLatin1String("adjClose")).toArray().last().toDouble(),
                 seriesOf(json, QStringLiteral("SPY")).value(QLatin1String("adjClose")).toArray().last().toDouble());
    }

    void rangeHonoured_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("bars");
        // There are 24 trading days from 19 February to 23 March 2020.
        QTest::newRow("a scenario") << "start=2020-02-19&end=2020-03-23" << "2020-02-19" << "2020-03-23" << 24;
        // Saturday 15 June 2024 moves the start to Monday 17 June; 19 June is closed, so 17, 18,
        // 20 and 21 June make 4 bars.
        QTest::newRow("from a Saturday, over a holiday") << "start=2024-06-15&end=2024-06-21" << "2024-06-17" << "2024-06-21" << 4;
        // A start before the data is clamped to 2 January 1980; January 1980 then has 22 trading
        // days.
        QTest::newRow("before the data") << "start=1970-01-01&end=1980-01-31" << "1980-01-02" << "1980-01-31" << 22;
        // An end past now is clipped to 18 June 2025: 5 + 5 + 3 = 13 weekdays from 2 June.
        QTest::newRow("past now") << "start=2025-06-02&end=2030-01-01" << "2025-06-02" << "2025-06-18" << 13;
        QTest::newRow("start alone runs to now") << "start=2025-06-02" << "2025-06-02" << "2025-06-18" << 13;
        // An explicit range overrides the preset, and the intraday flag as well: 2 to 6 June gives
        // 5 daily bars at interval 1D.
        QTest::newRow("a range wins over a preset") << "preset=1D&intraday=true&start=2025-06-02&end=2025-06-06" << "2025-06-02" << "2025-06-06" << 5;
    }

    void rangeHonoured()
    {
        QFETCH(QString, query);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, bars);
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        // KO trades from the first day of the sample data.
        const QJsonObject json = fetchPrices(nam, market, QStringLiteral("KO"), query);
        const QJsonObject range = json.value(QLatin1String("range")).toObject();
        QCOMPARE(range.value(QLatin1String("actual_start")).toString(), start);
        QCOMPARE(range.value(QLatin1String("actual_end")).toString(), end);
        QCOMPARE(range.value(QLatin1String("interval")).toString(), QStringLiteral("1D"));
        const QJsonArray dates = seriesOf(json, QStringLiteral("KO")).value(QLatin1String("dates")).toArray();
        // The bar count equals the trading days between the actual start and end, inclusive.
        QCOMPARE(dates.size(), qsizetype(bars));
        QCOMPARE(utcDay(dates.first().toInteger()).toString(Qt::ISODate), start);
        QCOMPARE(utcDay(dates.last().toInteger()).toString(Qt::ISODate), end);
    }

    void scenariosFollowHistory()
    {
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        // Each call is a separate request, checked for shape through fetchPrices.
        const auto spyReturn = [&](const QString &range) {
            return rankingOf(fetchPrices(nam, market, QStringLiteral("SPY"), range), QStringLiteral("SPY"))
                .value(QLatin1String("net_return")).toDouble();
        };
        // The generated SPY path must fall by more than 15% and by more than 20% over the first
        // two spans, and rise by more than 50% over the third.
        QVERIFY(spyReturn(QStringLiteral("start=2020-02-19&end=2020-03-23")) < -0.15);
        QVERIFY(spyReturn(QStringLiteral("start=2007-10-09&end=2009-03-09")) < -0.2);
        QVERIFY(spyReturn(QStringLiteral("start=2009-03-09&end=2020-02-19")) > 0.5);
    }

    void unknownAndUnlistedTickers()
    {
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        // Matching is case-sensitive, so aapl is skipped although AAPL is known. ARM has no bars
        // in 2020 and is skipped as well. The skipped list follows request order.
        const QJsonObject json = fetchPrices(nam, market, QStringLiteral("AAPL,NOPE,aapl,ARM"), QStringLiteral("start=2020-01-02&end=2020-12-31"));
        QCOMPARE(strings(json.value(QLatin1String("skipped_tickers")).toArray()),
                 (QStringList{QStringLiteral("NOPE"), QStringLiteral("aapl"), QStringLiteral("ARM")}));
        QCOMPARE(json.value(QLatin1String("series")).toArray().size(), 1);
        QCOMPARE(json.value(QLatin1String("rankings")).toArray().size(), 1);

        // Without skip_unknown, one unknown ticker fails the whole request with 404, and the error
        // names it.
        const Reply refused = get(nam, market.url(QStringLiteral("/prices?tickers=AAPL,NOPE&preset=1Y")));
        QCOMPARE(refused.status, 404);
        QCOMPARE(refused.json().value(QLatin1String("error")).toString(), QStringLiteral("Unknown ticker: NOPE"));

        // A range holding no trading day still answers 200, with no series and the ticker listed
        // as skipped.
        const QJsonObject weekend = fetchPrices(nam, market, QStringLiteral("SPY"), QStringLiteral("start=2024-06-15&end=2024-06-16"));
        QVERIFY(weekend.value(QLatin1String("series")).toArray().isEmpty());
        QCOMPARE(strings(weekend.value(QLatin1String("skipped_tickers")).toArray()), QStringList{QStringLiteral("SPY")});
    }

    void badRequests_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("no tickers") << "/prices?preset=1Y" << 400;
        // Presets are case-sensitive: 1y is not 1Y.
        QTest::newRow("unknown preset") << "/prices?tickers=SPY&preset=1y" << 400;
        // Dates must be zero-padded, in the YYYY-MM-DD form.
        QTest::newRow("bad start") << "/prices?tickers=SPY&start=2020-1-1&end=2020-02-01" << 400;
        QTest::newRow("start after end") << "/prices?tickers=SPY&start=2020-03-01&end=2020-02-01" << 400;
        QTest::newRow("end without start") << "/prices?tickers=SPY&end=2020-02-01" << 400;
        QStringList tooMany;
        for (int i = 0; i < 202; ++i)
            tooMany.append(QStringLiteral("T%1").arg(i));
        // 202 tickers exceed the request limit, while largeReply shows that 201 pass; skip_unknown
        // does not lift it.
        QTest::newRow("202 tickers") << QStringLiteral("/prices?skip_unknown=true&tickers=%1").arg(tooMany.join(QLatin1Char(','))) << 400;
        QTest::newRow("limit not a number") << "/tickergraph/related?limit=ten&tickers=SPY" << 400;
        // Zero is refused even with no tickers given.
        QTest::newRow("limit zero") << "/tickergraph/related?limit=0" << 400;
        // Only exact paths are served; an extra segment gives 404.
        QTest::newRow("unknown path") << "/prices/extra" << 404;
    }

    void badRequests()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const Reply reply = get(nam, market.url(path));
        QCOMPARE(reply.status, status);
        // Every refusal carries a non-empty error message in a JSON body.
        QVERIFY(!reply.json().value(QLatin1String("error")).toString().isEmpty());
    }

    void related()
    {
        FakeMarket market;
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const QJsonObject json = get(nam, market.url(QStringLiteral("/tickergraph/related?limit=8&tickers=AAPL,MSFT"))).json();
        QVERIFY(json.value(QLatin1String("label")).isString());
        const QJsonArray related = json.value(QLatin1String("related")).toArray();
        // The limit is honoured exactly: 8 entries for two input tickers.
        QCOMPARE(related.size(), 8);
        QSet<QString> kinds, tickers;
        for (const QJsonValue &value : related) {
            const QJsonObject r = value.toObject();
            for (const char *key : {"ticker", "kind", "reason"})
                QVERIFY2(r.value(QLatin1String(key)).isString(), key);
            // Optional descriptive fields may be missing, but they are strings when present.
            for (const char *key : {"name", "label", "detail", "category", "subcategory"})
                QVERIFY2(!r.contains(QLatin1String(key)) || r.value(QLatin1String(key)).isString(), key);
            for (const QJsonValue &theme : r.value(QLatin1String("shared_themes")).toArray())
                QVERIFY(theme.isString());
            for (const QJsonValue &g : r.value(QLatin1String("groups")).toArray()) {
                QVERIFY(g[QLatin1String("kind")].isString() && g[QLatin1String("label")].isString());
                QVERIFY(!g[QLatin1String("tickers")].toArray().isEmpty());
                for (const QJsonValue &source : g[QLatin1String("tickers")].toArray()) {
                    QVERIFY(source[QLatin1String("ticker")].isString());
                    QVERIFY(source[QLatin1String("name")].isUndefined() || source[QLatin1String("name")].isString());
                }
            }
            kinds.insert(r.value(QLatin1String("kind")).toString());
            tickers.insert(r.value(QLatin1String("ticker")).toString());
        }
        // No ticker is suggested twice, and neither input is suggested back.
        QCOMPARE(tickers.size(), related.size());
        QVERIFY(!tickers.contains(QStringLiteral("AAPL")) && !tickers.contains(QStringLiteral("MSFT")));
        // The mix must include both peers and category benchmarks.
        QVERIFY(kinds.contains(QStringLiteral("peer")) && kinds.contains(QStringLiteral("category_benchmark")));

        const QJsonObject substitute = get(nam, market.url(QStringLiteral("/tickergraph/related?limit=3&tickers=QQQ"))).json()
                                           .value(QLatin1String("related")).toArray().first().toObject();
        // For QQQ, the first suggestion is QQQM, as a substitute.
        QCOMPARE(substitute.value(QLatin1String("ticker")).toString(), QStringLiteral("QQQM"));
        QCOMPARE(substitute.value(QLatin1String("kind")).toString(), QStringLiteral("substitute"));

        // With no tickers, the endpoint returns popular listings, up to the limit.
        const QJsonArray popular = get(nam, market.url(QStringLiteral("/tickergraph/related?limit=4"))).json()
                                       .value(QLatin1String("related")).toArray();
        QCOMPARE(popular.size(), 4);
        for (const QJsonValue &r : popular)
            QCOMPARE(r[QLatin1String("kind")].toString(), QStringLiteral("popular"));
        // The recorded target keeps the query exactly as sent, without the absent tickers
        // parameter.
        QCOMPARE(market.requests(FakeMarket::relatedPath).constLast().target, QByteArray("/tickergraph/related?limit=4"));
    }

    void catalog()
    {
        FakeMarket market;
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const Reply reply = get(nam, market.url(QStringLiteral("/data/collections.json")));
        QCOMPARE(reply.status, 200);
        const QJsonObject json = reply.json();
        QSet<QString> categoryIds, used, ids, unknownTickers;
        for (const QJsonValue &value : json.value(QLatin1String("categories")).toArray()) {
            const QJsonObject c = value.toObject();
            QVERIFY(c.value(QLatin1String("id")).isString() && c.value(QLatin1String("label")).isString());
            QVERIFY(!c.contains(QLatin1String("order")) || isInteger(c.value(QLatin1String("order"))));
            categoryIds.insert(c.value(QLatin1String("id")).toString());
        }
        // Categories and collections have ids; collections also have names and ticker lists, and
        // order fields are integers when present.
        QVERIFY(categoryIds.size() >= 5);
        const QJsonArray collections = json.value(QLatin1String("collections")).toArray();
        QVERIFY(collections.size() >= 35 && collections.size() <= 45);
        int withoutCategory = 0;
        for (const QJsonValue &value : collections) {
            const QJsonObject c = value.toObject();
            QVERIFY(c.value(QLatin1String("id")).isString() && c.value(QLatin1String("name")).isString());
            for (const char *key : {"description", "category", "emoji"})
                QVERIFY2(!c.contains(QLatin1String(key)) || c.value(QLatin1String(key)).isString(), key);
            QVERIFY(!c.contains(QLatin1String("displayOrder")) || isInteger(c.value(QLatin1String("displayOrder"))));
            const QJsonArray tickers = c.value(QLatin1String("tickers")).toArray();
            QVERIFY(!tickers.isEmpty());
            for (const QJsonValue &t : tickers) {
                QVERIFY(t.isString());
                // Tickers the sample data cannot find are collected, and the catalogue must name
                // exactly one such ticker, TWTR.
                if (!market.data().find(t.toString()))
                    unknownTickers.insert(t.toString());
            }
            ids.insert(c.value(QLatin1String("id")).toString());
            used.insert(c.value(QLatin1String("category")).toString());
            withoutCategory += !c.contains(QLatin1String("category"));
        }
        QCOMPARE(ids.size(), collections.size());
        QCOMPARE(unknownTickers, QSet<QString>{QStringLiteral("TWTR")});
        // Exactly one collection has no category key.
        QCOMPARE(withoutCategory, 1);
        QVERIFY(!(categoryIds - used).isEmpty()); // a category without collections
        // A collection without a category adds an empty string to `used`; the empty string is
        // removed before the check.
        QVERIFY(!(used - categoryIds - QSet<QString>{QString()}).isEmpty()); // a collection naming no category
    }

    void faultControls()
    {
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const QUrl prices = pricesUrl(market, QStringLiteral("SPY"), QStringLiteral("preset=1M&intraday=false"));
        const QUrl tickers = market.url(FakeMarket::tickersPath);

        // Queued faults are used one request each, in order, on their path only.
        market.failNext(FakeMarket::Fault::error(503, QStringLiteral("Down for maintenance")), FakeMarket::pricesPath);
        // Both faults are queued on the prices path; the tickers request between them uses
        // neither.
        market.failNext(FakeMarket::Fault::errorPage(500), FakeMarket::pricesPath);
        QCOMPARE(get(nam, tickers).status, 200);
        Reply r = get(nam, prices);
        QCOMPARE(r.status, 503);
        QCOMPARE(r.json(), (QJsonObject{{QStringLiteral("error"), QStringLiteral("Down for maintenance")}}));
        r = get(nam, prices);
        QCOMPARE(r.status, 500);
        // The error-page fault answers with HTML, so the body does not parse as JSON.
        QVERIFY(r.contentType.startsWith("text/html"));
        QJsonParseError error;
        QJsonDocument::fromJson(r.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
        // The queue is now empty, and the same URL succeeds again.
        QCOMPARE(get(nam, prices).status, 200);

        // A malformed body still comes with 200.
        market.failNext(FakeMarket::Fault::malformed());
        // The malformed fault, queued without a path argument, hits the next request, which here
        // is on tickers.
        r = get(nam, tickers);
        QCOMPARE(r.status, 200);
        QJsonDocument::fromJson(r.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);

        // Every request until cleared.
        market.failEvery(FakeMarket::Fault::error(502, QStringLiteral("Bad gateway")), FakeMarket::tickersPath);
        QCOMPARE(get(nam, tickers).status, 502);
        QCOMPARE(get(nam, tickers).status, 502);
        // failEvery on tickers leaves prices untouched.
        QCOMPARE(get(nam, prices).status, 200);
        market.clearFaults();
        QCOMPARE(get(nam, tickers).status, 200);

        // A stall never answers; a delay answers normally, late.
        market.failNext(FakeMarket::Fault::stall());
        // The stalled reply never answers; the 300 ms transfer time-out makes Qt cancel it,
        // reported as OperationCanceledError.
        QCOMPARE(get(nam, prices, 300).error, QNetworkReply::OperationCanceledError);
        market.failNext(FakeMarket::Fault::delay(400));
        QElapsedTimer timer;
        timer.start();
        r = get(nam, prices);
        QCOMPARE(r.status, 200);
        // The delay holds the reply for at least 400 ms, and the reply is still complete and well
        // formed.
        QVERIFY(timer.elapsed() >= 400);
        checkPricesShape(r.json());

        // Every request is recorded, faulted or not.
        QCOMPARE(market.requestCount(FakeMarket::pricesPath), 6);
        QCOMPARE(market.requestCount(FakeMarket::tickersPath), 5);
        market.clearRequests();
        QVERIFY(market.requests().isEmpty());
    }

    void realClock()
    {
        // With no now option, the market follows the wall clock.
        FakeMarket market;
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        const QJsonObject json = fetchPrices(nam, market, QStringLiteral("SPY,QQQ"), QStringLiteral("preset=1D&intraday=true"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QJsonArray dates = seriesOf(json, QStringLiteral("SPY")).value(QLatin1String("dates")).toArray();
        QVERIFY(!dates.isEmpty());
        // Every returned bar has ended by now: its start plus 15 minutes is not later than now.
        QVERIFY(dates.last().toInteger() + 15 * 60 * 1000 <= now.toMSecsSinceEpoch());
        // The first bar lies within five days, which covers a weekend and a holiday before the
        // last session.
        QVERIFY(now.toMSecsSinceEpoch() - dates.first().toInteger() < 5LL * 86400000);
        const auto live = kv::parseInternetTime(json.value(QLatin1String("data_freshness")).toObject()
                                                    .value(QLatin1String("latest_live_timestamp")).toString());
        // The live freshness time is never in the future.
        QVERIFY(live && *live <= now);
    }

    void largeReply()
    {
        FakeMarket market({.now = closedNow});
        QVERIFY(market.listen());
        QNetworkAccessManager nam;
        QStringList tickers;
        // The first 201 symbols of the universe, which the request limit allows.
        for (const SampleTicker &t : market.data().universe())
            if (tickers.size() < 201)
                tickers.append(t.symbol);
        const QJsonObject json = fetchPrices(nam, market, tickers.join(QLatin1Char(',')), QStringLiteral("preset=40Y&intraday=false"));
        QCOMPARE(json.value(QLatin1String("series")).toArray().size(), 201);
        // AAPL covers the whole 40Y span: 10079 daily bars from 18 June 1985 to 18 June 2025.
        QCOMPARE(seriesOf(json, QStringLiteral("AAPL")).value(QLatin1String("dates")).toArray().size(), 10079);
        // Listings after the period's start begin later: late starters.
        int late = 0;
        const qint64 start = kv::test::TradingCalendar::midnightUtcMs(QDate(1985, 6, 18));
        for (const QJsonValue &s : json.value(QLatin1String("series")).toArray())
            late += s[QLatin1String("dates")].toArray().first().toInteger() > start + 30LL * 86400000;
        // Many of the 201 must be late starters, but not all of them.
        QVERIFY(late > 50 && late < 201);
    }

    void sameBytesAcrossRuns()
    {
        FakeMarket market({.now = liveNow});
        QVERIFY(market.listen());
        const QByteArray digest = digestOfReplies(market);
        // Run as a child below: only report the digest.
        if (qEnvironmentVariableIsSet("KV_FAKEMARKET_DIGEST")) {
            // Printed to stdout so the parent can find it after the "digest=" marker.
            std::printf("digest=%s\n", digest.constData());
            return;
        }
        // A second market in this process, and one in a fresh process (a
        // different hash seed and heap), give the same bytes.
        FakeMarket second({.now = liveNow});
        QVERIFY(second.listen());
        // A second market in the same process must give the same digest as the first.
        QCOMPARE(digestOfReplies(second), digest);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_FAKEMARKET_DIGEST"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("sameBytesAcrossRuns")});
        // The child builds the whole market and every reply from scratch, so it gets a generous
        // two minutes.
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput();
        const qsizetype at = output.indexOf("digest=");
        QVERIFY2(at >= 0, output.constData());
        // The hex digest follows the seven characters of "digest=", so the same length is compared
        // right after them.
        QCOMPARE(output.mid(at + 7, digest.size()), digest);
    }

    void sampleMarketTool()
    {
        // The tool's path is built from the test binary's directory.
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/sample-market/sample-market");
        QVERIFY2(QFileInfo::exists(tool), qPrintable(tool));
        QTemporaryDir dir;
        const QString portFile = dir.filePath(QStringLiteral("port"));
        QProcess server;
        server.start(tool, {QStringLiteral("--port-file"), portFile, QStringLiteral("--now"), QStringLiteral("2025-06-18T20:00:00Z")});
        QVERIFY(server.waitForStarted(backgroundLimitMs));
        // The tool writes its port to the file once it listens, so the file is polled until it
        // holds something.
        QTRY_VERIFY_WITH_TIMEOUT(!readFile(portFile).isEmpty(), backgroundLimitMs);
        bool ok = false;
        const int port = readFile(portFile).trimmed().toInt(&ok);
        QVERIFY(ok && port > 0);

        QNetworkAccessManager nam;
        const QString origin = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        QCOMPARE(get(nam, QUrl(origin + QStringLiteral("tickers"))).status, 200);
        QCOMPARE(get(nam, QUrl(origin + QStringLiteral("data/collections.json"))).status, 200);
        const QJsonObject json = get(nam, QUrl(origin + QStringLiteral("prices?tickers=SPY&preset=1Y"))).json();
        // --now pins the tool's clock, so the 1Y span ends on 18 June 2025.
        QCOMPARE(json.value(QLatin1String("range")).toObject().value(QLatin1String("actual_end")).toString(), QStringLiteral("2025-06-18"));

        server.terminate();
        // terminate sends a signal, and the process must exit within the hang limit.
        QVERIFY(server.waitForFinished(backgroundLimitMs));
    }
};

// Runs with a QCoreApplication, which has no GUI. sameBytesAcrossRuns starts this binary again
// with one test-function name as its argument.
QTEST_GUILESS_MAIN(TestFakeMarket)
#include "tst_fakemarket.moc"
