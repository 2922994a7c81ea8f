#pragma once

#include "model/Comparison.h"
#include "model/TimeAxis.h"
#include "ui/chart/ChartAxes.h"
#include "ui/chart/ChartMapper.h"
#include "ui/chart/ChartRules.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>

#include <memory>

namespace kv {

// What a returns chart derives from one comparison alone: its trading-time
// axis and each series' value range. Building it walks every point (201
// series of 10,000 points for 40 years), so the page does it off the GUI
// thread; the result is immutable and shared.
struct ChartData {
    Comparison comparison;
    std::shared_ptr<const TimeAxis> axis;
    QList<SeriesExtent> extents;  // one per series, in series order

    // Any thread.
    static std::shared_ptr<const ChartData> build(const Comparison &comparison);
};

// What a drawing of the chart depends on besides its inputs and its data.
struct ChartOptions {
    QSet<QString> pinned;   // the focus's pins: priority labels, zoom
    int labelPage = 0;      // the requested end-label page, never clamped
    bool exporting = false; // an export card: no pager
};

// One evaluation of the returns chart for a size: the plot rectangle, the
// mapper, the axis marks, the colours and the end labels, all from the same
// inputs so that every layer lands on the same points. A plain value; the
// page's chart view, the export card and tests build it the same way.
struct ChartScene {
    ChartInputs inputs;
    std::shared_ptr<const ChartData> data;
    QSizeF size;
    ChartMapper mapper;              // mapper.plot is the plot rectangle
    PlotClip clip;                   // the plot and the label column, from x 0
    QList<double> yMarks;            // axis values (growth factors in log mode)
    QList<TimeAxis::Tick> xTicks;
    ChartRules::TickerColors colors;
    double lineWidth = 1.8;
    QList<EndLabel> labels;          // in label order (top to bottom)
    bool spread = false;             // zoomed to pins: labels spread, leaders drawn
    int page = 0;
    int pages = 1;
    bool showsPager = false;
    QPointF pagerCenter;             // middle of the bottom row of the label column

    QRectF plot() const { return mapper.plot; }
    const QList<ChartSeries> &series() const;
    double baseline() const { return inputs.logScale ? 1.0 : 0.0; }

    // Line width by the number of series, benchmark included.
    static double lineWidthFor(qsizetype seriesCount);
    // The fonts of the axis labels and of the end labels.
    static QFont axisFont(bool major = false);
    static QFont labelTickerFont();
    static QFont labelValueFont();

    // The evaluation for a drawing `size` points large. Without data the
    // scene has a plot but no lines, labels or marks.
    static ChartScene build(const ChartInputs &inputs, std::shared_ptr<const ChartData> data, QSizeF size,
                            const ChartOptions &options, const ChartInk &ink);
};

} // namespace kv
