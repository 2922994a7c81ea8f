/*
 * Turns a comparison into chart geometry in two stages. ChartData::build does the size-independent
 * work once: it builds the time axis and one value extent per series. ChartScene::build then lays
 * the chart out for a given size. It takes the y domain from the extents (only pinned series when
 * zooming), y marks for the plot height, and a left margin from the widest mark label. It then
 * sets the mapper and clip, and finally the colours, line width and end labels, either spread or
 * paged.
 */
#include "ui/chart/ChartScene.h"
#include "model/KeptWidths.h"

#include "ui/chart/EndLabels.h"
#include "ui/common/PageStyle.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr double topInset = 8;      // room for the top mark's label
constexpr double axisGap = 6;       // between the y labels and the plot
constexpr double xLabelGap = 4;     // between the plot and the x labels
constexpr double xTickSpacing = 70;

bool anyZoomed(const QList<SeriesExtent> &extents, const QSet<QString> &zoom)
{
    // An extent whose any is false never counts, so pins on series without values leave the labels
    // paged.
    return std::any_of(extents.begin(), extents.end(),
                       [&](const SeriesExtent &e) { return e.any && zoom.contains(e.ticker); });
}

} // namespace

std::shared_ptr<const ChartData> ChartData::build(const Comparison &comparison)
{
    auto data = std::make_shared<ChartData>();
    data->comparison = comparison;
    data->axis = std::make_shared<const TimeAxis>(comparison);
    data->extents.reserve(comparison.series.size());
    for (const ChartSeries &s : comparison.series)
        data->extents.append(SeriesExtent::of(s));
    return data;
}

const QList<ChartSeries> &ChartScene::series() const
{
    // A static empty list keeps the returned reference valid when the scene has no data.
    static const QList<ChartSeries> none;
    return data ? data->comparison.series : none;
}

double ChartScene::lineWidthFor(qsizetype seriesCount)
{
    // Up to 30 series draw at 1.8, 31 to 100 at 1.1 and more at 0.9, so 201 series give 0.9.
    return seriesCount <= 30 ? 1.8 : seriesCount <= 100 ? 1.1 : 0.9;
}

QFont ChartScene::axisFont(bool major)
{
    QFont font = TimeAxis::tickFont(major);
    if (!major)
        font.setFamilies({QStringLiteral("DejaVu Sans")}); // tabular digits
    return font;
}

QFont ChartScene::labelTickerFont() { return style::monospaced(10, QFont::Bold); }
QFont ChartScene::labelValueFont() { return style::monoDigits(10, QFont::Medium); }

ChartScene ChartScene::build(const ChartInputs &inputs, std::shared_ptr<const ChartData> data, QSizeF size,
                             const ChartOptions &options, const ChartInk &ink)
{
    ChartScene scene;
    scene.inputs = inputs;
    scene.data = data;
    scene.size = size;
    const bool log = inputs.logScale;
    const QList<SeriesExtent> noExtents;
    const QList<SeriesExtent> &extents = data ? data->extents : noExtents;
    const QSet<QString> zoom = inputs.zoomsToPinned ? options.pinned : QSet<QString>{};
    const ValueDomain domain = ChartAxes::yDomain(extents, zoom, log);
    // The bottom room is the major font's height rounded up, plus 6: a height of 15.3 gives 16 + 4
    // + 2 = 22.
    const double bottom = std::ceil(QFontMetricsF(axisFont(true)).height()) + xLabelGap + 2;
    const double plotHeight = std::max(0.0, size.height() - topInset - bottom);
    scene.yMarks = ChartAxes::yTicks(domain, log, plotHeight);

    const QFont yFont = axisFont();
    double labelWidth = 0;
    // The left margin depends on the marks' labels, so the marks are computed first from
    // plotHeight alone.
    for (double v : scene.yMarks)
        labelWidth = std::max(labelWidth, keptAdvance(yFont, ChartAxes::yMarkLabel(v, log)));
    const double left = std::ceil(labelWidth) + axisGap;
    const QRectF plot(left, topInset, std::max(0.0, size.width() - left - ChartScale::labelGutter),
                      plotHeight);
    scene.mapper = ChartMapper{plot, data ? data->axis : nullptr, domain, log};
    // The clip begins at x 0 and runs through the label gutter, spanning only the plot's height.
    scene.clip = PlotClip{QRectF(0, plot.top(), plot.right() + ChartScale::labelGutter, plot.height())};
    // Without data the scene still has its plot, mapper and clip, with a null axis in the mapper.
    if (!data)
        return scene;

    scene.xTicks = data->axis->ticks(plot.width(), xTickSpacing);
    scene.colors = ChartRules::colorMap(scene.series(), inputs.tickers, ink);
    scene.lineWidth = lineWidthFor(scene.series().size());

    const QList<EndLabel> candidates = ChartRules::endLabelCandidates(scene.series(), scene.mapper);
    scene.spread = inputs.zoomsToPinned && anyZoomed(extents, options.pinned);
    if (scene.spread) {
        scene.labels = EndLabels::spread(candidates, options.pinned, plot);
    } else {
        EndLabels::Placement placement = EndLabels::placed(candidates, options.pinned, options.labelPage, plot);
        scene.labels = std::move(placement.labels);
        // The page comes from the placement, not straight from options.labelPage.
        scene.page = placement.page;
        scene.pages = placement.pages;
    }
    // In spread mode pages stays at its default of 1, so no pager shows.
    scene.showsPager = scene.pages >= 2 && !options.exporting;
    scene.pagerCenter = QPointF(plot.right() + 0.5 * ChartScale::labelGutter, plot.bottom() - 0.5 * ChartScale::labelHeight);
    return scene;
}

} // namespace kv
