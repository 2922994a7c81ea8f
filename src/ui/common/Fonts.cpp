/*
 * Converts sizes in logical pixels to point sizes using the primary screen's logical vertical DPI,
 * or 96 with no screen: at 96 DPI, 13 pixels become 9.75 points.
 */
#include "ui/common/Fonts.h"

#include <QGuiApplication>
#include <QScreen>

namespace kv {

QFont withSize(QFont base, qreal size, QFont::Weight weight)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    base.setPointSizeF(size * 72.0 / dpi);
    base.setWeight(weight);
    return base;
}

QFont systemFont(qreal size, QFont::Weight weight) { return withSize(QGuiApplication::font(), size, weight); }

} // namespace kv
