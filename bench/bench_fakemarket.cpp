/*
 * Times how long the in-process sample market takes to produce its replies: the 40-year daily
 * prices reply, once from a newly built market on each iteration and once from a reused one, then
 * a three-day intraday reply and the universe listing. pricesQuery builds the query that the
 * prices benchmarks share. Every call passes the same fixed moment, so each iteration asks for the
 * same period. The reused-market benchmarks make one untimed call before their loop, so the timed
 * calls run on a market that has already answered that query.
 */
#include "support/SampleMarket.h"

#include <benchmark/benchmark.h>

#include <QUrlQuery>

// The sample market's replies, produced without sockets: the largest prices
// reply the client can ask for (201 tickers, forty years of daily bars), the
// intraday one, and the 15,000-ticker universe.
namespace {

// Passed as the reply time on every call, so each run is measured against the same moment whenever
// the benchmark is started.
const QDateTime now(QDate(2025, 6, 18), QTime(20, 0), QTimeZone::utc());

QUrlQuery pricesQuery(const kv::test::SampleMarket &market, const QString &period)
{
    // Takes the first 201 symbols in universe order; if the universe holds fewer, the query lists
    // them all.
    QStringList tickers;
    for (const auto &t : market.universe())
        if (tickers.size() < 201)
            tickers.append(t.symbol);
    // The literal ends with "&", so the period argument must begin with a parameter name and not a
    // separator.
    QUrlQuery query(QStringLiteral("skip_unknown=true&metrics=volatility,sharpe,period_max_drawdown&") + period);
    query.addQueryItem(QStringLiteral("tickers"), tickers.join(QLatin1Char(',')));
    return query;
}

void BM_Prices201Tickers40YearsCold(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        kv::test::SampleMarket market; // price paths generated afresh
        const auto reply = market.pricesReply(pricesQuery(market, QStringLiteral("preset=40Y&intraday=false")), now);
        // Bytes are summed over all iterations so that SetBytesProcessed reports reply bytes per
        // second.
        bytes += reply.body.size();
        benchmark::DoNotOptimize(reply.body.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Prices201Tickers40YearsCold)->Unit(benchmark::kMillisecond);

void BM_Prices201Tickers40YearsWarm(benchmark::State &state)
{
    kv::test::SampleMarket market;
    const QUrlQuery query = pricesQuery(market, QStringLiteral("preset=40Y&intraday=false"));
    // Untimed first call, so the loop measures only replies from a market that has already served
    // this query.
    market.pricesReply(query, now);
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto reply = market.pricesReply(query, now);
        bytes += reply.body.size();
        benchmark::DoNotOptimize(reply.body.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Prices201Tickers40YearsWarm)->Unit(benchmark::kMillisecond);

void BM_Prices201Tickers3DaysIntraday(benchmark::State &state)
{
    kv::test::SampleMarket market;
    const QUrlQuery query = pricesQuery(market, QStringLiteral("preset=3D&intraday=true"));
    market.pricesReply(query, now);
    for (auto _ : state)
        benchmark::DoNotOptimize(market.pricesReply(query, now).body.data());
}
BENCHMARK(BM_Prices201Tickers3DaysIntraday)->Unit(benchmark::kMillisecond);

void BM_Universe15000(benchmark::State &state)
{
    for (auto _ : state) {
        // The market is built inside the loop, so generating the 15,000-ticker universe is timed
        // together with tickersReply.
        kv::test::SampleMarket market({.universeSize = 15000});
        benchmark::DoNotOptimize(market.tickersReply().data());
    }
}
BENCHMARK(BM_Universe15000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
