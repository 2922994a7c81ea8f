#include "SampleNames.h"

#include "store/TickerSuggestions.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The sample market's 15,000 tickers: real listings and generated ones with
// company, fund and ETF names.
const QHash<QString, kv::TickerInfo> &universe()
{
    static const auto u = [] {
        kv::test::SampleMarket market({.universeSize = 15000});
        return sampleNames(market);
    }();
    return u;
}

void BM_Suggestions(benchmark::State &state, const QString &query)
{
    const auto &all = universe();
    qsizetype found = 0;
    for (auto _ : state) {
        const auto result = kv::tickerSuggestions(all, query, {}, 8);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["results"] = double(found);
    state.counters["universe"] = double(all.size());
}

// One letter: many prefix matches, no name search.
BENCHMARK_CAPTURE(BM_Suggestions, one_letter, u"a"_s)->Unit(benchmark::kMicrosecond);
// Two letters: a few prefix matches.
BENCHMARK_CAPTURE(BM_Suggestions, two_letters, u"ap"_s)->Unit(benchmark::kMicrosecond);
// Three letters and more: every name is searched as well.
BENCHMARK_CAPTURE(BM_Suggestions, three_letters, u"app"_s)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Suggestions, word, u" energy "_s)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Suggestions, no_match, u"qxzv"_s)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
