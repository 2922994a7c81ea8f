/*
 * Keeps a top-level window on screen. fitInto clamps a rectangle's size and position into an area,
 * and frameMargins measures the window manager's decoration. placeOnScreen picks a screen, fits
 * the frame-inclusive rectangle into that screen's available geometry, and removes the frame again
 * before applying it.
 */
#include "ui/common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv {

QRect fitInto(const QRect &frame, const QRect &area, QSize minimum)
{
    // Each side is clamped between the minimum (capped at the area) and the area. In a 1440-wide
    // area with minimum 800, width 2000 gives 1440 and width 600 gives 800.
    const QSize size(std::clamp(frame.width(), std::min(minimum.width(), area.width()), area.width()),
                     std::clamp(frame.height(), std::min(minimum.height(), area.height()), area.height()));
    // The position is clamped so the right and bottom edges stay inside. For an area 0..1440 and
    // width 1000, x 600 becomes 440.
    const QPoint topLeft(std::clamp(frame.x(), area.x(), std::max(area.x(), area.x() + area.width() - size.width())),
                         std::clamp(frame.y(), area.y(), std::max(area.y(), area.y() + area.height() - size.height())));
    return {topLeft, size};
}

QMargins frameMargins(const QWidget &window, const QWidget *like)
{
    const auto margins = [](const QWidget &w) {
        // All zero until the window manager has framed the window, hence the fallback to like.
        const QRect inside = w.geometry(), outside = w.frameGeometry();
        return QMargins(inside.left() - outside.left(), inside.top() - outside.top(),
                        outside.right() - inside.right(), outside.bottom() - inside.bottom());
    };
    const QMargins own = margins(window);
    if (!own.isNull() || !like)
        return own;
    return margins(*like);
}

void placeOnScreen(QWidget &window, const QRect &geometry, const QWidget *like)
{
    // Chosen by the target's centre, else like's screen, else the window's, else the primary; if
    // none is found, the geometry is used unchanged.
    QScreen *screen = QGuiApplication::screenAt(geometry.center());
    if (!screen)
        screen = like && like->screen() ? like->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect target = geometry;
    if (screen) {
        const QMargins frame = frameMargins(window, like);
        // The minimum grows by the frame, so the inside keeps its own minimum size.
        const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());
        target = fitInto(geometry.marginsAdded(frame), screen->availableGeometry(), window.minimumSize() + extra)
                     .marginsRemoved(frame);
    }
    // Equal geometry is not set again.
    if (window.geometry() != target)
        window.setGeometry(target);
}

} // namespace kv
