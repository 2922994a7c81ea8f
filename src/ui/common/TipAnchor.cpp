#include "ui/common/TipAnchor.h"

#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/KeyClaim.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>

namespace kv {

void watchUpTo(QWidget *control, QWidget *host, QObject *filter)
{
    for (QWidget *widget = control; widget && widget != host; widget = widget->parentWidget())
        widget->installEventFilter(filter);
}

TipAnchor::TipAnchor(Tip tip, VerticalEdge edge, int inset, Tips &tips, QWidget *control, QWidget *host)
    : QObject(control), m_tip(tip), m_edge(edge), m_inset(inset), m_tips(tips), m_control(control), m_host(host),
      m_fade(new QVariantAnimation(this))
{
    watchUpTo(control, host, this);
    // The host sees every key nothing inside the page used, Escape too.
    if (host)
        host->installEventFilter(this);
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_bubble)
            m_bubble->setLevel(value.toReal());
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_bubble && m_tips.active() != m_tip)
            m_bubble->deleteLater();
    });
    connect(&tips, &Tips::activeChanged, this, &TipAnchor::follow);
    follow();
}

TipAnchor::~TipAnchor()
{
    delete m_bubble;
}

void TipAnchor::follow()
{
    const bool active = m_tips.active() == m_tip && m_control && m_host && m_host->isAncestorOf(m_control);
    if (active && !m_bubble) {
        m_bubble = new TipBubbleView(m_tip, m_edge == VerticalEdge::top ? VerticalEdge::bottom : VerticalEdge::top,
                                     m_inset, m_tips, m_host);
        m_bubble->setLevel(0);
        m_bubble->adjustSize();
        place();
        m_bubble->setVisible(m_control->isVisibleTo(m_host));
        m_bubble->raise();
    }
    if (!m_bubble)
        return;
    // A bubble on its way out takes no clicks: it must not block the
    // controls it fades over.
    m_bubble->setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    m_fade->stop();
    m_fade->setStartValue(m_bubble->level());
    m_fade->setEndValue(active ? 1.0 : 0.0);
    m_fade->start();
}

void TipAnchor::place()
{
    if (!m_bubble || !m_control || !m_host)
        return;
    if (!m_host->isAncestorOf(m_control)) { // the control is on its way out
        m_bubble->hide();
        return;
    }
    const QPoint origin = m_control->mapTo(m_host, QPoint(0, 0));
    // No wider than the host from the control's leading edge: the bubble
    // wraps rather than put "Got it" out of the window.
    m_bubble->setWidthLimit(std::max(1, m_host->width() - origin.x() - margin));
    // The near side of the bubble stays `gap` points from the control,
    // whatever its height; above, unless it would cover what must stay clear.
    VerticalEdge edge = m_edge;
    const int above = origin.y() - m_bubble->sizeHint().height() - gap;
    if (edge == VerticalEdge::top && m_keepClear && m_host->isAncestorOf(m_keepClear) && m_keepClear->isVisible()) {
        const int clear = m_keepClear->mapTo(m_host, QPoint(0, 0)).y() + m_keepClear->height();
        if (above < clear)
            edge = VerticalEdge::bottom;
    }
    m_bubble->setArrowEdge(edge == VerticalEdge::top ? VerticalEdge::bottom : VerticalEdge::top);
    const int height = m_bubble->sizeHint().height();
    int y = edge == VerticalEdge::top ? origin.y() - height - gap : origin.y() + m_control->height() + gap;
    if (edge == VerticalEdge::bottom && m_neverCover && m_host->isAncestorOf(m_neverCover) && m_neverCover->isVisible()) {
        const QRect covered(m_neverCover->mapTo(m_host, QPoint(0, 0)), m_neverCover->size());
        if (QRect(origin.x(), y, m_bubble->sizeHint().width(), height).intersects(covered))
            y = std::max(y, covered.bottom() + 1 + gap);
    }
    m_bubble->setGeometry(QRect(QPoint(origin.x(), y), m_bubble->sizeHint()));
    m_bubble->raise();
}

void TipAnchor::setKeepClear(QWidget *widget)
{
    m_keepClear = widget;
    if (widget)
        watchUpTo(widget, m_host, this);
    place();
}

void TipAnchor::setNeverCover(QWidget *widget)
{
    m_neverCover = widget;
    if (widget)
        watchUpTo(widget, m_host, this);
    place();
}

