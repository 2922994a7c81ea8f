/*
 * Supplies the interactive layer over one legend chip: the list of chip menu items, a round remove
 * button for the chip's corner, and an overlay that paints the hovered chip's highlight and turns
 * its clicks into pin toggles. The overlay shows only after setChip gets a non-empty ticker, and
 * its geometry is the chip frame plus margin on each side. Every hit test moves the stored frame
 * into the overlay's own coordinates and checks the rounded shape, so presses in the widget's
 * corners outside the chip are ignored and go on to the parent. The menu comes from
 * legend::chipMenu, and the benchmark and remove items are added only while a remove callback is
 * set.
 */
#include "ui/chart/LegendChipOverlay.h"

#include "ui/common/MenuItems.h"

#include "model/ChartFocus.h"
#include "model/Palette.h"
#include "store/Store.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

namespace legend {

// Items come in a fixed order: pin, then (only when removable) make-benchmark, a divider and
// remove. For a pinned ticker "X" that is not removable, the result is one item, "Unpin X".
QList<MenuItem> chipMenu(const QString &ticker, const QSet<QString> &pinned, bool removable)
{
    using K = MenuItem::Kind;
    QList<MenuItem> items{{K::pin, (pinned.contains(ticker) ? QStringLiteral("Unpin ") : QStringLiteral("Pin ")) + ticker}};
    if (removable) {
        items.append({K::makeBenchmark, QStringLiteral("Make ") + ticker + QStringLiteral(" the Benchmark")});
        items.append({K::divider, QString()});
        items.append({K::remove, QStringLiteral("Remove ") + ticker});
    }
    return items;
}

} // namespace legend

namespace {

// A soft shadow: a few widening outlines of falling strength.
void softShadow(QPainter &p, const QRectF &rect, qreal radius, QColor colour, qreal blur, QPointF offset)
{
    // Draws five outlines, outermost first, each wider and fainter than the next one in. With blur
    // 5 and a colour alpha of 0.22, step 5 grows the rect by 5 at alpha 0.22 × 0.2 / 5 × 2 =
    // 0.0176, and step 1 grows it by 1 at 0.088; every pen is 5 / 5 + 0.5 = 1.5 wide.
    const int steps = 5;
    const qreal alpha = colour.alphaF();
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int i = steps; i >= 1; --i) {
        const qreal grow = blur * i / steps;
        colour.setAlphaF(float(alpha * (1.0 - qreal(i - 1) / steps) / steps * 2));
        p.setPen(QPen(colour, blur / steps + 0.5));
        p.drawPath(continuousRoundedRect(rect.translated(offset).adjusted(-grow, -grow, grow, grow) , radius + grow));
    }
    p.restore();
}

} // namespace

LegendRemoveButton::LegendRemoveButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("removeChip"));
    // Reached from the keyboard through the chip menu's Remove.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // The widget is 4 larger than the circle on each side; paintEvent insets by 4 and place shifts
    // by 4 to match.
    const int side = int(removebutton::size + 8);
    setFixedSize(side, side);
}

