/*
 * Exposes the rankings table to assistive technology, reading every line and cell straight from
 * the table's benchmark line, other lines, ranks and multiples setting. Column 0 is the rank
 * column, and column n stands for RankingTableModel::allColumns[n - 1]. Line index -1 is the
 * benchmark line, and indexes from 0 are the other lines in listing order. A cell's text is its
 * formatted value, then the benchmark multiple where shown, then its rank among the ranked rows.
 */
#include "ui/rankings/RankedLinesAccessible.h"

#include "model/Format.h"
#include "ui/rankings/RankingRow.h"
#include "ui/rankings/RankingTable.h"

namespace kv {

namespace {

using Column = RankingTableModel::Column;

// Read as: "#", "Ticker" (ticker and name), then one cell per sortable column.
class RankingTableAccessible : public RankedLinesAccessible {
public:
    explicit RankingTableAccessible(RankingTable *table) : RankedLinesAccessible(table, QStringLiteral("Rankings")) {}

    const RankingTable *table() const { return static_cast<const RankingTable *>(canvas()); }
    // Column 0, the rank column, has no model column; column 1 is the ticker and column 9 the
    // maximum drawdown.
    static std::optional<Column> columnAt(int column)
    {
        if (column < 1)
            return std::nullopt;
        return RankingTableModel::allColumns[size_t(column - 1)];
    }
    // Gives null when the benchmark line is asked for but absent, or when the index is past the
    // last other line.
    const RankingTable::Line *line(int index) const
    {
        if (index < 0)
            return table()->benchmarkLine() ? &*table()->benchmarkLine() : nullptr;
        return index < table()->otherLines().size() ? &table()->otherLines().at(index) : nullptr;
    }

    QString headerName(int column) const override
    {
        const auto c = columnAt(column);
        if (!c)
            return QStringLiteral("Rank");
        // The benchmark's ticker, from line -1, names the comparison column, as in "vs SPY".
        return c == Column::ticker ? QStringLiteral("Ticker and name") : RankingTableModel::title(*c, tickerOf(-1));
    }

    QString columnTitle(int column) const override
    {
        const auto c = columnAt(column);
        if (!c)
            return QStringLiteral("Rank");
        return c == Column::ticker ? QString() : RankingTableModel::title(*c, tickerOf(-1));
    }

    std::optional<int> headerCell(int column) const override
    {
        // The table's header cells leave out the rank column, so they run one behind the
        // accessible columns.
        return column < 1 ? std::nullopt : std::optional(column - 1);
    }

    QString lineName(int index) const override
    {
        const RankingTable::Line *l = line(index);
        if (!l)
            return {};
        return l->row.name.isEmpty() ? l->row.ticker : l->row.ticker + u' ' + l->row.name;
    }

    QString cellText(int index, int column) const override
    {
        const RankingTable::Line *l = line(index);
        if (!l)
            return {};
        const RankRow &row = l->row;
        const auto c = columnAt(column);
        if (!c)
            return QString::number(l->rank);
        // An empty formatted price or market cap is read as "none" rather than as silence.
        const auto orNone = [](const QString &text) { return text.isEmpty() ? QStringLiteral("none") : text; };
        switch (*c) {
        case Column::ticker: return lineName(index);
        case Column::price: return orNone(Format::price(row.price));
        case Column::marketCap: return orNone(Format::marketCap(row.marketCap).value_or(QString()));
        default: break;
        }
        // An incomplete row reads "NA" in every metric column, while its price and market cap are
        // still read.
        if (row.incomplete)
            return QStringLiteral("NA");
        QString text = RankingRow::metricText(row, *c);
        // Only non-benchmark lines get a multiple, and only while the table shows multiples and
        // Format produces one for the two returns.
        if (*c == Column::vsBenchmark && table()->multiples() && index >= 0)
            if (const auto multiple = Format::benchmarkMultiple(row.netReturn, table()->benchmarkLine()
                                                                                   ? table()->benchmarkLine()->row.netReturn
                                                                                   : std::nullopt,
                                                                tickerOf(-1)))
                text += QStringLiteral(", ") + multiple->text;
        // Read as, for example, "12.4%, rank 2 of 15"; unranked values get no suffix.
        if (const auto rank = table()->ranks().rankOf(*c, row.ticker))
            text += QStringLiteral(", rank %1 of %2").arg(rank->first).arg(rank->second);
        return text;
    }
};

} // namespace

QAccessibleInterface *makeRankingTableAccessible(QObject *object)
{
    // The object must be a RankingTable, because the cast is not checked.
    return new RankingTableAccessible(static_cast<RankingTable *>(object));
}

} // namespace kv
