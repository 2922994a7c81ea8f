#pragma once

#include "model/Comparison.h"
#include "model/TimeAxis.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <memory>

namespace kv {

// The value range a chart's vertical axis spans: returns (fractions) in
// linear mode, growth factors (1 + return, both bounds positive) in log mode.
struct ValueDomain {
    double lower = 0;
    double upper = 0;
    bool operator==(const ValueDomain &) const = default;
};

// Maps one sample of a chart line (a date and a return) into a drawing
// rectangle: x on the trading-time axis, y linear in the return or, in log
// mode, linear in log10(1 + return). Every layer of a chart maps through
// one value so that a sample lands on the same spot in all of them. An
// immutable value, cheap to copy (the axis is shared) and safe to read from
// any thread.
struct ChartMapper {
    QRectF plot;                            // y grows downward
    std::shared_ptr<const TimeAxis> axis;   // none maps every date to plot.left()
    ValueDomain y;
    bool log = false;

    // Nothing is clamped: a sample outside the domain lands outside `plot`.
    QPointF point(double epochMs, double value) const;
    QPointF point(const ChartPoint &p) const { return point(double(p.date), p.value); }
    double xOf(double epochMs) const;
    double yOf(double value) const;
    // The inverse of yOf(): the return drawn at height `y`.
    double valueAt(double y) const;
    // The polyline through the series' points in date order. Points whose
    // value is not finite are left out.
    QPainterPath path(const ChartSeries &series) const;
};

// The layout constants of the label column right of the plot.
namespace ChartScale {
inline constexpr double labelGutter = 96; // width of the end-label column
inline constexpr double labelHeight = 14; // one end-label row; the stacking pitch
} // namespace ChartScale

// The clip of the chart's hand-drawn layers: always `rect`, whatever it is
// asked to fill. The chart widens the plot by the label column for it.
struct PlotClip {
    QRectF rect;
    QPainterPath path(const QRectF & = {}) const;
};

} // namespace kv
