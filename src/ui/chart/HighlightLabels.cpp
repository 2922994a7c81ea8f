/*
 * Places label centres in the column. stacked() sorts the labels, makes a forward pass that pushes
 * each one at least a row below the last, then a backward pass that pulls them up from the bottom
 * limit. freeSlot() searches outward from a point for a centre that keeps clear of the taken ones.
 */
#include "ui/chart/HighlightLabels.h"

#include <algorithm>
#include <cmath>

namespace kv::HighlightLabels {

namespace {
constexpr double h = ChartScale::labelHeight;
}

QList<EndLabel> stacked(QList<EndLabel> labels, const QRectF &plot)
{
    ChartOrder::stacking(labels);
    if (labels.isEmpty())
        return labels;
    const double top = plot.top() + h / 2;
    const double bottom = plot.bottom() - h / 2;
    labels.first().y = std::max(top, std::min(labels.first().lineY, bottom));
    for (qsizetype i = 1; i < labels.size(); ++i)
        labels[i].y = std::max(labels.at(i - 1).y + h, std::min(labels.at(i).lineY, bottom));
    labels.last().y = std::min(labels.last().y, bottom);
    for (qsizetype i = labels.size() - 2; i >= 0; --i)
        labels[i].y = std::min(labels.at(i).y, labels.at(i + 1).y - h);
    return labels;
}

std::optional<double> freeSlot(double y, const QList<double> &taken, const QRectF &plot)
{
    const double lo = plot.top() + h / 2;
    const double hi = plot.bottom() - h / 2;
    if (!std::isfinite(y))
        return std::nullopt;
    const double start = std::min(hi, std::max(lo, y));
    const auto accepted = [&](double c) {
        if (c < lo || c > hi)
            return false;
        return std::all_of(taken.begin(), taken.end(), [&](double t) { return std::abs(c - t) >= h; });
    };
    // Candidates are whole pixels from the clamped start, with below (larger y) tried before
    // above; going as far as the plot's height reaches both limits from any start.
    for (double d = 0; d <= plot.height(); d += 1) {
        if (accepted(start + d))
            return start + d;
        if (accepted(start - d))
            return start - d;
    }
    return std::nullopt;
}

} // namespace kv::HighlightLabels
