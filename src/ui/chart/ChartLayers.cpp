/*
 * Builds the layers that sit over the returns chart, both on screen and in the exported picture.
 * highlightInputs and hoverSetup turn a ChartScene and the page's focus into the inputs of the
 * highlight and hover layers. attachChartLayers adds a highlight overlay and a hover layer to a
 * live chart, and hands the hover layer a new setup at every sceneChanged. paintExportChart draws
 * the chart, its pinned highlight and, if asked, a readout frozen at a date onto one painter,
 * without widgets.
 */
#include "ui/chart/ChartLayers.h"

#include "ui/chart/ChartHoverLayer.h"
#include "ui/chart/ChartPainter.h"
#include "ui/chart/ChartScene.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/HighlightLayer.h"

#include <QEvent>
#include <QPainter>

namespace kv {

namespace {

HighlightLayer::Inputs highlightInputs(const ChartScene &scene, const ChartFocus &focus)
{
    HighlightLayer::Inputs in;
    in.highlighted = focus.highlighted();
    in.hoverFromChart = focus.hoverFromChart();
    in.anyPinned = !focus.pinned().isEmpty();
    in.series = scene.series();
    in.colors = scene.colors;
    in.mapper = scene.mapper;
    // The highlight layer takes the placed end labels keyed through ChartRules::placedLabelMap,
    // not the plain label list.
    in.placed = ChartRules::placedLabelMap(scene.labels);
    in.leaders = scene.spread;
    return in;
}

ChartHoverLayer::Setup hoverSetup(const ChartScene &scene)
{
    ChartHoverLayer::Setup setup;
    setup.mapper = scene.mapper;
    setup.series = scene.series();
    setup.colors = scene.colors;
    setup.benchmark = scene.inputs.benchmark;
    setup.intraday = scene.inputs.intraday;
    // Each end label shrinks to its ticker and row centre, which the hover layer uses to hit
    // labels and to keep the tag off the benchmark's label.
    for (const EndLabel &label : scene.labels)
        setup.labels.append({label.ticker(), label.y});
    return setup;
}

// The highlight of the pinned and hovered lines over the chart's picture.
class HighlightOverlay : public QWidget {
public:
    explicit HighlightOverlay(ComparisonChart &chart) : QWidget(&chart), m_chart(chart)
    {
        // Mouse events fall through this overlay, so it never takes pointer input from the hover
        // layer.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        ChartFocus &focus = chart.focus();
        for (auto signal : {&ChartFocus::pinnedChanged, &ChartFocus::hoveredChanged, &ChartFocus::hoverFromChartChanged})
            connect(&focus, signal, this, &HighlightOverlay::follow);
        connect(&chart, &ComparisonChart::sceneChanged, this, &HighlightOverlay::follow);
        follow();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The scene is read only after this check; with no inputs there is nothing to highlight.
        if (!m_chart.inputs())
            return;
        const HighlightLayer::Inputs in = highlightInputs(m_chart.scene(), m_chart.focus());
        const HighlightLayer::Plan plan = HighlightLayer::plan(in);
        if (plan.lines.isEmpty())
            return;
        QPainter painter(this);
        painter.setClipPath(m_chart.scene().clip.path());
        HighlightLayer::draw(painter, plan, in, ChartInk::from(palette()), false);
    }

private:
    // The card under the chart is translucent over the page's gradient: the
    // veil is laid by fading the chart's own picture, so it is the card as
    // painted wherever it lies.
    void follow()
    {
        // A default Veil is set whenever nothing is highlighted, so a dropped highlight also lifts
        // an earlier veil.
        ComparisonChart::Veil veil;
        if (m_chart.inputs()) {
            const HighlightLayer::Plan plan = HighlightLayer::plan(highlightInputs(m_chart.scene(), m_chart.focus()));
            if (!plan.lines.isEmpty())
                veil = {plan.veil, HighlightLayer::veilRect(m_chart.scene().mapper), plan.erased};
        }
        m_chart.setVeil(veil);
        // The plan is rebuilt in paintEvent, so a repaint is all the overlay itself needs here.
        update();
    }

    ComparisonChart &m_chart;
};

} // namespace

void attachChartLayers(ComparisonChart &chart, Store &store)
{
    chart.addLayer(new HighlightOverlay(chart), ComparisonChart::Layer::highlight);
    auto *hover = new ChartHoverLayer(store, chart.focus(), &chart);
    hover->setObjectName(QStringLiteral("chartHoverLayer"));
    chart.addLayer(hover, ComparisonChart::Layer::hover);
    // A chart without inputs hands the layer an empty Setup, which clears its mapper, series and
    // labels.
    auto follow = [&chart, hover] {
        if (chart.inputs())
            hover->setSetup(hoverSetup(chart.scene()));
        else
            hover->setSetup({});
    };
    QObject::connect(&chart, &ComparisonChart::sceneChanged, hover, follow);
    // Called once here, so the layer has a setup before the first sceneChanged arrives.
    follow();
}

void paintExportChart(QPainter &painter, const QRectF &rect, const ChartInputs &inputs, const ChartFocus &focus,
                      const Store &store, std::optional<qint64> exportDate, const QPalette &palette)
{
    const ChartInk ink = ChartInk::from(palette);
    ChartOptions options;
    options.pinned = focus.pinned();
    options.exporting = true;
    // The outer save undoes the translation at the end, so the caller's painter comes back
    // unchanged.
    painter.save();
    painter.translate(rect.topLeft());
    const ChartScene scene = ChartPainter::paint(painter, inputs, options, rect.size(), ink);
    // Pinned lines stay highlighted in the picture.
    const HighlightLayer::Inputs in = highlightInputs(scene, focus);
    painter.save();
    painter.setClipPath(scene.clip.path());
    HighlightLayer::draw(painter, HighlightLayer::plan(in), in, ink);
    painter.restore();
    // The frozen readout is drawn after the clip is restored, so the plot's clip path does not cut
    // it, but it still uses the translated coordinates.
    if (exportDate)
        ChartHoverLayer::paintFixed(painter, hoverSetup(scene), *exportDate, store, focus, palette);
    painter.restore();
}

} // namespace kv
