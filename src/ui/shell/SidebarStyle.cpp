/*
 * Shared drawing helpers for the sidebar: fonts sized in pixels, colours taken from the palette's
 * window text at fixed opacities, a top-lit gradient and escaped tooltips. One shared event filter
 * records on each watched widget whether its last focus came from the keyboard. A widget must be
 * passed to trackKeyboardFocus first, or hasKeyboardFocus stays false and paintFocusRing draws
 * nothing.
 */
#include "ui/shell/SidebarStyle.h"
#include "ui/common/KeyboardFocus.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

namespace kv::sidebar {

QFont font(qreal pixels, QFont::Weight weight)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    QFont f;
    // Converts pixels to points at the screen's logical DPI, so 13 px at 96 dpi gives 9.75 pt;
    // with no primary screen, 96 is assumed.
    f.setPointSizeF(pixels * 72 / dpi);
    f.setWeight(weight);
    return f;
}

QColor withOpacity(QColor colour, qreal opacity)
{
    // Scales the existing alpha, so 0.5 on a half-transparent colour gives 0.25.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor blend(const QColor &from, const QColor &to, qreal amount)
{
    // Linear per channel: amount 0 gives from, 1 gives to; alpha is not blended, so the result is
    // opaque.
    const auto channel = [amount](float a, float b) { return float(a + (b - a) * amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

QColor primary(const QPalette &palette, qreal opacity) { return withOpacity(palette.color(QPalette::WindowText), opacity); }
QColor secondary(const QPalette &palette) { return primary(palette, 0.55); }
QColor tertiary(const QPalette &palette) { return primary(palette, 0.3); }

QLinearGradient gradient(const QColor &colour, const QRectF &rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, colour.lighter(112));
    g.setColorAt(1, colour);
    return g;
}

QString plainToolTip(const QString &text)
{
    // Escaped and wrapped so Qt renders it as rich text; empty text stays empty and shows no
    // tooltip.
    return text.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
}

namespace {

constexpr const char *keyboardFocusProperty = "kvKeyboardFocus";

class KeyboardFocusTracker : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            watched->setProperty(keyboardFocusProperty,
                                 isKeyboardFocusReason(static_cast<QFocusEvent *>(event)->reason()));
        } else if (event->type() == QEvent::FocusOut) {
            watched->setProperty(keyboardFocusProperty, false);
        }
        // Never consumes the event, so the widget still gets its focus change.
        return false;
    }
};

} // namespace

void trackKeyboardFocus(QWidget *widget)
{
    static KeyboardFocusTracker tracker;
    widget->installEventFilter(&tracker);
}

bool hasKeyboardFocus(const QWidget &widget)
{
    return widget.hasFocus() && widget.property(keyboardFocusProperty).toBool();
}

void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius)
{
    if (!hasKeyboardFocus(widget))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(widget.palette().color(QPalette::Active, QPalette::Highlight), 2));
    // Inset by 1 so the 2-pixel pen stays inside the widget.
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void popUnder(QMenu *menu, QWidget *anchor)
{
    // The menu frees itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace kv::sidebar
