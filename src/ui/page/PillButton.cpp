/*
 * Draws a button as a capsule holding a row of parts laid left to right with a fixed gap: an
 * optional leading mark, the title, an optional badge and an optional trailing mark. parts()
 * builds that list from the current state each time it is asked, and measured() caches each part's
 * width keyed on the exact list, so sizeHint and paintEvent share one measurement until a setter
 * changes a part. Setters that change text or fonts call updateGeometry so layouts ask for the new
 * size; hovering only flips a flag and repaints.
 */
#include "ui/page/PillButton.h"
#include "model/KeptWidths.h"
#include "ui/common/ButtonAccessible.h"
#include "ui/common/PaintedAccessible.h"

#include "ui/common/ContinuousRect.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SymbolIcon.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kv {

namespace {
// Space between two neighbouring parts, added once per pair: three parts add 10.
constexpr qreal gap = 5;
// Room on each side of a badge's text inside its gradient capsule.
constexpr qreal badgePad = 6;
}

PillButton::PillButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    a11y::registerViewOnce<QAbstractButton, a11y::ButtonAccessible>("kv::PillButton");
    setText(text);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab; a click does not take the focus from a field.
    setFocusPolicy(Qt::TabFocus);
    // paintEvent's hasKeyboardFocus check depends on this tracking to tell keyboard focus from
    // window focus.
    trackKeyboardFocus(this);
    clickOnReturn(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only a default: setLook replaces the whole Look, font included, so a caller's Look must
    // carry its own font.
    m_look.font = style::font(12, QFont::DemiBold);
}

QColor PillButton::textColour() const
{
    // With no colour in the look, the colour is taken from the widget at each paint, so it follows
    // palette changes.
    if (!m_look.text.isValid())
        return style::primary(this, 0.88);
    // Only a solid fill has one colour to test contrast against; a gradient or no brush counts as
    // transparent.
    const QColor fill = m_look.fill.style() == Qt::SolidPattern ? m_look.fill.color() : QColor(Qt::transparent);
    return m_look.readable ? style::readableText(m_look.text, palette(), fill) : m_look.text;
}

void PillButton::setLook(const Look &look)
{
    m_look = look;
    // Font and padding both feed sizeHint, so the layout must ask again.
    updateGeometry();
    update();
}

void PillButton::setLeading(const QString &mark, const QFont &font)
{
    m_leading = mark;
    m_leadingFont = font;
    updateGeometry();
}

void PillButton::setTrailing(const QString &mark, const QFont &font)
{
    m_trailing = mark;
    m_trailingFont = font;
    updateGeometry();
}

void PillButton::setBadge(const QString &badge)
{
    m_badge = badge;
    updateGeometry();
    update();
}

// Order is leading, title, badge, trailing; empty marks and an empty badge are left out, but the
// title is always there, so the list never has fewer than one part.
QList<PillButton::Part> PillButton::parts() const
{
    QList<Part> out;
    if (!m_leading.isEmpty())
        out.append({m_leading, m_leadingFont});
    out.append({text(), m_look.font});
    if (!m_badge.isEmpty()) {
        QFont f = style::monoDigits(11, QFont::Bold);
        out.append({m_badge, f, true});
    }
    if (!m_trailing.isEmpty())
        out.append({m_trailing, m_trailingFont});
    return out;
}

const QList<PillButton::Measured> &PillButton::measured(const QList<Part> &parts) const
{
    // Reuses the cached widths when every part matches the last list in text, font and badge flag.
    if (parts == m_measuredParts && m_measured.size() == parts.size())
        return m_measured;
    m_measuredParts = parts;
    m_measured.clear();
    for (const Part &part : parts) {
        // A mark that names a drawn symbol takes a square of its font's size.
        if (!part.badge && Symbol::has(part.text)) {
            // A square one pixel wider than the font's pixel size: a 12-pixel font gives 13, the
            // same side paintEvent draws the symbol in.
            m_measured.append({style::pixelSize(part.font) + 1, true});
            continue;
        }
        const qreal w = keptAdvance(part.font, part.text);
        // A badge whose text is 20 wide takes 20 + 2 × 6 = 32.
        m_measured.append({part.badge ? w + 2 * badgePad : w, false});
    }
    return m_measured;
}

QSize PillButton::sizeHint() const
{
    // Height comes from the title's font alone; marks and badges do not make the pill taller.
    qreal width = 0, height = QFontMetricsF(m_look.font).height();
    const QList<Part> all = parts();
    for (const Measured &part : measured(all))
        width += part.width;
    // n parts have n − 1 gaps between them.
    width += gap * (all.size() - 1);
    // Parts of 30 and 13 give 30 + 13 + 5 = 48, then 9 + 9 padding makes 66; qCeil rounds
    // fractional widths up.
    return QSize(qCeil(width) + m_look.padding.left() + m_look.padding.right(),
                 qCeil(height) + m_look.padding.top() + m_look.padding.bottom());
}

bool PillButton::hitButton(const QPoint &pos) const
{
    // Radius is half the height, so clicks in the corners outside the rounded ends are ignored.
    return continuousRoundedRect(rect(), height() / 2.0).contains(pos);
}

void PillButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With a shadow the capsule loses a pixel at the bottom and the same capsule, moved down a
    // pixel, shows as a faint rim below it.
    const QRectF box = QRectF(rect()).adjusted(0, 0, 0, m_look.shadow ? -1 : 0);
    if (m_look.shadow)
        style::capsule(p, box.translated(0, 1), QColor(0, 0, 0, 15));
    // The hover fill replaces the look's fill only when one has been set.
    const QBrush fill = m_hovering && m_hoverFill.style() != Qt::NoBrush ? m_hoverFill : m_look.fill;
    style::capsule(p, box, fill, m_look.stroke);

    qreal x = m_look.padding.left();
    // Only vertical padding is taken off here; the horizontal start comes from x.
    const QRectF inner = box.marginsRemoved(QMarginsF(0, m_look.padding.top(), 0, m_look.padding.bottom()));
    const QList<Part> all = parts();
    const QList<Measured> &sizes = measured(all);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Part &part = all[i];
        const qreal w = sizes[i].width;
        p.setFont(part.font);
        if (part.badge) {
            // The badge's capsule is two pixels taller than its font and centred on the inner
            // area.
            const qreal h = QFontMetricsF(part.font).height() + 2;
            const QRectF badge(x, inner.center().y() - h / 2, w, h);
            style::capsule(p, badge, style::brandGradient(badge));
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, part.text);
        } else if (sizes[i].symbol) {
            const qreal side = style::pixelSize(part.font) + 1;
            Symbol::paint(p, part.text, QRectF(x, inner.center().y() - side / 2, side, side), textColour());
        } else {
            p.setPen(textColour());
            p.drawText(QRectF(x, inner.top(), w + 1, inner.height()), Qt::AlignVCenter | Qt::AlignLeft, part.text);
        }
        // Advances by the same widths and gap sizeHint summed, so the parts stay inside the hinted
        // width.
        x += w + gap;
    }
    // Only where the keyboard put the focus, not where the window did.
    if (hasKeyboardFocus(*this))
        style::focusRing(p, box, box.height() / 2);
}

} // namespace kv
