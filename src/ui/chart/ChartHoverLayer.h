#pragma once

#include "model/ChartFocus.h"
#include "store/Store.h"
#include "ui/chart/ChartHover.h"
#include "ui/chart/HoverDrawing.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace kv {

class HoverRun;

// The top layer of the returns chart: follows the pointer over the plot and
// the label column, publishes the hovered line or label to the page's focus,
// pins with a click, and draws the cursor line, the ranked readout panel and
// the tag of the line under the pointer. Lies over the whole chart; the lines
// beneath are a cached picture, so a pointer move repaints only the old and
// new cursor, panel and tag rectangles.
class ChartHoverLayer : public QWidget {
    Q_OBJECT
public:
    // What the chart hands the layer each time it lays out.
    struct Setup {
        ChartMapper mapper; // in this layer's coordinates
        QList<ChartSeries> series;
        ChartHover::Colors colors;
        QString benchmark;
        bool intraday = false;
        QList<ChartHover::LabelSpot> labels;
    };

    ChartHoverLayer(Store &store, ChartFocus &focus, QWidget *parent = nullptr);
    ~ChartHoverLayer() override;

    // A new plot width restarts the scripted hover (KESTRELVIEW_HOVER).
    void setSetup(Setup setup);
    const Setup &setup() const { return m_setup; }

    // The pointer, as a real move would report it.
    void pointerAt(QPointF p);
    void pointerLeft();

    const ChartHover::Tracker &tracker() const { return m_tracker; }
    // What the layer draws now (for tests).
    struct Frame {
        std::optional<qint64> shown;
        QRectF cursor;
        QRectF panel;
        QList<ChartHover::ReadoutRow> rows;
        HoverDrawing::PanelLayout layout; // the panel's texts, from its content origin
        std::optional<HoverDrawing::Tag> tag;
        // Where it draws, shadows included.
        QRegion region() const;
    };
    Frame frame() const;
    // The region repainted by the last change.
    const QRegion &lastRepaint() const { return m_lastRepaint; }

    // The readout panel of the exported chart: at the top-left corner,
    // frozen at `date`, no cursor line, no tag.
    static void paintFixed(QPainter &painter, const Setup &setup, qint64 date, const Store &store,
                           const ChartFocus &focus, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    static Frame frameFor(const Setup &setup, const ChartHover::Tracker &tracker, const Store &store,
                          const ChartFocus &focus, std::optional<qint64> fixedDate);
    static void paintFrame(QPainter &painter, const Frame &frame, const Setup &setup,
                           const ChartHover::Nearby &nearby, const HoverDrawing::Ink &ink);
    void refresh();
    void startAutomation();

    Store &m_store;
    ChartFocus &m_focus;
    Setup m_setup;
    ChartHover::Tracker m_tracker;
    Frame m_frame;
    QRegion m_lastRepaint;
    std::optional<qreal> m_automationWidth;
    // Where the pointer rests, while it is over the layer.
    std::optional<QPointF> m_pointer;
    QPointer<HoverRun> m_run;
};

} // namespace kv
