#include "ui/common/SidebarStyle.h"

#include "model/Contrast.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

namespace kv::sidebar {

QFont font(qreal pixels, QFont::Weight weight)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    QFont f;
    f.setPointSizeF(pixels * 72 / dpi);
    f.setWeight(weight);
    return f;
}

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor blend(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](float a, float b) { return float(a + (b - a) * amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

QColor primary(const QPalette &palette, qreal opacity) { return withOpacity(palette.color(QPalette::WindowText), opacity); }
// As text on the sidebar the dimmer greys fall short of small text's
// contrast: each reads as the least tint of it that does on the footer's
// bar, a shade nearer the text than the list's window colour, so on both.
QColor secondary(const QPalette &palette, const QColor &ground)
{
    return Contrast::readable(primary(palette, 0.55), ground.isValid() ? ground : background(palette));
}
QColor tertiary(const QPalette &palette) { return Contrast::readable(primary(palette, 0.3), background(palette)); }

QLinearGradient gradient(const QColor &colour, const QRectF &rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, colour.lighter(112));
    g.setColorAt(1, colour);
    return g;
}

QColor background(const QPalette &palette)
{
    return blend(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.04);
}

QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
}

void popUnder(QMenu *menu, QWidget *anchor)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace kv::sidebar
