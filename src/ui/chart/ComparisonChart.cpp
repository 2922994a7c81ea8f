#include "ui/chart/ComparisonChart.h"
#include "ui/chart/ChartAccessibility.h"
#include "ui/common/PaintedAccessible.h"

#include "platform/WorkerPool.h"
#include "ui/chart/LabelPager.h"
#include "ui/common/KeptImage.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstring>

#include <cmath>

namespace kv {

namespace {

// Up to this many points the chart's data are built at once: quicker than
// a round trip through the thread pool, and no frame without lines.
constexpr qsizetype syncPointLimit = 40000;

qsizetype pointCount(const Comparison &comparison)
{
    qsizetype n = 0;
    for (const ChartSeries &s : comparison.series)
        n += s.points.size();
    return n;
}

std::atomic_int g_runningJobs{0};

// Counts a job while it runs.
struct JobCount {
    JobCount() { ++g_runningJobs; }
    ~JobCount() { --g_runningJobs; }
    JobCount(const JobCount &) = delete;
    JobCount &operator=(const JobCount &) = delete;
};

} // namespace

int ComparisonChart::runningJobs() { return g_runningJobs.load(); }

ComparisonChart::ComparisonChart(Store &store, ChartFocus &focus, FeatureFlags &flags, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_focus(focus),
      m_flags(flags),
      m_sizeSettle(new QTimer(this)),
      m_pager(new LabelPager([this](int page) { setLabelPage(page); }, this))
{
    // A drag of the window's edge resizes the chart at every frame: a line
    // image begun for one step would be thrown away at the next.
    m_sizeSettle->setObjectName(QStringLiteral("sizeSettle"));
    m_sizeSettle->setSingleShot(true);
    m_sizeSettle->setInterval(120);
    connect(m_sizeSettle, &QTimer::timeout, this, &ComparisonChart::requestLines);
    installChartAccessibility();
    setAccessibleName(QStringLiteral("Returns chart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pager->hide();
    connect(&m_store, &Store::comparisonChanged, this, &ComparisonChart::follow);
    connect(&m_store, &Store::selectionChanged, this, &ComparisonChart::follow);
    connect(&m_store, &Store::listsChanged, this, &ComparisonChart::follow);
    connect(&m_store, &Store::viewPeriodsChanged, this, &ComparisonChart::follow);
    connect(&m_store, &Store::logScaleChanged, this, &ComparisonChart::follow);
    connect(&m_flags, &FeatureFlags::switchesChanged, this, &ComparisonChart::follow);
    // The pins choose the priority labels and, zoomed, the domain.
    connect(&m_focus, &ChartFocus::pinnedChanged, this, &ComparisonChart::evaluate);
    follow();
}

ComparisonChart::~ComparisonChart()
{
    // No work outlives the chart: stop the line job and wait for both jobs.
    cancelLines();
    m_linesJob.waitForFinished();
    m_dataJob.waitForFinished();
    m_composing.waitForFinished();
}

void ComparisonChart::follow()
{
    std::optional<ChartInputs> next;
    if (const std::optional<Comparison> &comparison = m_store.comparison()) {
        const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
        next = ChartInputs{*comparison,
                           list ? list->tickers : QStringList{},
                           list ? list->benchmark : QString(),
                           comparison->interval == QLatin1String("15min"),
                           m_store.logScale(),
                           m_flags.isEnabled(Feature::highlightZoom)};
    }
    if (next == m_inputs)
        return;
    const bool newComparison = !next || !m_inputs || next->comparison.id != m_inputs->comparison.id;
    m_inputs = std::move(next);
    ++m_rebuilds;
    if (newComparison) {
        m_labelPage = 0;
        // A large comparison arrives with much of the page: the chart draws
        // in the frame after, not in that one.
        m_holdPaint = m_inputs && pointCount(m_inputs->comparison) > syncPointLimit;
        loadData();
    }
    evaluate();
}

void ComparisonChart::loadData()
{
    m_data.reset();
    if (!m_inputs)
        return;
    const Comparison &comparison = m_inputs->comparison;
    if (pointCount(comparison) <= syncPointLimit) {
        m_data = ChartData::build(comparison);
        return;
    }
    auto *watcher = new QFutureWatcher<std::shared_ptr<const ChartData>>(this);
    const QUuid id = comparison.id;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        // A comparison that is no longer shown: drop it.
        if (!m_inputs || m_inputs->comparison.id != id || watcher->future().isCanceled())
            return;
        m_data = watcher->result();
        evaluate();
    });
    // Begun once this turn's layout and paint are done: begun at once, the
    // job would take a core from them, for a whole time slice of the scheduler.
    afterPaint(watcher, [this, watcher, comparison, id] {
        if (!m_inputs || m_inputs->comparison.id != id) {
            watcher->deleteLater();
            return;
        }
        m_dataJob = runInBackground([comparison] {
            const JobCount running;
            return ChartData::build(comparison);
        });
        watcher->setFuture(m_dataJob);
    });
}

void ComparisonChart::setLabelPage(int page)
{
    if (page == m_labelPage)
        return;
    m_labelPage = page;
    evaluate();
}

void ComparisonChart::evaluate()
{
    ++m_evaluations;
    if (m_inputs) {
        const ChartOptions options{m_focus.pinned(), m_labelPage, false};
        m_scene = ChartScene::build(*m_inputs, m_data, QSizeF(size()), options, ChartInk::from(palette()));
    } else {
        m_scene = ChartScene{};
    }
    m_pager->setVisible(m_scene.showsPager);
    if (m_scene.showsPager) {
        m_pager->setPages(m_scene.page, m_scene.pages);
        m_pager->centerAt(m_scene.pagerCenter);
        m_pager->raise();
    }
    requestLines();
    invalidateBase();
    update();
    emit sceneChanged();
}

qreal ComparisonChart::pixelRatio() const { return devicePixelRatioF(); }

ComparisonChart::LineKey ComparisonChart::lineKey() const
{
    return LineKey{m_scene.inputs.comparison.id,
                   m_scene.inputs.tickers,
                   m_scene.size,
                   m_scene.plot(),
                   m_scene.mapper.y,
                   m_scene.inputs.logScale,
                   pixelRatio(),
                   ChartInk::from(palette())};
}

bool ComparisonChart::hasLines() const { return m_scene.data && m_linesKey && *m_linesKey == lineKey(); }

bool ComparisonChart::linesStretch() const
{
    // Only the geometry changed since the lines were drawn.
    return m_linesKey && m_scene.data && m_linesKey->comparison == m_scene.inputs.comparison.id
           && m_linesKey->domain == m_scene.mapper.y && m_linesKey->log == m_scene.inputs.logScale
           && m_linesKey->tickers == m_scene.inputs.tickers && m_linesKey->ink == ChartInk::from(palette())
           && !m_linesKey->plot.isEmpty();
}

void ComparisonChart::cancelLines()
{
    if (m_cancelLines)
        m_cancelLines->store(true);
    m_cancelLines.reset();
    m_pendingKey.reset();
}

void ComparisonChart::requestLines()
{
    if (!m_scene.data || size().isEmpty()) {
        cancelLines();
        return;
    }
    const LineKey key = lineKey();
    if ((m_linesKey && *m_linesKey == key) || (m_pendingKey && *m_pendingKey == key))
        return;
    cancelLines();
    // While the size changes the last lines are stretched onto the plot;
    // they are drawn anew once the size holds.
    if (m_sizeSettle->isActive() && linesStretch())
        return;
    m_pendingKey = key;
    m_cancelLines = std::make_shared<std::atomic_bool>(false);
    const quint64 generation = ++m_generation;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, key] {
        watcher->deleteLater();
        // Size, data or options changed since the job began: drop its image.
        if (generation != m_generation || !m_pendingKey || !(*m_pendingKey == key))
            return;
        const QImage image = watcher->result();
        m_pendingKey.reset();
        m_cancelLines.reset();
        if (image.isNull())
            return;
        m_lines = image;
        m_linesKey = key;
        invalidateBase();
        update();
        emit linesShown();
    });
    // The job owns copies of everything it reads, and no pointer to the
    // chart. It begins once this turn is done, like the data's.
    afterPaint(watcher, [this, watcher, generation, job = ChartPainter::lineJob(m_scene, key.ink, key.dpr),
                         cancel = m_cancelLines] {
        if (generation != m_generation) {
            watcher->deleteLater();
            return;
        }
        ++m_lineJobs;
        m_linesJob = runInBackground([job, cancel] {
            const JobCount running;
            return ChartPainter::renderLines(job, cancel.get());
        });
        watcher->setFuture(m_linesJob);
    });
}

