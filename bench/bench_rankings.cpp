// What a header click on the rankings table costs: listing 201 rows in the
// new order and ranking them in the six metric columns (the goal is well
// under a millisecond), for each of the eight value columns in turn.
#include "ui/rankings/RankingTableModel.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

QList<kv::RankRow> rows201()
{
    QList<kv::RankRow> rows;
    for (int i = 0; i < 201; ++i) {
        kv::RankRow row;
        row.ticker = QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
        row.name = QStringLiteral("Company %1").arg(i);
        const double wave = std::sin(i * 1.7) * 0.6;
        row.netReturn = i % 37 == 5 ? std::nullopt : std::optional(wave);
        row.vsBenchmark = wave - 0.1;
        row.cagr = wave / 2;
        row.volatility = 0.1 + std::abs(std::cos(i * 0.3));
        row.sharpe = i % 29 == 3 ? std::nan("") : wave * 2;
        row.maxDrawdown = -std::abs(std::sin(i * 0.7));
        row.price = 10 + i;
        row.marketCap = 1e9 * i;
        row.incomplete = i % 41 == 7;
        rows.append(row);
    }
    return rows;
}

void BM_HeaderClick(benchmark::State &state)
{
    const QList<kv::RankRow> all = kv::RankingTableModel::allRows(rows201(), std::nullopt);
    kv::RankingTableModel::Sort sort;
    size_t next = 1;
    for (auto _ : state) {
        // Each click a new column of the eight value columns.
        sort.click(kv::RankingTableModel::allColumns[next]);
        next = next % 8 + 1;
        const kv::RankingTableModel::ColumnRanks ranks(all);
        const QList<kv::RankRow> listed = kv::RankingTableModel::sorted(all, sort);
        benchmark::DoNotOptimize(ranks);
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_HeaderClick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
