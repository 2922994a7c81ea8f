/*
 * A capsule button whose width comes from its title's measured advance and whose fill darkens
 * while the pointer is over it; the enter and leave events only flip the hover flag and repaint.
 */
#include "ui/page/MorePill.h"
#include "model/KeptWidths.h"

#include "model/Palette.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
#include "ui/common/RelatedStyle.h"
#include "ui/common/TextContrast.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {

using namespace relatedstyle;

namespace {
constexpr qreal inset = 10;
constexpr qreal gap = 4;
constexpr qreal symbolSize = 8;
constexpr int pillHeight = 24;
} // namespace

MorePill::MorePill(const QString &title, Symbol symbol, QWidget *parent) : QAbstractButton(parent), m_symbol(symbol)
{
    setText(title);
    setFocusPolicy(Qt::TabFocus);
    clickOnReturn(this);
    trackKeyboardFocus(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont MorePill::titleFont() const { return sizedFont(this, 11.5, QFont::DemiBold); }

int MorePill::widthFor(const QString &title) const
{
    const qreal text = keptAdvance(titleFont(), title);
    // The title's width plus 32 points of fixed parts: a 40.3-wide title gives ceil(10 + 40.3 + 4
    // + 8 + 10) = 73.
    return int(std::ceil(inset + text + gap + symbolSize + inset));
}

QSize MorePill::sizeHint() const { return {widthFor(text()), pillHeight}; }

void MorePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor brand = Palette::brand();
    const QRectF bounds(rect());
    const QColor fill = withOpacity(brand, m_hovering ? 0.16 : 0.09);
    // The 2-wide brand outline appears only while hasKeyboardFocus holds.
    style::capsule(painter, bounds, fill, hasKeyboardFocus(*this) ? brand : QColor(), 2);

    const QFont f = titleFont();
    const qreal textWidth = keptAdvance(f, text());
    painter.setFont(f);
    // The title colour is chosen to stay readable on the current fill, which changes with hover.
    painter.setPen(style::readableText(brand, palette(), fill));
    painter.drawText(QRectF(inset, 0, textWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // The 8-point chevron box sits 4 after the text and is centred vertically: (24 - 8) / 2 = 8 on
    // a 24-high pill.
    const QRectF box(inset + textWidth + gap, (bounds.height() - symbolSize) / 2, symbolSize, symbolSize);
    drawChevron(painter, box, m_symbol == Symbol::chevronUp, brand);
}

bool MorePill::hitButton(const QPoint &pos) const
{
    // A press counts only inside the capsule, tested at the pixel's centre, so the corners beyond
    // the rounded ends miss.
    return capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void MorePill::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void MorePill::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

} // namespace kv