ComparisonChart::BaseJob ComparisonChart::baseJob()
{
    const qreal dpr = pixelRatio();
    BaseJob job;
    job.pixels = (QSizeF(size()) * dpr).toSize();
    // Room for the chart as wide as its screen: a window dragged wider
    // never makes a new picture (and has the system hand over all its pages
    // in one frame).
    const QSize room = screen() ? (QSizeF(screen()->size()) * dpr).toSize() : QSize();
    keepLargeEnough(m_base, job.pixels, QImage::Format_ARGB32_Premultiplied, dpr, room);
    job.scene = m_scene;
    job.ink = ChartInk::from(palette());
    if (hasLines()) {
        job.lines = m_lines;
    } else if (linesStretch()) {
        // Only the geometry changed: the last lines are stretched onto the
        // new plot until their redraw arrives.
        job.lines = m_lines;
        job.stretchFrom = m_linesKey->plot;
    }
    return job;
}

void ComparisonChart::drawBase(QImage &base, const BaseJob &job)
{
    if (job.pixels.isEmpty())
        return;
    // Cleared a row at a time: the raster engine would hand a fill this
    // tall to its thread pool, and waking it costs more than the clearing.
    for (int y = 0; y < job.pixels.height(); ++y)
        std::memset(base.scanLine(y), 0, size_t(job.pixels.width()) * sizeof(QRgb));
    QPainter p(&base);
    const ChartScene &scene = job.scene;
    ChartPainter::paintAxes(p, scene, job.ink);
    if (!job.lines.isNull() && job.stretchFrom.isEmpty()) {
        p.drawImage(QPointF(0, 0), job.lines);
    } else if (!job.lines.isNull()) {
        const QRectF from = job.stretchFrom, to = scene.plot();
        p.save();
        p.setClipRect(scene.clip.rect);
        QTransform t;
        t.translate(to.left(), to.top());
        t.scale(to.width() / from.width(), to.height() / from.height());
        t.translate(-from.left(), -from.top());
        p.setTransform(t, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QPointF(0, 0), job.lines);
        p.restore();
    }
    ChartPainter::paintEndLabels(p, scene, job.ink);
}

