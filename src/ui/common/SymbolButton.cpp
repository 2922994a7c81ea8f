/*
 * A hand-painted button: a symbol drawn by Symbol::paint in a square 1.2 times its point size,
 * inset by the margin and centred vertically, optionally followed by a title elided to the width
 * that is left. Colours are held as functions of the palette and are evaluated at each paint, so
 * they follow palette changes. The setters only store a value and repaint, or also relayout where
 * the margin changes. The size hints use the same side and titleGap as paintEvent, so layout and
 * painting agree.
 */
#include "ui/common/SymbolButton.h"

#include "ui/common/KeyboardFocus.h"
#include "ui/common/SidebarStyle.h"
#include "ui/common/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv {

SymbolButton::SymbolButton(const QString &symbol, qreal symbolSize, Colour tint, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_tint(std::move(tint))
{
    // Tab focus only: a click does not take focus away from where it was.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::setTint(Colour tint)
{
    m_tint = std::move(tint);
    update();
}

void SymbolButton::setTitleColour(Colour colour)
{
    m_titleColour = std::move(colour);
    update();
}

void SymbolButton::setMargin(int margin)
{
    m_margin = margin;
    updateGeometry();
    update();
}

void SymbolButton::setFocusGround(std::function<QColor()> ground)
{
    m_focusGround = std::move(ground);
    update();
}

QSize SymbolButton::sizeHint() const
{
    // A symbol is drawn a little larger than its point size, as glyphs are.
    const qreal side = std::ceil(m_symbolSize * 1.2);
    const int margins = 2 * m_margin;
    // Example: a symbol size of 14 gives a side of ceil(16.8) = 17, so with a margin of 2 and no
    // title the hint is 21 by 21. With a title, the width adds the gap and the title's advance,
    // and the height is the taller of the symbol and the text line.
    if (text().isEmpty())
        return {int(side) + margins, int(side) + margins};
    const QFontMetricsF metrics(font());
    return {int(std::ceil(side + titleGap + metrics.horizontalAdvance(text()))) + margins,
            int(std::ceil(std::max(side, metrics.height()))) + margins};
}

QSize SymbolButton::minimumSizeHint() const
{
    const qreal side = std::ceil(m_symbolSize * 1.2);
    // The minimum width leaves out the title, which is elided to fit, while the height keeps the
    // full hint so the text line is never clipped.
    return {int(side) + 2 * m_margin, int(sizeHint().height())};
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a tint function the symbol takes the palette's window text colour. While pressed it
    // is drawn 30% darker.
    const QColor tint = m_tint ? m_tint(palette()) : palette().color(QPalette::WindowText);
    const qreal side = std::ceil(m_symbolSize * 1.2);
    const QRectF symbolRect(m_margin, (height() - side) / 2, side, side);
    Symbol::paint(painter, m_symbol, symbolRect, isDown() ? tint.darker(130) : tint);
    // The ring's radius is half the height, and it gets the ground colour only when one was set.
    paintFocusRing(painter, *this, height() / 2.0, m_focusGround ? std::optional(m_focusGround()) : std::nullopt);
    if (text().isEmpty())
        return;
    const QFontMetricsF metrics(font());
    const qreal x = m_margin + side + titleGap;
    const qreal right = width() - m_margin;
    painter.setFont(font());
    // The title falls back to the tint that has already been computed, including when the tint
    // itself fell back to window text.
    painter.setPen(m_titleColour ? m_titleColour(palette()) : tint);
    // The title is elided into the room between its start and the right margin. A button narrower
    // than its minimum gets a negative width here, which leaves no title.
    const QString title = metrics.elidedText(text(), Qt::ElideRight, right - x);
    painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
}

} // namespace kv
