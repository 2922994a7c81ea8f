/*
 * Chooses which end labels the label column shows and on which rows, in two modes built on
 * HighlightLabels. Both split the candidates with split() and size the column with capacity().
 * placed() pages the ordinary lines under a fixed block of benchmark and pinned labels. spread()
 * gives each ordinary label a free row near its line end, or leaves it out.
 */
#include "ui/chart/EndLabels.h"

#include "ui/chart/HighlightLabels.h"

#include <algorithm>
#include <cmath>

namespace kv::EndLabels {

namespace {

constexpr double h = ChartScale::labelHeight;

struct Split {
    QList<EndLabel> priority; // benchmark or pinned, in candidate order
    QList<EndLabel> others;   // by return
};

// Priority labels keep the order they came in; only the others are re-sorted, best return first.
Split split(const QList<EndLabel> &candidates, const QSet<QString> &pinned)
{
    Split out;
    for (const EndLabel &l : candidates) {
        if (l.series.isBenchmark || pinned.contains(l.ticker()))
            out.priority.append(l);
        else
            out.others.append(l);
    }
    ChartOrder::byReturn(out.others);
    return out;
}

} // namespace

int capacity(double plotHeight)
{
    // A NaN or infinite height gives one row, so the division below only sees finite heights; a
    // height of 6.5 rows gives 6, and half a row gives 1.
    if (!std::isfinite(plotHeight))
        return 1;
    return std::max(1, int(std::floor(plotHeight / h)));
}

Placement placed(const QList<EndLabel> &candidates, const QSet<QString> &pinned, int page, const QRectF &plot)
{
    const int cap = capacity(plot.height());
    Split parts = split(candidates, pinned);
    const QList<EndLabel> top = parts.priority.mid(0, cap);
    if (top.size() + parts.others.size() <= cap)
        return {HighlightLabels::stacked(top + parts.others, plot), 0, 1};

    // The priority block repeats on every page and one row goes to the pager. With cap 5, one
    // pinned line and ten others, that is 3 per page over 4 pages, and page 9 clamps to page 3,
    // which shows only the tenth other. This branch always has others, so pages is at least 1 and
    // the clamp range is valid.
    const int perPage = std::max(1, cap - 1 - int(top.size()));
    const int pages = int((parts.others.size() + perPage - 1) / perPage);
    const int shown = std::clamp(page, 0, pages - 1);
    QList<EndLabel> visible = top + parts.others.mid(qsizetype(shown) * perPage, perPage);
    // Priority labels alone can fill every row, so cutting to cap − 1 keeps the pager's row free;
    // the stack is laid out in the plot minus that bottom row.
    visible = visible.mid(0, std::max(1, cap - 1));
    const QRectF shortened(plot.left(), plot.top(), plot.width(), std::max(0.0, plot.height() - h));
    return {HighlightLabels::stacked(visible, shortened), shown, pages};
}

QList<EndLabel> spread(const QList<EndLabel> &candidates, const QSet<QString> &pinned, const QRectF &plot)
{
    const int cap = capacity(plot.height());
    Split parts = split(candidates, pinned);
    QList<EndLabel> placed = HighlightLabels::stacked(parts.priority.mid(0, cap), plot);
    QList<double> taken;
    for (const EndLabel &l : placed)
        taken.append(l.y);
    for (EndLabel l : parts.others) {
        // Lines ending above or below the plot get no label here.
        if (l.lineY < plot.top() || l.lineY > plot.bottom())
            continue;
        const std::optional<double> row = HighlightLabels::freeSlot(l.lineY, taken, plot);
        if (!row || std::abs(*row - l.lineY) > 3 * h)
            continue;
        l.y = *row;
        placed.append(l);
        taken.append(*row);
    }
    return placed;
}

} // namespace kv::EndLabels
