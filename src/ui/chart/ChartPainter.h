#pragma once

#include "ui/chart/ChartScene.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPolygonF>

#include <atomic>

class QPainter;

namespace kv {

// The chart's drawing, as functions of a scene that paint into any
// QPainter: the page's chart view, the export card and tests all use them.
namespace ChartPainter {

// Everything the line layer needs, copied so that it can be stroked on
// another thread while the view changes.
struct LineJob {
    QList<ChartSeries> series;   // in draw order (benchmarks last)
    QList<QColor> colors;        // one per series
    QList<bool> dashed;          // one per series
    ChartMapper mapper;
    double width = 1.8;
    double dashedWidth = 0;      // of the dashed lines; 0 for `width`
    QList<qreal> dash{5, 4};     // a dashed line's on and off lengths, in points
    QRectF clip;                 // the plot and the label column
    QSizeF size;                 // of the drawing, in points
    qreal devicePixelRatio = 1;
};

LineJob lineJob(const ChartScene &scene, const ChartInk &ink, qreal devicePixelRatio);

// A pen for a chart line; a dashed one is `dash` (on, off) in points
// whatever the width.
QPen linePen(const QColor &color, double width, bool dashed, const QList<qreal> &dash = {5, 4});

// The polyline of a series with the points that fall into one device
// pixel column reduced to the first, lowest, highest and last of them.
QPolygonF linePoints(const ChartSeries &series, const ChartMapper &mapper, qreal devicePixelRatio);
QPainterPath linePath(const ChartSeries &series, const ChartMapper &mapper, qreal devicePixelRatio);

// Strokes every line; stops early once `cancelled` is set.
void paintLines(QPainter &painter, const LineJob &job, const std::atomic_bool *cancelled = nullptr);
// The lines alone on a transparent image of the job's size and pixel ratio;
// a null image when cancelled. Any thread.
QImage renderLines(const LineJob &job, const std::atomic_bool *cancelled = nullptr);

// The grid lines with their value and date labels, and the baseline.
void paintAxes(QPainter &painter, const ChartScene &scene, const ChartInk &ink);
// The end labels (dot at the line's end, ticker and return), clipped to
// the plot and the label column.
void paintEndLabels(QPainter &painter, const ChartScene &scene, const ChartInk &ink);
// The whole chart without interactive parts: axes, lines (from `lines`
// when given, stroked in place otherwise) and end labels.
void paintChart(QPainter &painter, const ChartScene &scene, const ChartInk &ink, const QImage *lines = nullptr);
// The chart of `inputs` at `size`, all drawn at once (no pager, lines
// stroked in place), as the export card needs it. Returns the scene drawn,
// for the layers drawn over it.
ChartScene paint(QPainter &painter, const ChartInputs &inputs, const ChartOptions &options, QSizeF size,
                 const ChartInk &ink);

} // namespace ChartPainter
} // namespace kv
