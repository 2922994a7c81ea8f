#pragma once

#include "ui/chart/ChartMapper.h"
#include "ui/chart/ChartRules.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>

class QPainter;

namespace kv {

// Brings the pinned and hovered lines, and with them the benchmark, to the
// front: a veil over the plot and the label column, the clashing ordinary
// end labels wiped, the lines redrawn thicker on top, each with its own
// label at the line's end.
namespace HighlightLayer {

struct Inputs {
    QSet<QString> highlighted; // pinned plus hovered
    bool hoverFromChart = false;
    bool anyPinned = false;
    QList<ChartSeries> series; // every series of the chart, in order
    ChartRules::TickerColors colors;
    ChartMapper mapper;
    QHash<QString, double> placed; // ordinary end labels' centres by ticker
    bool leaders = false;
};

struct Label {
    EndLabel label;
    QColor color; // invalid: the secondary colour
};

struct Plan {
    QList<ChartSeries> lines; // the highlighted series, benchmark first
    QList<Label> labels;      // those on an ordinary label's row first
    QList<QRectF> erased;     // ordinary labels wiped
    double veil = 0;          // 0: nothing is drawn
};

Plan plan(const Inputs &inputs);
// What the veil covers: the plot and the label column.
QRectF veilRect(const ChartMapper &mapper);
// Nothing at all when the plan has no lines. Without `veiled` the veil and
// the wiped labels are left to the chart beneath (ComparisonChart::setVeil).
void draw(QPainter &painter, const Plan &plan, const Inputs &inputs, const ChartInk &ink, bool veiled = true);

} // namespace HighlightLayer
} // namespace kv