void LegendRemoveButton::setTicker(const QString &ticker)
{
    const QString text = QStringLiteral("Remove ") + ticker;
    // Shown anew for another chip: not hovered until the pointer enters it.
    if (ticker != m_ticker)
        m_hovering = false;
    m_ticker = ticker;
    a11y::setRichToolTip(this, QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
    setAccessibleName(text);
}

void LegendRemoveButton::place(const QRectF &chip)
{
    const QRectF square = removebutton::square(chip);
    // The 4 taken off both coordinates lines the inset circle up with the square computed for the
    // chip.
    move(qRound(square.left() - 4), qRound(square.top() - 4));
}

bool LegendRemoveButton::hitButton(const QPoint &pos) const
{
    // Measures from the pixel's centre, so the hit area is the circle inscribed in the whole
    // widget, which takes in the 4-wide margin around the drawn circle.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    const qreal r = width() / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void LegendRemoveButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void LegendRemoveButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

void LegendRemoveButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Shadow: black at 0.15, 2 soft, a point down.
    for (int i = 2; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.075f));
        p.drawEllipse(circle.translated(0, 1).adjusted(-i * 0.75, -i * 0.75, i * 0.75, i * 0.75));
    }
    // When hovered, the fill turns to the negative colour with a white cross and no rim.
    p.setBrush(m_hovering ? QBrush(Palette::negative()) : QBrush(style::windowBackground(this)));
    p.setPen(Qt::NoPen);
    p.drawEllipse(circle);
    if (!m_hovering) {
        p.setPen(QPen(style::primary(this, 0.25), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QColor cross = m_hovering ? QColor(Qt::white) : style::primary(this, 0.7);
    const QPointF c = circle.center();
    Symbol::paint(p, u"xmark", QRectF(c.x() - 5, c.y() - 5, 10, 10), cross);
}

LegendChipOverlay::LegendChipOverlay(Store &store, ChartFocus &focus, QWidget *parent)
    : QWidget(parent), m_store(store), m_focus(focus)
{
    setObjectName(QStringLiteral("chipOverlay"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void LegendChipOverlay::setChip(const QString &ticker, const QColor &colour, const QRectF &frame)
{
    m_ticker = ticker;
    m_colour = colour;
    m_frame = frame;
    // Takes the pointer only while a chip is hovered.
    setVisible(!ticker.isEmpty());
    if (ticker.isEmpty())
        return;
    // toAlignedRect rounds the frame outward to whole pixels before the margin is added, so the
    // shadow stays inside the widget.
    setGeometry(frame.toAlignedRect().adjusted(-margin, -margin, margin, margin));
    update();
}

void LegendChipOverlay::setFocusRing(bool on)
{
    if (on != m_focusRing) {
        m_focusRing = on;
        update();
    }
}

bool LegendChipOverlay::onChip(const QPointF &pos) const
{
    // m_frame is in the parent's coordinates; subtracting the overlay's top-left gives the chip in
    // local ones.
    const QRectF local = m_frame.translated(-QPointF(geometry().topLeft()));
    return continuousRoundedRect(local, 8).contains(pos);
}

void LegendChipOverlay::paintEvent(QPaintEvent *)
{
    if (m_ticker.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = m_frame.translated(-QPointF(geometry().topLeft()));
    const QColor colour = m_colour.isValid() ? m_colour : style::secondary(this);
    softShadow(p, chip, 8, style::withAlpha(colour, 0.22), 5, QPointF(0, 2));
    style::roundedRect(p, chip, 8, style::primary(this, 0.035), style::withAlpha(colour, 0.55), 1);
    if (m_focusRing)
        style::roundedRect(p, chip.adjusted(-1.5, -1.5, 1.5, 1.5), 9.5, Qt::NoBrush, Palette::brand(), 2);
}

void LegendChipOverlay::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on the rounded chip is accepted; any other press is ignored so it goes on
    // to the parent.
    m_pressed = event->button() == Qt::LeftButton && onChip(event->position());
    if (m_pressed)
        event->accept();
    else
        event->ignore();
}

void LegendChipOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs both the press and the release on the chip, and every release clears the
    // pressed state.
    const bool click = m_pressed && event->button() == Qt::LeftButton && onChip(event->position());
    m_pressed = false;
    if (click && !m_ticker.isEmpty())
        m_focus.toggle(m_ticker);
}

void LegendChipOverlay::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened from the keyboard skips the shape test, since its position is not a pointer
    // position.
    if (m_ticker.isEmpty() || (event->reason() == QContextMenuEvent::Mouse && !onChip(event->pos()))) {
        event->ignore();
        return;
    }
    showMenu(event->globalPos());
}

QMenu *LegendChipOverlay::menu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The ticker is copied into each action, so the menu still acts on the chip it was built for
    // after the overlay moves to another one.
    const QString ticker = m_ticker;
    for (const legend::MenuItem &item : legend::chipMenu(ticker, m_focus.pinned(), bool(m_remove))) {
        using K = legend::MenuItem::Kind;
        if (item.kind == K::divider) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(menuText(item.text));
        switch (item.kind) {
        case K::pin:
            connect(action, &QAction::triggered, this, [this, ticker] { m_focus.toggle(ticker); });
            break;
        case K::makeBenchmark:
            connect(action, &QAction::triggered, this, [this, ticker] { m_store.makeBenchmark(ticker); });
            break;
        case K::remove:
            markDestructive(*menu, *action);
            connect(action, &QAction::triggered, this, [this, ticker] {
                // The callback is checked again when the action fires, since it may have been
                // cleared after the menu was built.
                if (m_remove)
                    m_remove(ticker);
            });
            break;
        case K::divider:
            break;
        }
    }
    return menu;
}

void LegendChipOverlay::showMenu(const QPoint &globalPos)
{
    if (m_ticker.isEmpty())
        return;
    QMenu *chipMenu = menu(this);
    // The popup deletes itself once closed; menu() alone leaves deletion to the caller.
    chipMenu->setAttribute(Qt::WA_DeleteOnClose);
    chipMenu->popup(globalPos);
}

} // namespace kv
