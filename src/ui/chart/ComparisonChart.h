#pragma once

// The returns chart of the comparison page.
//
// Layers, back to front:
//   1. the static chart, painted by this widget from one cached image:
//      axes, grid and baseline; the lines (their own image, stroked off the
//      GUI thread); the end labels;
//   2. Layer::highlight widgets (veil, highlighted lines, highlight labels);
//   3. Layer::hover widgets (cursor, readout panel, nearby tag; they take
//      the pointer);
//   4. the label pager, always on top.
// A layer is any transparent QWidget handed to addLayer(): the chart makes
// it a child, keeps it covering the whole chart and stacks it by its kind.
// Layers draw from scene() (the mapper, plot rectangle, colours, end labels
// with their placed rows, whether labels are spread) and redraw on
// sceneChanged(); they read hover and pins from focus(). Nothing a layer
// does makes the chart restroke its lines.
//
// The drawing itself is ChartPainter's, a function of a ChartScene: the
// export card paints the same chart with ChartPainter::paint().

#include "model/ChartFocus.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/chart/ChartPainter.h"
#include "ui/chart/ChartScene.h"

#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

namespace kv {

class LabelPager;

class ComparisonChart : public QWidget {
    Q_OBJECT
public:
    enum class Layer { highlight, hover };

    // Built once per page: follows the store's comparison, the selected
    // list's tickers and benchmark, the log scale, the "highlightZoom"
    // feature and the focus's pins by itself.
    ComparisonChart(Store &store, ChartFocus &focus, FeatureFlags &flags, QWidget *parent = nullptr);
    ~ComparisonChart() override;

    // None while the store has no comparison.
    const std::optional<ChartInputs> &inputs() const { return m_inputs; }
    const ChartScene &scene() const { return m_scene; }
    ChartFocus &focus() const { return m_focus; }

    // The end-label page the user asked for; reset by a new comparison.
    int labelPage() const { return m_labelPage; }
    void setLabelPage(int page);
    LabelPager *pager() const { return m_pager; }

    void addLayer(QWidget *layer, Layer where);

    // The highlight's veil, laid on this chart's own picture: inside `rect`
    // the picture shows at 1 − `opacity` and not at all in `erased`, so what
    // shows through is the card beneath as it is painted, gradient and all.
    struct Veil {
        double opacity = 0; // 0: no veil
        QRectF rect;
        QList<QRectF> erased;
        bool operator==(const Veil &) const = default;
    };
    void setVeil(const Veil &veil);
    const Veil &veil() const { return m_veil; }

    // The line image of the current scene is on screen.
    bool hasLines() const;
    // How often the inputs passed the redraw test as changed, and how
    // often the scene was evaluated (inputs, data, size, pins, page, palette).
    int rebuilds() const { return m_rebuilds; }
    int evaluations() const { return m_evaluations; }
    // How many line images this chart has begun.
    int lineJobs() const { return m_lineJobs; }
    // How many of its pictures were drawn off the GUI thread, ahead of the paint.
    int composedAhead() const { return m_composedAhead; }
    // Line and data jobs of all charts that are running on other threads.
    static int runningJobs();

    QSize sizeHint() const override { return {760, 380}; }
    QSize minimumSizeHint() const override { return {240, 140}; }

signals:
    // The scene changed: layers re-read scene() and repaint.
    void sceneChanged();
    // A new line image is on screen.
    void linesShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct LineKey {
        QUuid comparison;
        QStringList tickers;
        QSizeF size;
        QRectF plot;
        ValueDomain domain;
        bool log = false;
        qreal dpr = 1;
        ChartInk ink;
        bool operator==(const LineKey &) const = default;
    };

    void follow();
    void loadData();
    void evaluate();
    void requestLines();
    void cancelLines();
    void restack();
    LineKey lineKey() const;
    bool linesStretch() const;
    qreal pixelRatio() const;

    // What the static picture is drawn from: the scene, the line image
    // (stretched from the plot it was drawn for, when that is not empty).
    struct BaseJob {
        QSize pixels;
        ChartScene scene;
        ChartInk ink;
        QImage lines;
        QRectF stretchFrom;
    };
    BaseJob baseJob();
    static void drawBase(QImage &base, const BaseJob &job);
    void composeBase();
    void composeAhead();
    void takeComposed();
    void invalidateBase();

    Store &m_store;
    ChartFocus &m_focus;
    FeatureFlags &m_flags;
    std::optional<ChartInputs> m_inputs;
    std::shared_ptr<const ChartData> m_data;
    QFuture<std::shared_ptr<const ChartData>> m_dataJob;
    ChartScene m_scene;
    int m_labelPage = 0;
    int m_rebuilds = 0;
    int m_evaluations = 0;

    // The line image shown, the key it was drawn for and the plot it was
    // drawn into; the job under way and its key.
    QImage m_lines;
    std::optional<LineKey> m_linesKey;
    QFuture<QImage> m_linesJob;
    std::optional<LineKey> m_pendingKey;
    std::shared_ptr<std::atomic_bool> m_cancelLines;
    quint64 m_generation = 0;
    int m_lineJobs = 0;
    // Runs while the chart's size changes; lines that only need to stretch
    // are drawn anew once it ends.
    QTimer *m_sizeSettle;

    QImage m_base; // axes, lines and end labels, composed in its top-left m_baseSize
    QSize m_baseSize;
    bool m_baseValid = false;
    quint64 m_baseGeneration = 0; // counts what made the picture out of date
    // The picture being drawn ahead of the paint, and what it was begun for.
    QFuture<QImage> m_composing;
    struct {
        quint64 generation = 0;
        QSize pixels;
    } m_composedFor;
    int m_composedAhead = 0;
    bool m_holdPaint = false; // skip one frame: a large comparison just arrived
    Veil m_veil;

    LabelPager *m_pager;
    QList<QPair<QPointer<QWidget>, Layer>> m_layers;
};

} // namespace kv
