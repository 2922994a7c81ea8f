/*
 * Turns rank rows into the multi-period grid's lines and lays out its columns. lines() ranks every
 * row within each chosen period by return, best first, then averages each row's ranks and counts
 * the periods in which it beat the benchmark row. sorted() orders those lines for a Sort and
 * always puts lines without a key last. Sort::choose records header clicks, and GridLayout fits
 * the period columns into a width and maps an x back to a period. Every return is read through
 * presetReturn, so a non-finite return counts as missing in ranks, beats and sort keys alike.
 */
#include "ui/rankings/MultiPeriodGridModel.h"

#include "model/TextOrder.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

using Model = MultiPeriodGridModel;

// Gives the number sorted() orders a line by, or none to send the line to the end. Returns and
// shares beaten are negated so that an ascending sort puts the best first. The ticker kind yields
// none here because sorted() handles it before calling this.
std::optional<double> sortKey(const Model::Line &line, const Model::SortKey &key)
{
    switch (key.kind) {
    case Model::SortKey::Kind::averageRank:
        return line.averageRank;
    case Model::SortKey::Kind::beats:
        if (!line.beats)
            return std::nullopt;
        // Example: 3 of 4 gives -0.75 and 1 of 4 gives -0.25, so 3 of 4 comes first ascending.
        // max(of, 1) keeps the divisor nonzero; lines() only sets beats when of > 0.
        return -(double(line.beats->count) / double(std::max(line.beats->of, 1)));
    case Model::SortKey::Kind::period:
        if (const auto r = Model::presetReturn(line.row, key.period))
            return -*r;
        return std::nullopt;
    case Model::SortKey::Kind::ticker:
        break;
    }
    return std::nullopt;
}

} // namespace

// The key above negates returns and shares beaten, so the flag runs
// against the values for those columns.
bool MultiPeriodGridModel::Sort::valuesAscending() const
{
    const bool negated = key.kind == SortKey::Kind::period || key.kind == SortKey::Kind::beats;
    return negated ? !ascending : ascending;
}

void MultiPeriodGridModel::Sort::choose(SortKey chosen)
{
    // SortKey equality compares the period only for Kind::period, so clicking a different period's
    // header counts as a new key and starts ascending.
    if (chosen == key) {
        ascending = !ascending;
        return;
    }
    key = chosen;
    ascending = true;
}

qreal MultiPeriodGridModel::periodWidth(qreal gridWidth, qsizetype periods, qreal minimum)
{
    // Each period gets an even share of what the fixed columns and both insets leave. Example:
    // width 1000 and 3 periods gives (1000 - 20 - 116 - 84 - 96) / 3 = 228. max(periods, 1) avoids
    // a division by zero when no period is chosen.
    const qreal share = (gridWidth - 2 * inset - tickerWidth - averageWidth - beatsWidth) / qreal(std::max<qsizetype>(periods, 1));
    const qreal floor = std::max<qreal>(40, minimum);
    // The share is clamped between the floor and max(112, floor). With the default minimum, 228
    // becomes 112 and 30 becomes 40. A minimum of 150 yields 150 whatever the share.
    return std::min<qreal>(std::max<qreal>(112, floor), std::max(floor, share));
}

// periods is declared before periodWidth, so it is already filled from the moved list when
// periods.size() is read in the next initializer.
MultiPeriodGridModel::GridLayout::GridLayout(QList<Timeframe> chosen, qreal gridWidth, qreal minimumPeriodWidth)
    : periods(std::move(chosen)),
      periodWidth(MultiPeriodGridModel::periodWidth(gridWidth, periods.size(), minimumPeriodWidth))
{
}

std::optional<Timeframe> MultiPeriodGridModel::GridLayout::period(qreal x) const
{
    // NaN fails every comparison, so it is rejected here explicitly. Any x left of periodsLeft
    // lies over the ticker, average or beats columns.
    if (std::isnan(x) || x < periodsLeft)
        return std::nullopt;
    // Example: periodWidth 112 and x = 306 + 250 gives trunc(2.23) = 2, the third chosen period.
    // An x past the last column gives none.
    const double index = std::trunc((x - periodsLeft) / periodWidth);
    if (index < 0 || index >= double(periods.size()))
        return std::nullopt;
    return periods.at(qsizetype(index));
}

std::optional<double> MultiPeriodGridModel::presetReturn(const RankRow &row, Timeframe period)
{
    // Returns are keyed by the period's raw value, not by the Timeframe itself.
    const auto found = row.presetReturns.constFind(rawValue(period));
    if (found == row.presetReturns.cend() || !std::isfinite(*found))
        return std::nullopt;
    return *found;
}

