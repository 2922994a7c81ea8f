#include "ui/chart/ChartHoverLayer.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

namespace kv {

// One run of the scripted hover, owned by its layer: it dies with the layer,
// so no wait can end on a destroyed one. A run cancelled by a new plot width
// finishes as the script says: a label is still hovered, a line is not, and
// a sweep makes its remaining moves at once.
class HoverRun : public QObject {
public:
    HoverRun(ChartHoverLayer &layer, ChartHover::Script::Step step, QRectF plot)
        : QObject(&layer), m_layer(layer), m_step(step), m_plot(plot)
    {
        setObjectName(QStringLiteral("hoverRun"));
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &HoverRun::fire);
        m_timer.start(m_step.waitMs);
    }

    void cancel()
    {
        m_timer.stop();
        using Kind = ChartHover::Script::Step::Kind;
        if (m_step.kind == Kind::label)
            m_layer.pointerAt(m_step.point);
        if (m_step.kind == Kind::sweep)
            while (m_sweep < ChartHover::Script::sweepSteps)
                m_layer.pointerAt(ChartHover::Script::sweepPoint(m_plot, m_sweep++));
        deleteLater();
    }

private:
    void fire()
    {
        using Kind = ChartHover::Script::Step::Kind;
        if (m_step.kind != Kind::sweep) {
            m_layer.pointerAt(m_step.point);
            deleteLater();
            return;
        }
        m_layer.pointerAt(ChartHover::Script::sweepPoint(m_plot, m_sweep++));
        if (m_sweep < ChartHover::Script::sweepSteps)
            m_timer.start(ChartHover::Script::sweepStepMs);
        else
            deleteLater();
    }

    ChartHoverLayer &m_layer;
    ChartHover::Script::Step m_step;
    QRectF m_plot;
    QTimer m_timer;
    int m_sweep = 0;
};

ChartHoverLayer::ChartHoverLayer(Store &store, ChartFocus &focus, QWidget *parent)
    : QWidget(parent), m_store(store), m_focus(focus),
      m_tracker(focus, [this](ChartHover::Tracker::Cursor c) {
          setCursor(c == ChartHover::Tracker::Cursor::pointingHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
      })
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    // The panel's rows follow the pins, the comparison and the universe.
    connect(&m_focus, &ChartFocus::pinnedChanged, this, &ChartHoverLayer::refresh);
    connect(&m_store, &Store::universeChanged, this, &ChartHoverLayer::refresh);
    connect(&m_store, &Store::comparisonChanged, this, &ChartHoverLayer::refresh);
    // The page moved under the pointer, and the scroll dropped the hover:
    // the panel, cursor and tag go with it, and the next pointer move (once
    // the page rests) brings all of them back, on the same line too.
    connect(&m_focus, &ChartFocus::scrollStarted, this, [this] {
        m_tracker.end();
        refresh();
    });
}

ChartHoverLayer::~ChartHoverLayer() = default;

void ChartHoverLayer::setSetup(Setup setup)
{
    m_setup = std::move(setup);
    m_tracker.setMapper(m_setup.mapper);
    m_tracker.setSeries(m_setup.series, m_setup.colors);
    m_tracker.setLabels(m_setup.labels);
    // The lines moved under a resting pointer (a resize, new prices): the
    // tag and the hovered line follow them, as a pointer move would.
    if (m_pointer)
        m_tracker.update(*m_pointer);
    refresh();
    const qreal width = m_setup.mapper.plot.width();
    if (m_automationWidth != width) {
        m_automationWidth = width;
        startAutomation();
    }
}

void ChartHoverLayer::startAutomation()
{
    if (m_run)
        m_run->cancel();
    if (!qEnvironmentVariableIsSet("KESTRELVIEW_HOVER"))
        return;
    const auto plan = ChartHover::Script::parse(qEnvironmentVariable("KESTRELVIEW_HOVER"));
    const auto step = ChartHover::Script::choose(plan, m_setup.labels, m_setup.series, m_setup.mapper);
    using Kind = ChartHover::Script::Step::Kind;
    if (step.kind == Kind::none)
        return;
    if (step.kind == Kind::position) {
        pointerAt(step.point);
        return;
    }
    m_run = new HoverRun(*this, step, m_setup.mapper.plot);
}

void ChartHoverLayer::pointerAt(QPointF p)
{
    m_pointer = p;
    m_tracker.update(p);
    refresh();
}

void ChartHoverLayer::pointerLeft()
{
    m_pointer.reset();
    m_tracker.end();
    refresh();
}

void ChartHoverLayer::mouseMoveEvent(QMouseEvent *event) { pointerAt(event->position()); }

void ChartHoverLayer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_tracker.tap();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ChartHoverLayer::leaveEvent(QEvent *event)
{
    pointerLeft();
    QWidget::leaveEvent(event);
}

