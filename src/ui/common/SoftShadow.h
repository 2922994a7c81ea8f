#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace kv {

// Paints the blurred shadow of a rounded rectangle (continuous corners):
// black at `opacity`, spread over `blur` points, moved by `offset`. The
// blurred picture is kept per size, so a card that moves costs one blit.
void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity, qreal blur,
                     QPointF offset);

// The middle of a long shadow at a pixel ratio: one shade all over, which
// paintSoftShadow fills at full opacity, and where (in the rectangle's
// coordinates). None for a shadow drawn whole.
struct SoftShadowMiddle {
    QRectF rect;
    QColor shade;
};
std::optional<SoftShadowMiddle> softShadowMiddle(const QRectF &rect, qreal radius, qreal opacity, qreal blur,
                                                 QPointF offset, qreal ratio);

// How many short shadows (the pieces a long one is laid out from) were made.
qint64 softShadowPiecesMade();

} // namespace kv
