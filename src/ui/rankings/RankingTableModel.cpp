/*
 * Computes the rankings table's model without drawing anything: column titles and help topics, a
 * column's value in a row, per-metric ranks, column widths for a table width, header-click sorting
 * and row order. The view builds ColumnRanks from the rows and a Layout from its width, adjusting
 * the Layout with widen and narrowTo. It orders the rows from allRows through sorted. Values that
 * are not finite go through value() and count as missing everywhere, so they are neither ranked
 * nor sorted among real values.
 */
#include "ui/rankings/RankingTableModel.h"

#include "model/TextOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kv {

namespace {

using Column = RankingTableModel::Column;

constexpr double inf = std::numeric_limits<double>::infinity();

// Missing values sort below everything, except volatility's, which sort above.
double sortKey(const RankRow &row, Column column)
{
    // Under the default sorts (descending for return-like metrics, ascending for volatility),
    // these keys put missing values at the end of the listing.
    return RankingTableModel::value(row, column).value_or(column == Column::volatility ? inf : -inf);
}

} // namespace

// Hashes the enum through its integer so that Column can key a QHash.
size_t qHash(RankingTableModel::Column column, size_t seed) noexcept { return ::qHash(int(column), seed); }

bool RankingTableModel::isMetric(Column column)
{
    return std::ranges::find(metrics, column) != metrics.end();
}

