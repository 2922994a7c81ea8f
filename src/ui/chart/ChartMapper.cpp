/*
 * Maps chart samples to drawing coordinates. x is the sample's time-axis position as a fraction of
 * the axis span; y is a fraction of the value domain, taken linearly or on log10(1 + return).
 * valueAt inverts yOf, path joins the mapped points, and PlotClip returns its fixed rectangle.
 */
#include "ui/chart/ChartMapper.h"

#include <algorithm>
#include <cmath>

namespace kv {

double ChartMapper::xOf(double epochMs) const
{
    const double span = axis ? axis->span() : 0.0;
    // With no axis or an empty span, every date lands on the plot's left edge.
    const double fx = span > 0 ? axis->position(epochMs) / span : 0.0;
    return plot.left() + plot.width() * fx;
}

double ChartMapper::yOf(double value) const
{
    // A flat or inverted domain draws every value at mid-height.
    double fy = 0.5;
    if (log) {
        const double lo = std::log10(y.lower);
        const double hi = std::log10(y.upper);
        // Returns at or below -1 are floored to a growth of 0.001 so log10 stays finite. For
        // example, domain [1, 2] with value 0.4142 gives fy 0.5, which is mid-plot.
        if (hi > lo)
            fy = (std::log10(std::max(0.001, 1 + value)) - lo) / (hi - lo);
    } else if (y.upper > y.lower) {
        fy = (value - y.lower) / (y.upper - y.lower);
    }
    return plot.bottom() - fy * plot.height();
}

double ChartMapper::valueAt(double yPos) const
{
    // With no height, the lower bound comes back as a return: in log mode that means the growth
    // factor minus 1.
    if (plot.height() <= 0)
        return log ? y.lower - 1 : y.lower;
    const double fy = (plot.bottom() - yPos) / plot.height();
    if (log) {
        const double lo = std::log10(y.lower);
        const double hi = std::log10(y.upper);
        return std::pow(10.0, lo + fy * (hi - lo)) - 1;
    }
    return y.lower + fy * (y.upper - y.lower);
}

QPointF ChartMapper::point(double epochMs, double value) const
{
    return {xOf(epochMs), yOf(value)};
}

QPainterPath ChartMapper::path(const ChartSeries &series) const
{
    QPainterPath out;
    // Non-finite points are skipped without breaking the line, so their neighbours are joined
    // directly.
    bool started = false;
    for (const ChartPoint &p : series.points) {
        if (!std::isfinite(p.value))
            continue;
        const QPointF q = point(p);
        if (started) {
            out.lineTo(q);
        } else {
            out.moveTo(q);
            started = true;
        }
    }
    return out;
}

QPainterPath PlotClip::path(const QRectF &) const
{
    QPainterPath out;
    out.addRect(rect);
    return out;
}

} // namespace kv
