/*
 * A button painting one related ticker as a capsule with a tinted plus in a circle and the
 * ticker's symbol, its width following the symbol's advance and its height fixed. It reports
 * pointer entry and exit through hoverChanged, but lights up only when setHovering is called: that
 * animates m_highlight between 0 and 1 and lazily creates, places and fades its RelatedCard. The
 * card is parented to the window so it floats over other widgets; the pill holds it through a
 * QPointer, deletes it when the item changes or the pill is destroyed, moves it when the pill
 * moves and hides it when the pill hides.
 */
#include "ui/page/RelatedPill.h"
#include "model/KeptWidths.h"

#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/RelatedStyle.h"
#include "ui/page/RelatedCard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace kv {

using namespace relatedstyle;

namespace {
constexpr qreal leadingInset = 4;
constexpr qreal trailingInset = 9;
constexpr qreal circleSize = 15;
constexpr qreal gap = 5;
constexpr int hoverMs = 120;
} // namespace

RelatedPill::RelatedPill(RelatedTicker item, QWidget *parent)
    : QAbstractButton(parent), m_item(std::move(item)), m_animation(new QVariantAnimation(this))
{
    // Reachable by Tab, but a click leaves the focus where it was (the ticker field).
    setFocusPolicy(Qt::TabFocus);
    clickOnReturn(this);
    trackKeyboardFocus(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();

    m_animation->setDuration(hoverMs);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    // Every step stores the highlight and repaints; paintEvent blends each colour by it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlight = v.toReal();
        update();
    });
}

RelatedPill::~RelatedPill()
{
    // The card lives in the window, not in the pill.
    delete m_card;
}

void RelatedPill::describe()
{
    setText(m_item.ticker);
    // Falls back to the ticker when the item has no name, followed by the reason.
    setAccessibleName(tr("Add %1 %2").arg(a11y::sentence(m_item.name.value_or(m_item.ticker)), m_item.reason));
}

void RelatedPill::setItem(RelatedTicker item)
{
    // An equal item keeps the hover state and the open card.
    if (item == m_item)
        return;
    m_item = std::move(item);
    describe();
    // The card and the highlight were the old ticker's.
    delete m_card;
    m_hovering = false;
    m_animation->stop();
    m_highlight = 0;
    updateGeometry();
    update();
}

QFont RelatedPill::tickerFont() const { return sizedFont(this, 11.5, QFont::Bold, true); }

QSize RelatedPill::sizeHint() const
{
    const qreal text = keptAdvance(tickerFont(), m_item.ticker);
    // With a symbol 30.2 wide: 4 + 15 + 5 + 30.2 + 9 = 63.2, rounded up to 64.
    return {int(std::ceil(leadingInset + circleSize + gap + text + trailingInset)), pillHeight};
}

void RelatedPill::setHovering(bool on)
{
    // A repeated call leaves the running animation alone.
    if (on == m_hovering)
        return;
    m_hovering = on;
    m_animation->stop();
    // From the current highlight, so a reversal mid-way does not jump.
    m_animation->setStartValue(m_highlight);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();

    if (on) {
        // Made once on the first hover and reused, also while it is still fading out.
        if (!m_card)
            m_card = new RelatedCard(m_item, window());
        placeCard();
        m_card->fadeIn();
    } else if (m_card) {
        m_card->fadeOut();
    }
}

void RelatedPill::placeCard()
{
    if (!m_card)
        return;
    QWidget *host = m_card->parentWidget();
    // 28 below the pill's top-left in the host's coordinates; x is kept between 8 and host width −
    // 338. In a 600-wide host a pill at x 400 puts the card at 262.
    QPoint corner = host ? mapTo(host, QPoint(0, cardOffset)) : QPoint(0, cardOffset);
    // Near the window's right edge the card moves in, so its text is never cut.
    if (host)
        corner.setX(std::max(edgeMargin, std::min(corner.x(), host->width() - edgeMargin - RelatedCard::cardWidth)));
    // Subtracting the origin puts the frame, not its shadow margin, at the corner.
    m_card->move(corner - m_card->cardOrigin());
}

void RelatedPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_item.tint();
    const qreal t = m_highlight;

    // From sizeHint, not rect(), so the capsule keeps its natural size if the pill is given more
    // room.
    const QRectF bounds(QPointF(0, 0), QSizeF(sizeHint()));
    // From the cached shapes: a path this size is filled through Qt's thread
    // pool, and waking it costs more than the fill.
    style::capsule(painter, bounds, background(this, 0.8 + 0.2 * t),
                   mix(primary(this, 0.1), withOpacity(tint, 0.6), t), 1);

    const QRectF circle(leadingInset, (bounds.height() - circleSize) / 2, circleSize, circleSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(withOpacity(tint, 0.16), tint, t));
    painter.drawEllipse(circle);
    const qreal em = 7.5;
    // A 7.5-point plus centred in the circle, going from the tint to white as the pill lights up.
    drawPlus(painter, QRectF(circle.center() - QPointF(em / 2, em / 2), QSizeF(em, em)), mix(tint, Qt::white, t));

    painter.setFont(tickerFont());
    painter.setPen(primary(this, 0.85));
    painter.drawText(QRectF(circle.right() + gap, 0, bounds.width(), bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_item.ticker);

    if (hasKeyboardFocus(*this)) {
        painter.setPen(QPen(tint, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(bounds.adjusted(1, 1, -1, -1)));
    }
}

bool RelatedPill::hitButton(const QPoint &pos) const
{
    // Only points inside the rounded ends press the pill; the half-pixel shift tests each pixel's
    // centre.
    return capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void RelatedPill::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void RelatedPill::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

void RelatedPill::moveEvent(QMoveEvent *event)
{
    QAbstractButton::moveEvent(event);
    // Keeps an open card under the pill as the layout moves it.
    placeCard();
}

void RelatedPill::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    // Hidden at once, without the fade, so no card is left floating over a hidden pill.
    if (m_card)
        m_card->hide();
}

} // namespace kv
