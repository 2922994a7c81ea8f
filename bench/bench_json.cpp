/*
 * Times a strict, typed read of a generated records document against Qt's plain parse of the same
 * bytes, both at 10,000 records. makeDocument builds the bytes once per benchmark, outside the
 * timed loop. BM_StrictRead then walks every record through kv::json's accessors and sums two of
 * the fields, so the read results are used.
 */
#include "model/Json.h"

#include <benchmark/benchmark.h>

// Strict reading of a records document against Qt's own parse of the same bytes.
static QByteArray makeDocument(int records)
{
    QByteArray out = "{\"items\":[";
    for (int i = 0; i < records; ++i) {
        if (i)
            out += ',';
        // Record i holds name "T<i>", value i × 1.5 and count i; for example, record 3 is
        // {"name":"T3","value":4.5,"count":3,"flag":true}.
        out += "{\"name\":\"T" + QByteArray::number(i) + "\",\"value\":" + QByteArray::number(i * 1.5)
            + ",\"count\":" + QByteArray::number(i) + ",\"flag\":true}";
    }
    out += "]}";
    return out;
}

static void BM_QtParseOnly(benchmark::State &state)
{
    const QByteArray doc = makeDocument(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(doc));
    state.SetBytesProcessed(qint64(state.iterations()) * doc.size());
}
BENCHMARK(BM_QtParseOnly)->Arg(10000);

static void BM_StrictRead(benchmark::State &state)
{
    const QByteArray doc = makeDocument(int(state.range(0)));
    for (auto _ : state) {
        // The flag field is never read; each record contributes value + count to the sum, and its
        // name is only kept alive.
        auto r = kv::json::read<double>(doc, [](const kv::json::Object &root) {
            double sum = 0;
            const auto items = root.array(QLatin1StringView("items"));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const auto o = items.object(i);
                sum += o.number(QLatin1StringView("value")) + double(o.integer(QLatin1StringView("count")));
                benchmark::DoNotOptimize(o.string(QLatin1StringView("name")));
            }
            return sum;
        });
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * doc.size());
}
BENCHMARK(BM_StrictRead)->Arg(10000);

BENCHMARK_MAIN();