QList<MultiPeriodGridModel::Line> MultiPeriodGridModel::lines(const QList<RankRow> &all, const QString &benchmark,
                                                               const QList<Timeframe> &periods)
{
    QList<Line> out;
    out.reserve(all.size());
    for (const RankRow &row : all)
        out.append(Line{row, {}, std::nullopt, std::nullopt});

    std::vector<std::pair<qsizetype, double>> pairs;
    for (Timeframe p : periods) {
        pairs.clear();
        for (qsizetype i = 0; i < out.size(); ++i)
            if (const auto r = presetReturn(out.at(i).row, p))
                pairs.emplace_back(i, *r);
        // The stable sort orders returns descending, so the highest return gets rank 1 and equal
        // returns keep input order. A rank's total counts only the rows with a finite return in
        // that period.
        std::ranges::stable_sort(pairs, [](const auto &a, const auto &b) { return a.second > b.second; });
        for (size_t k = 0; k < pairs.size(); ++k)
            out[pairs[k].first].ranks.insert(p, Rank{int(k) + 1, int(pairs.size())});
    }

    // The first row whose ticker matches the benchmark. When no row matches, this is end() and no
    // line gets a beats value.
    const auto benchmarkRow = std::ranges::find_if(all, [&](const RankRow &row) { return row.ticker == benchmark; });
    for (Line &line : out) {
        int sum = 0, count = 0;
        for (Timeframe p : periods) {
            if (const auto rank = line.ranks.constFind(p); rank != line.ranks.cend())
                sum += rank->rank, ++count;
        }
        // The average covers only the periods in which the line has a rank. Ranks 1 and 3 give
        // 2.0, and no rank in any chosen period leaves the average as none.
        if (count > 0)
            line.averageRank = double(sum) / double(count);
        if (line.row.ticker == benchmark || benchmarkRow == all.end())
            continue;
        Beats beats;
        for (Timeframe p : periods) {
            const auto mine = presetReturn(line.row, p);
            const auto theirs = presetReturn(*benchmarkRow, p);
            // A period counts toward `of` only when both this row and the benchmark row have a
            // return in it. An equal return is not a beat. Example: 4, 2 against 3, 2 gives 1 of
            // 2.
            if (!mine || !theirs)
                continue;
            ++beats.of;
            if (*mine > *theirs)
                ++beats.count;
        }
        // When `of` is 0, beats stays none, and sortKey then places the line last for the beats
        // column.
        if (beats.of > 0)
            line.beats = beats;
    }
    return out;
}

QList<MultiPeriodGridModel::Line> MultiPeriodGridModel::sorted(QList<Line> lines, Sort sort)
{
    if (sort.key.kind == SortKey::Kind::ticker) {
        // Tickers compare by code point. Descending reverses the stable ascending order, so lines
        // with equal tickers also come out reversed.
        std::ranges::stable_sort(lines, [](const Line &a, const Line &b) { return codePointLess(a.row.ticker, b.row.ticker); });
        if (!sort.ascending)
            std::ranges::reverse(lines);
        return lines;
    }
    QList<std::pair<double, Line>> keyed;
    QList<Line> keyless;
    // The lines are moved out of the by-value parameter, which is not read again.
    for (Line &line : lines) {
        if (const auto key = sortKey(line, sort.key))
            keyed.append({*key, std::move(line)});
        else
            keyless.append(std::move(line));
    }
    std::ranges::stable_sort(keyed, [](const auto &a, const auto &b) { return a.first < b.first; });
    // Only the keyed lines are reversed, so keyless lines stay at the end in input order whichever
    // way the sort runs.
    if (!sort.ascending)
        std::ranges::reverse(keyed);
    QList<Line> out;
    out.reserve(keyed.size() + keyless.size());
    for (auto &[key, line] : keyed)
        out.append(std::move(line));
    out.append(std::move(keyless));
    return out;
}

MultiPeriodGridModel::DrawnLine MultiPeriodGridModel::Line::drawn() const
{
    DrawnLine out;
    out.ticker = row.ticker;
    // All of the row's returns are copied, including non-finite ones and periods that were not
    // chosen. Ranks and totals are copied only for the chosen periods that gave a rank.
    out.returns = row.presetReturns;
    for (auto it = ranks.cbegin(); it != ranks.cend(); ++it) {
        out.ranks.insert(rawValue(it.key()), it->rank);
        out.totals.insert(rawValue(it.key()), it->total);
    }
    out.averageRank = averageRank;
    // beats and beatsOf are either both set or both left empty.
    if (beats) {
        out.beats = beats->count;
        out.beatsOf = beats->of;
    }
    return out;
}

} // namespace kv