void ComparisonChart::composeBase()
{
    const BaseJob job = baseJob();
    m_baseSize = job.pixels;
    m_baseValid = true;
    drawBase(m_base, job);
}

void ComparisonChart::composeAhead()
{
    // A new picture is begun off this thread as soon as it is wanted (a
    // resize lays the page out before it paints it), so that the frame
    // finds it ready; the paint waits for it, or draws it itself.
    if (!isVisible() || m_holdPaint || m_composing.isRunning() || size().isEmpty())
        return;
    takeComposed();
    BaseJob job = baseJob();
    m_composedFor = {m_baseGeneration, job.pixels};
    ++m_composedAhead;
    m_composing = QtConcurrent::run(&framePool(), [image = std::exchange(m_base, QImage()), job = std::move(job)]() mutable {
        drawBase(image, job);
        return image;
    });
}

void ComparisonChart::takeComposed()
{
    if (!m_composing.isValid())
        return;
    QImage image = m_composing.result();
    m_composing = {};
    // Kept even when the chart has moved on since: its memory serves the next.
    m_base = std::move(image);
    if (m_composedFor.generation == m_baseGeneration) {
        m_baseSize = m_composedFor.pixels;
        m_baseValid = true;
    }
}

void ComparisonChart::invalidateBase()
{
    m_baseValid = false;
    ++m_baseGeneration;
    composeAhead();
}

void ComparisonChart::paintEvent(QPaintEvent *event)
{
    if (m_holdPaint) {
        m_holdPaint = false;
        QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
        return;
    }
    takeComposed();
    if (!m_baseValid || m_baseSize != (QSizeF(size()) * pixelRatio()).toSize())
        composeBase();
    QPainter p(this);
    const QRect r = event->rect();
    const qreal dpr = m_base.devicePixelRatio();
    const auto drawBase = [&] {
        p.drawImage(QRectF(r), m_base, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    };
    if (m_veil.opacity <= 0) {
        drawBase();
        return;
    }
    QPainterPath all, veiled, erased;
    all.addRect(QRectF(r));
    veiled.addRect(m_veil.rect);
    for (const QRectF &e : m_veil.erased)
        erased.addRect(e);
    p.setClipPath(all.subtracted(veiled));
    drawBase();
    p.setClipPath(veiled.subtracted(erased));
    p.setOpacity(1 - m_veil.opacity);
    drawBase();
}

void ComparisonChart::setVeil(const Veil &veil)
{
    if (veil == m_veil)
        return;
    update(QRegion(m_veil.rect.toAlignedRect()) + QRegion(veil.rect.toAlignedRect()));
    m_veil = veil;
}

void ComparisonChart::resizeEvent(QResizeEvent *)
{
    for (const auto &[layer, kind] : m_layers)
        if (layer)
            layer->setGeometry(rect());
    m_sizeSettle->start();
    evaluate();
}

void ComparisonChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        evaluate();
}

void ComparisonChart::addLayer(QWidget *layer, Layer where)
{
    a11y::setDecorative(layer);
    layer->setParent(this);
    layer->setGeometry(rect());
    layer->show();
    m_layers.append({layer, where});
    restack();
}

void ComparisonChart::restack()
{
    for (Layer kind : {Layer::highlight, Layer::hover})
        for (const auto &[layer, k] : m_layers)
            if (layer && k == kind)
                layer->raise();
    m_pager->raise();
}

} // namespace kv