QString RankingTableModel::title(Column column, const QString &benchmark)
{
    switch (column) {
    case Column::ticker: return QStringLiteral("Ticker");
    case Column::price: return QStringLiteral("Price");
    case Column::marketCap: return QStringLiteral("Mkt Cap");
    case Column::netReturn: return QStringLiteral("Return");
    case Column::vsBenchmark: return QStringLiteral("vs ") + benchmark;
    case Column::cagr: return QStringLiteral("CAGR");
    case Column::volatility: return QStringLiteral("Volatility");
    case Column::sharpe: return QStringLiteral("Sharpe");
    case Column::maxDrawdown: return QStringLiteral("Max DD");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<HelpTopic> RankingTableModel::help(Column column)
{
    switch (column) {
    case Column::netReturn: return HelpTopic::netReturn;
    case Column::vsBenchmark: return HelpTopic::vsBenchmark;
    case Column::cagr: return HelpTopic::cagr;
    case Column::volatility: return HelpTopic::volatility;
    case Column::sharpe: return HelpTopic::sharpe;
    case Column::maxDrawdown: return HelpTopic::maxDrawdown;
    // The ticker, price and market cap columns have no help topic.
    default: return std::nullopt;
    }
}

std::optional<double> RankingTableModel::value(const RankRow &row, Column column)
{
    std::optional<double> v;
    switch (column) {
    case Column::ticker: return std::nullopt;
    case Column::price: v = row.price; break;
    case Column::marketCap: v = row.marketCap; break;
    case Column::netReturn: v = row.netReturn; break;
    case Column::vsBenchmark: v = row.vsBenchmark; break;
    case Column::cagr: v = row.cagr; break;
    case Column::volatility: v = row.volatility; break;
    case Column::sharpe: v = row.sharpe; break;
    case Column::maxDrawdown: v = row.maxDrawdown; break;
    }
    // NaN and the infinities become missing values here.
    if (v && !std::isfinite(*v))
        return std::nullopt;
    return v;
}

RankingTableModel::ColumnRanks::ColumnRanks(const QList<RankRow> &rows)
{
    // The ticker pointers stay valid because `rows` outlives the loop that uses them.
    std::vector<std::pair<const QString *, double>> pairs;
    pairs.reserve(size_t(rows.size()));
    for (Column column : metrics) {
        pairs.clear();
        for (const RankRow &row : rows) {
            if (row.incomplete)
                continue;
            if (const auto v = value(row, column))
                pairs.emplace_back(&row.ticker, column == Column::volatility ? -*v : *v);
        }
        // The stable sort keeps input order among ties, so tied values still get distinct,
        // consecutive ranks.
        std::ranges::stable_sort(pairs, [](const auto &a, const auto &b) { return a.second > b.second; });
        StringMap<int> &byTicker = ranks[column];
        // Ranks are 1-based positions in the sorted list; for example, values 0.3, 0.1 and 0.2 get
        // ranks 1, 3 and 2.
        byTicker.reserve(qsizetype(pairs.size()));
        // A ticker listed twice keeps its first (better) rank.
        for (size_t i = pairs.size(); i-- > 0;)
            byTicker.insert(*pairs[i].first, int(i) + 1);
        // The total counts every ranked value, including a repeated ticker's extra entries; a
        // column with no values gets total 0.
        totals[column] = int(pairs.size());
    }
}

std::optional<std::pair<int, int>> RankingTableModel::ColumnRanks::rankOf(Column column, const QString &ticker) const
{
    const auto columnRanks = ranks.constFind(column);
    const auto total = totals.constFind(column);
    // A default-constructed ColumnRanks has no columns, so every query on it gives nullopt.
    if (columnRanks == ranks.cend() || total == totals.cend())
        return std::nullopt;
    const int *rank = columnRanks->find(ticker);
    if (!rank)
        return std::nullopt;
    return std::pair{*rank, *total};
}

RankingTableModel::Layout::Layout(qreal width, bool multiples)
{
    const auto clamp = [](qreal x, qreal lo, qreal hi) { return std::min(hi, std::max(lo, x)); };
    // Worked for width 900 without multiples: available is 844, reserve is clamp(168.8) = 190,
    // metric is clamp(490 / 6) ≈ 81.7, and identity is 190, so the total comes to exactly 900.
    const qreal available = width - 2 * inset - rank;
    fitWidth = width;
    // The extra width goes to the vs-benchmark column alone, to make room for the multiple text.
    extra = multiples ? 96 : 0;
    const qreal reserve = clamp(0.2 * available, 190, 240);
    metric = clamp((available - price - marketCap - reserve - extra) / 6, 80, 130);
    vsBenchmark = metric + extra;
    // The identity column takes what is left but never goes below 150, so on narrow widths the
    // total exceeds the width.
    identity = std::max<qreal>(150, available - price - marketCap - 5 * metric - vsBenchmark);
}

qreal RankingTableModel::Layout::width(Column column) const
{
    qreal computed = metric;
    switch (column) {
    case Column::ticker: computed = identity; break;
    case Column::price: computed = price; break;
    case Column::marketCap: computed = marketCap; break;
    case Column::vsBenchmark: computed = vsBenchmark; break;
    default: break;
    }
    // A column is its computed width less what it gave up, but never narrower than what it needs.
    return std::max(computed - given[size_t(column)], needed[size_t(column)]);
}

void RankingTableModel::Layout::narrowTo(const std::array<qreal, 9> &comfortable)
{
    qreal excess = total() - fitWidth;
    // Walking in column order makes the ticker column give up width first.
    for (Column column : allColumns) {
        if (excess <= 0)
            break;
        const qreal floor = column == Column::ticker        ? 150
                            : column == Column::price       ? price
                            : column == Column::marketCap   ? marketCap
                            : column == Column::vsBenchmark ? 80 + extra
                                                            : 80;
        const size_t i = size_t(column);
        // Price and market cap have floors equal to their computed widths, so they never give
        // anything up.
        const qreal keep = std::max({floor, comfortable[i], needed[i]});
        const qreal take = std::min(width(column) - keep, excess);
        if (take <= 0)
            continue;
        // Given amounts accumulate, so a later call narrows further from the current widths.
        given[i] += take;
        excess -= take;
    }
}

void RankingTableModel::Layout::widen(Column column, qreal width)
{
    qreal &need = needed[size_t(column)];
    // The need only grows, so lowering it requires a new Layout.
    need = std::max(need, width);
}

qreal RankingTableModel::Layout::total() const
{
    qreal sum = 2 * inset + rank;
    for (Column column : allColumns)
        sum += width(column);
    return sum;
}

qreal RankingTableModel::Layout::left(Column column) const
{
    // For example, left(price) is 10 + 36 + the identity width.
    qreal x = inset + rank;
    for (Column c : allColumns) {
        if (c == column)
            break;
        x += width(c);
    }
    return x;
}

void RankingTableModel::Sort::click(Column clicked)
{
    if (clicked == column) {
        ascending = !ascending;
        return;
    }
    column = clicked;
    // A new column starts ascending for the ticker (A to Z) and for volatility (lowest first), and
    // descending otherwise.
    ascending = clicked == Column::ticker || clicked == Column::volatility;
}

QList<RankRow> RankingTableModel::allRows(const QList<RankRow> &rows, const std::optional<RankRow> &benchmarkRow)
{
    // Rows are matched by ticker, so a benchmark already among the rows is not added a second
    // time.
    if (!benchmarkRow
        || std::ranges::any_of(rows, [&](const RankRow &row) { return row.ticker == benchmarkRow->ticker; }))
        return rows;
    QList<RankRow> out;
    out.reserve(rows.size() + 1);
    out.append(*benchmarkRow);
    out.append(rows);
    return out;
}

QList<RankRow> RankingTableModel::sorted(const QList<RankRow> &all, Sort sort)
{
    std::vector<qsizetype> order(size_t(all.size()));
    std::iota(order.begin(), order.end(), 0);
    if (sort.column == Column::ticker) {
        std::ranges::stable_sort(order, [&](qsizetype a, qsizetype b) {
            return codePointLess(all.at(a).ticker, all.at(b).ticker);
        });
    } else {
        std::vector<double> keys(order.size());
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = sortKey(all.at(qsizetype(i)), sort.column);
        // The sort runs over indices with keys computed once per row, so ties keep their input
        // order.
        std::ranges::stable_sort(order, [&](qsizetype a, qsizetype b) { return keys[size_t(a)] < keys[size_t(b)]; });
    }
    // Reversing after the sort puts ties in reverse input order when the sort is descending.
    if (!sort.ascending)
        std::ranges::reverse(order);
    // Incomplete rows last, whatever the sort.
    std::ranges::stable_partition(order, [&](qsizetype i) { return !all.at(i).incomplete; });
    QList<RankRow> out;
    out.reserve(all.size());
    for (qsizetype i : order)
        out.append(all.at(i));
    return out;
}

} // namespace kv