bool TipAnchor::eventFilter(QObject *watched, QEvent *event)
{
    // Escape that the control in use did not take (an empty field, no
    // suggestions up) puts the bubble away for now, as on the bubble itself:
    // the keyboard never has to go to the bubble to be rid of it. Only the
    // host's copy counts: a key reaches it once every widget inside has
    // passed it on, whereas the control's own filter runs before it acts.
    if (watched == m_host && event->type() == QEvent::KeyPress && m_bubble && m_tips.active() == m_tip
        && m_bubble->isVisible()) {
        if (isPlainEscape(static_cast<const QKeyEvent &>(*event))) {
            m_tips.dismiss(m_tip, false);
            return true;
        }
    }
    if (watched == m_host)
        return QObject::eventFilter(watched, event);
    if (watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::ParentChange:
            // The control may only now have come into the host: watch its new
            // ancestors, and show a tip that was waiting for it.
            watchUpTo(m_control, m_host, this);
            [[fallthrough]];
        case QEvent::Show:
        case QEvent::Hide:
            if (!m_bubble) {
                follow();
                break;
            }
            place();
            if (m_control && m_host && m_host->isAncestorOf(m_control))
                m_bubble->setVisible(m_control->isVisibleTo(m_host) && m_tips.active() == m_tip);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// One half of the ring: the fill behind the control or the line over it.
class RingLayer : public QWidget {
public:
    RingLayer(bool stroke, qreal radius, const TipPulse &pulse, QWidget *parent)
        : QWidget(parent), m_stroke(stroke), m_radius(radius), m_pulse(pulse)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_pulse.level() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = Palette::brand();
        if (m_stroke) {
            colour.setAlphaF(0.7 * m_pulse.level());
            // Stroked inside its border.
            painter.setPen(QPen(colour, 2));
            painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius - 1));
        } else {
            colour.setAlphaF(0.12 * m_pulse.level());
            painter.fillPath(continuousRoundedRect(rect(), m_radius), colour);
        }
    }

private:
    bool m_stroke;
    qreal m_radius;
    const TipPulse &m_pulse;
};

} // namespace

TipPulse::TipPulse(Tip tip, qreal cornerRadius, Tips &tips, QWidget *control, QWidget *host)
    : QObject(control), m_tip(tip), m_radius(cornerRadius), m_control(control), m_host(host),
      m_animation(new QVariantAnimation(this))
{
    m_fill = new RingLayer(false, cornerRadius, *this, host);
    m_stroke = new RingLayer(true, cornerRadius, *this, host);
    // The fill goes behind the host's child that holds the control.
    QWidget *holder = control;
    while (holder->parentWidget() && holder->parentWidget() != host)
        holder = holder->parentWidget();
    m_fill->stackUnder(holder);
    m_stroke->raise();
    watchUpTo(control, host, this);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_level = value.toReal();
        for (QWidget *layer : {m_fill.data(), m_stroke.data()})
            if (layer)
                layer->update();
    });
    // Each pulse lights the ring and turns it off 1.1 s later; a later pulse
    // does not lengthen a lit ring.
    connect(&tips, &Tips::pulsed, this, [this](Tip pulsed) {
        if (pulsed != m_tip)
            return;
        setLit(true);
        QTimer::singleShot(litMs, this, [this] { setLit(false); });
    });
    place();
}

TipPulse::~TipPulse()
{
    delete m_fill;
    delete m_stroke;
}

void TipPulse::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    m_animation->stop();
    m_animation->setStartValue(m_level);
    m_animation->setEndValue(lit ? 1.0 : 0.0);
    m_animation->setDuration(lit ? 200 : 600);
    m_animation->setEasingCurve(lit ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
    m_animation->start();
}

void TipPulse::place()
{
    if (!m_control || !m_host)
        return;
    if (!m_host->isAncestorOf(m_control)) { // the control is on its way out
        for (QWidget *layer : {m_fill.data(), m_stroke.data()})
            if (layer)
                layer->hide();
        return;
    }
    const QRect ring = QRect(m_control->mapTo(m_host, QPoint(0, 0)), m_control->size())
                           .adjusted(-outset, -outset, outset, outset);
    const bool shown = m_control->isVisibleTo(m_host);
    for (QWidget *layer : {m_fill.data(), m_stroke.data()})
        if (layer) {
            layer->setGeometry(ring);
            layer->setVisible(shown);
        }
}

bool TipPulse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv
