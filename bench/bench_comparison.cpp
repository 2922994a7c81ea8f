// Building a comparison from the largest prices reply the client can ask
// for: 201 tickers of forty years of daily bars from the sample market,
// about 64 MB. Qt's
// parse of the same bytes is the yardstick: decoding plus building should
// stay within half of it.
#include "SampleNames.h"

#include "model/MarketRecords.h"
#include "store/ComparisonBuilder.h"
#include "support/GappyReplies.h"
#include "support/SampleMarket.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    QByteArray bytes;
    QStringList tickers; // the list's 200 tickers; the benchmark comes on top
    QHash<QString, kv::TickerInfo> names;
};

const Fixture &fixture()
{
    static const Fixture f = [] {
        Fixture out;
        // Tickers listed before the period starts, so that every series has
        // all of its forty years (about 10,000 bars).
        kv::test::SampleMarket market({.universeSize = 15000});
        const QDate start = QDate(2025, 6, 18).addYears(-40);
        for (const auto &t : market.universe()) {
            if (out.tickers.size() == 200)
                break;
            if (t.symbol != u"SPY" && t.listed <= start)
                out.tickers.append(t.symbol);
        }
        QUrlQuery query(QStringLiteral("skip_unknown=true&metrics=volatility,sharpe,period_max_drawdown"
                                       "&preset=40Y&intraday=false"));
        query.addQueryItem(QStringLiteral("tickers"), (out.tickers + QStringList{u"SPY"_s}).join(u','));
        const QDateTime now(QDate(2025, 6, 18), QTime(20, 0), QTimeZone::utc());
        out.bytes = market.pricesReply(query, now).body;

        out.names = sampleNames(market);
        return out;
    }();
    return f;
}

kv::PricesResponse decode(const QByteArray &bytes)
{
    auto reply = kv::PricesResponse::fromJson(bytes);
    if (!reply)
        std::abort();
    return std::move(*reply);
}

void report(benchmark::State &state)
{
    const Fixture &f = fixture();
    state.SetBytesProcessed(qint64(state.iterations()) * f.bytes.size());
    state.counters["MB"] = double(f.bytes.size()) / (1 << 20);
}

void BM_QtFromJsonOnly(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(f.bytes));
    report(state);
}

void BM_DecodeAndBuild(benchmark::State &state)
{
    const Fixture &f = fixture();
    qsizetype points = 0;
    for (auto _ : state) {
        const kv::Comparison c = kv::buildComparison(decode(f.bytes), f.tickers, u"SPY"_s, f.names);
        points = 0;
        for (const auto &line : c.series)
            points += line.points.size();
        benchmark::DoNotOptimize(c.rows.data());
    }
    report(state);
    state.counters["points"] = double(points);
}

void BM_BuildOnly(benchmark::State &state)
{
    const Fixture &f = fixture();
    const kv::PricesResponse reply = decode(f.bytes);
    qint64 bars = 0;
    for (const auto &s : reply.series)
        bars += qint64(s.dates.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::buildComparison(reply, f.tickers, u"SPY"_s, f.names));
    state.counters["series"] = double(reply.series.size());
    state.counters["bars"] = double(bars);
}

// The same reply with bars missing on each ticker's own days in about half
// of the series (absent, null, and in runs): it should build within 1.5
// times BM_BuildOnly.
void BM_BuildOnlyWithGaps(benchmark::State &state)
{
    const Fixture &f = fixture();
    kv::PricesResponse reply = decode(f.bytes);
    kv::test::staggerGaps(reply, 11);
    qsizetype points = 0;
    for (auto _ : state) {
        const kv::Comparison c = kv::buildComparison(reply, f.tickers, u"SPY"_s, f.names);
        points = 0;
        for (const auto &line : c.series)
            points += line.points.size();
        benchmark::DoNotOptimize(c.rows.data());
    }
    state.counters["points"] = double(points);
}

} // namespace

BENCHMARK(BM_QtFromJsonOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DecodeAndBuild)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BuildOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildOnlyWithGaps)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
