// Decoding the largest prices reply: 201 tickers of 10,000 daily bars each
// (about 64 MB). Qt's parse alone is the yardstick; decoding plus building a
// comparison should stay within half of it.
#include "model/MarketRecords.h"
#include "model/PricesReader.h"
#include "model/Timeframe.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int tickerCount = 201;
constexpr int barCount = 10000;

// Numbers as a service writes them: returns to 8 decimals, prices to 2,
// epoch-millisecond dates, now and then a null.
QByteArray makeReply()
{
    QRandomGenerator rng(7);
    QByteArray out;
    // Reserves 70 MB up front because the reply comes to about 64 MB, so appending does not regrow
    // the buffer.
    out.reserve(70 << 20);
    out += R"({"range":{"actual_start":"1986-01-02","actual_end":"2025-08-29","interval":"1D"},"series":[)";
    for (int t = 0; t < tickerCount; ++t) {
        const QByteArray ticker = "T" + QByteArray::number(t);
        QByteArray dates, performance, prices;
        // The starting price lies between 10 and 510; first is kept so that performance can be
        // written relative to it.
        double price = 10 + rng.bounded(500.0);
        const double first = price;
        for (int i = 0; i < barCount; ++i) {
            const char *sep = i ? "," : "";
            // Each bar multiplies the price by a factor between 0.98004 and 1.02004, drifting
            // slightly upward on average.
            price *= 1 + (rng.generateDouble() - 0.499) * 0.04;
            dates += sep + QByteArray::number(504921600000LL + qint64(i) * 86400000LL);
            // Bars with i % 997 == 13 (i = 13, 1010, …, 9983, eleven per series) write null in
            // both value arrays but still keep their date.
            if (i % 997 == 13) {
                performance += sep + QByteArray("null");
                prices += sep + QByteArray("null");
                continue;
            }
            // Performance is rounded to 8 decimals and printed with at most 10 significant digits;
            // for example, a ratio of 1.123456789 becomes 0.12345679. Prices are printed with
            // exactly 2 decimals.
            performance += sep + QByteArray::number(std::round((price / first - 1) * 1e8) / 1e8, 'g', 10);
            prices += sep + QByteArray::number(std::round(price * 100) / 100, 'f', 2);
        }
        // The three arrays are built separately and then joined, so each series object is appended
        // in one piece.
        out += QByteArray(t ? ",{" : "{") + R"("ticker":")" + ticker + R"(","dates":[)" + dates + R"(],"performance":[)" + performance
            + R"(],"adjClose":[)" + prices + "]}";
    }
    out += R"(],"rankings":[)";
    for (int t = 0; t < tickerCount; ++t) {
        out += QByteArray(t ? ",{" : "{") + R"("ticker":"T)" + QByteArray::number(t)
            + R"(","net_return":1.23456789,"cagr":0.0712,"volatility":0.2134,"sharpe_ratio":0.61,"period_max_drawdown":-0.5512,)"
              R"("start_date":"1986-01-02","end_value":123.45,"market_cap":1234567890123,"preset_returns":{)";
        // One preset_returns entry is written per timeframe case; the chop removes the trailing
        // comma.
        for (kv::Timeframe tf : kv::timeframe::allCases)
            out += "\"" + kv::rawValue(tf).toLatin1() + "\":0.0123,";
        out.chop(1);
        out += "}}";
    }
    out += R"(],"skipped_tickers":["ZZZZ"],"data_freshness":{"latest_historical_timestamp":"2025-08-29T20:00:00Z",)"
           R"("latest_live_timestamp":"2025-08-29T20:15:00Z"}})";
    return out;
}

const QByteArray &reply()
{
    static const QByteArray bytes = makeReply();
    return bytes;
}

// The reply is built once through the function-local static, so its construction stays outside
// every timed loop and all readers decode identical bytes.
void run(benchmark::State &state, auto &&decode)
{
    const QByteArray &bytes = reply();
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(bytes));
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
    state.counters["MB"] = double(bytes.size()) / (1 << 20);
}

void BM_QtFromJsonOnly(benchmark::State &state)
{
    run(state, [](const QByteArray &b) { return QJsonDocument::fromJson(b); });
}

void BM_DocumentReader(benchmark::State &state)
{
    run(state, [](const QByteArray &b) {
        auto r = kv::PricesResponse::fromJsonDocument(b);
        if (!r)
            std::abort();
        return r;
    });
}

void BM_StreamingReader(benchmark::State &state)
{
    const auto read = [](const QByteArray &b) {
        auto r = kv::readPricesStreaming(b, kv::PricesResponse::maxDecodedBytes);
        // The result is checked at two levels, r and *r. If either is empty the benchmark aborts
        // instead of timing a failed decode.
        if (!r || !*r)
            std::abort();
        return r;
    };
    run(state, read);
    // What the series' arrays hold once read, beside the reply itself.
    const auto decoded = read(reply());
    // The tally counts each array's capacity, not its size, so it includes any spare room beyond
    // the stored values. It comes from one extra, untimed decode.
    std::size_t held = 0;
    for (const kv::TickerSeries &s : (*decoded)->series) {
        held += s.dates.capacity() * sizeof(s.dates[0]) + s.performance.capacity() * sizeof(s.performance[0]);
        if (s.adjClose)
            held += s.adjClose->capacity() * sizeof((*s.adjClose)[0]);
    }
    state.counters["seriesMB"] = double(held) / (1 << 20);
}

} // namespace

BENCHMARK(BM_QtFromJsonOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DocumentReader)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_StreamingReader)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
