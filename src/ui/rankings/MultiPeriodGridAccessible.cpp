/*
 * Reads the grid to assistive tools as a table whose columns match the header cells: ticker,
 * average rank, beats, then one per chosen period. Line index -1 is the benchmark line and 0
 * upward are the other lines. line() maps both onto the grid's lists and gives null outside them.
 * Cell text is built from each line's drawn form, so it reads what the painted row shows.
 */
#include "ui/rankings/RankedLinesAccessible.h"

#include "model/Format.h"
#include "ui/rankings/GridRow.h"
#include "ui/rankings/MultiPeriodGrid.h"

namespace kv {

namespace {

// Read as: ticker, average rank, beats, then one cell per compared period.
class MultiPeriodGridAccessible : public RankedLinesAccessible {
public:
    explicit MultiPeriodGridAccessible(MultiPeriodGrid *grid)
        : RankedLinesAccessible(grid, QStringLiteral("Multi-period returns"))
    {
    }

    const MultiPeriodGrid *grid() const { return static_cast<const MultiPeriodGrid *>(canvas()); }
    const MultiPeriodGrid::Line *line(int index) const
    {
        // -1 stands for the benchmark line, when the grid has one.
        if (index < 0)
            return grid()->benchmarkLine() ? &*grid()->benchmarkLine() : nullptr;
        return index < grid()->otherLines().size() ? &grid()->otherLines().at(index) : nullptr;
    }

    QString headerName(int column) const override { return grid()->headerTitle(column); }

    // The first column holds the line names, so it has no column title, though its header is still
    // named.
    QString columnTitle(int column) const override { return column == 0 ? QString() : grid()->headerTitle(column); }

    // Columns and header cells share one numbering, so a header action sorts that column.
    std::optional<int> headerCell(int column) const override { return column; }

    QString lineName(int index) const override
    {
        const MultiPeriodGrid::Line *l = line(index);
        return l ? l->row.ticker : QString();
    }

    QString cellText(int index, int column) const override
    {
        const MultiPeriodGrid::Line *l = line(index);
        if (!l)
            return {};
        const MultiPeriodGrid::DrawnLine drawn = l->drawn();
        switch (column) {
        case 0: return drawn.ticker;
        case 1: return GridRow::averageText(drawn.averageRank);
        case 2:
            // Reads as "3 of 8", or "none" when either count is missing.
            return drawn.beats && drawn.beatsOf ? QStringLiteral("%1 of %2").arg(*drawn.beats).arg(*drawn.beatsOf)
                                                : QStringLiteral("none");
        default: break;
        }
        // Period columns start at 3, in the order the periods are chosen.
        const QString raw = rawValue(grid()->layout().periods.at(column - 3));
        const auto value = drawn.returns.constFind(raw);
        if (value == drawn.returns.cend())
            return QStringLiteral("NA");
        QString text = Format::percent(*value, true);
        const auto rank = drawn.ranks.constFind(raw);
        const auto total = drawn.totals.constFind(raw);
        if (rank != drawn.ranks.cend() && total != drawn.totals.cend())
            text += QStringLiteral(", rank %1 of %2").arg(*rank).arg(*total);
        return text;
    }
};

} // namespace

QAccessibleInterface *makeMultiPeriodGridAccessible(QObject *object)
{
    return new MultiPeriodGridAccessible(static_cast<MultiPeriodGrid *>(object));
}

} // namespace kv