// The wheel scrolls the page under a pointer that does not move: the layer
// looks again where the pointer is once the page has moved (and the focus
// knows it is scrolling), as a pointer move would.
void ChartHoverLayer::wheelEvent(QWheelEvent *event)
{
    event->ignore();
    const QPointF global = event->globalPosition();
    QTimer::singleShot(0, this, [this, global] {
        if (rect().contains(mapFromGlobal(global).toPoint()))
            pointerAt(mapFromGlobal(global));
    });
}

QRegion ChartHoverLayer::Frame::region() const
{
    QRegion r;
    if (!shown)
        return r;
    // Shadows reach past the cards; the tag's marker lies outside its card.
    if (!cursor.isEmpty())
        r += cursor.toAlignedRect();
    r += panel.adjusted(-12, -12, 12, 16).toAlignedRect();
    if (tag) {
        r += tag->rect.adjusted(-8, -8, 8, 10).toAlignedRect();
        r += QRectF(tag->point - QPointF(6, 6), QSizeF(12, 12)).toAlignedRect();
    }
    return r;
}

ChartHoverLayer::Frame ChartHoverLayer::frameFor(const Setup &setup, const ChartHover::Tracker &tracker,
                                                 const Store &store, const ChartFocus &focus,
                                                 std::optional<qint64> fixedDate)
{
    Frame f;
    f.shown = fixedDate ? fixedDate : tracker.date();
    if (!f.shown)
        return f;
    const QRectF &plot = setup.mapper.plot;
    const auto caps = ChartHover::currentCaps(store.comparison(), store.universe(), QDateTime::currentDateTimeUtc());
    f.rows = ChartHover::readout(setup.series, setup.colors, setup.benchmark, focus.pinned(), caps, plot.height(),
                                 *f.shown, fixedDate ? std::nullopt : tracker.hoveredLine());
    // No series has a point there (every ticker failed): no card, no cursor,
    // no date of its own.
    if (f.rows.isEmpty())
        return {};
    f.layout = HoverDrawing::panelLayout(*f.shown, setup.intraday, f.rows);
    f.panel = ChartHover::panelRect(plot, tracker.cursorX(), fixedDate.has_value(), f.rows.size(), f.layout.width);
    if (!fixedDate && setup.mapper.axis)
        f.cursor = HoverDrawing::cursorLine(plot, setup.mapper.axis->position(double(*f.shown)), setup.mapper.axis->span());
    if (!fixedDate) {
        QList<QRectF> avoid{f.panel};
        for (const ChartHover::LabelSpot &label : setup.labels)
            if (label.ticker == setup.benchmark)
                avoid.append(QRectF(plot.right() + 5, label.y - ChartScale::labelHeight / 2,
                                    ChartScale::labelGutter - 5, ChartScale::labelHeight));
        f.tag = HoverDrawing::tagLayout(tracker.nearbyLines(), store.universe(), plot, avoid);
    }
    return f;
}

ChartHoverLayer::Frame ChartHoverLayer::frame() const
{
    return frameFor(m_setup, m_tracker, m_store, m_focus, std::nullopt);
}

void ChartHoverLayer::refresh()
{
    Frame next = frame();
    const QRegion region = m_frame.region() + next.region();
    m_frame = std::move(next);
    m_lastRepaint = region;
    if (!region.isEmpty())
        update(region);
}

void ChartHoverLayer::paintFrame(QPainter &painter, const Frame &frame, const Setup &setup,
                                 const ChartHover::Nearby &nearby, const HoverDrawing::Ink &ink)
{
    if (!frame.shown)
        return;
    HoverDrawing::drawPanelCard(painter, frame.panel, ink);
    if (!frame.cursor.isEmpty())
        painter.fillRect(frame.cursor, QColor::fromRgbF(ink.secondary.redF(), ink.secondary.greenF(), ink.secondary.blueF(),
                                                        ink.secondary.alphaF() * 0.55f));
    HoverDrawing::drawPanel(painter, ink, frame.layout, frame.rows, ChartHover::panelOrigin(frame.panel));
    if (frame.tag)
        HoverDrawing::drawNearbyTag(painter, ink, nearby, *frame.tag);
}

void ChartHoverLayer::paintEvent(QPaintEvent *event)
{
    if (!m_frame.shown)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    paintFrame(painter, m_frame, m_setup, m_tracker.nearbyLines(), HoverDrawing::Ink::from(palette()));
}

void ChartHoverLayer::paintFixed(QPainter &painter, const Setup &setup, qint64 date, const Store &store,
                                 const ChartFocus &focus, const QPalette &palette)
{
    // A tracker that never saw a pointer: no hovered line, no nearby lines.
    ChartFocus scratch;
    ChartHover::Tracker idle(scratch);
    const Frame f = frameFor(setup, idle, store, focus, date);
    paintFrame(painter, f, setup, idle.nearbyLines(), HoverDrawing::Ink::from(palette));
}

} // namespace kv
