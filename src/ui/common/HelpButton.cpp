/*
 * A borderless question-mark button that sets the store's help topic when clicked. It paints the
 * symbol centred, filled while hovered, with a brand-coloured ring only under keyboard focus, and
 * takes clicks only inside the glyph's circle.
 */
#include "ui/common/HelpButton.h"

#include "model/Palette.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/ShortcutText.h"
#include "ui/common/SymbolIcon.h"

#include <QPainter>

namespace kv {

HelpButton::HelpButton(Store &store, HelpTopic topic, int size, QWidget *parent)
    : QToolButton(parent), m_topic(topic), m_size(size)
{
    setAutoRaise(true);
    // Reachable with Tab (with a ring), without taking focus on a click;
    // Space and Return press it.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    clickOnReturn(this);
    // The glyph is size + 2, so the widget leaves one pixel around it for the focus ring drawn one
    // pixel outside the glyph.
    setFixedSize(size + 4, size + 4);
    const QString title = content(topic, shortcutText).title;
    a11y::setRichToolTip(this, (tr("Learn about ") + title).toHtmlEscaped());
    setAccessibleName(tr("Help: ") + title);
    // The store is captured by reference, so it must outlive the button.
    connect(this, &QToolButton::clicked, this, [&store, topic] { store.setHelpTopic(topic); });
}

QRectF HelpButton::glyphRect() const
{
    const qreal side = glyphSize();
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

bool HelpButton::hitButton(const QPoint &pos) const
{
    const QRectF r = glyphRect();
    // Distances are measured from the pixel's centre. With size 16 the glyph is 18 wide in a
    // 20-wide widget: pixel (1, 10) is 8.5 across and 0.5 down from the centre, 72.5 ≤ 81, a hit;
    // corner pixels miss.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - r.center();
    return d.x() * d.x() + d.y() * d.y() <= (r.width() / 2) * (r.width() / 2);
}

void HelpButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QToolButton::enterEvent(event);
}

void HelpButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QToolButton::leaveEvent(event);
}

void HelpButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = glyphRect();
    Symbol::paint(p, m_hovering ? u"questionmark.circle.fill" : u"questionmark.circle", r, Palette::brand());
    // A click gives no focus, and focus from other reasons draws no ring either.
    if (hasKeyboardFocus(*this)) {
        QColor ring = Palette::brand();
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(-1, -1, 1, 1));
    }
}

} // namespace kv
