#pragma once

#include <QPointF>
#include <QRectF>

class QPainter;

namespace kv {

// Paints the blurred shadow of a rounded rectangle (continuous corners):
// black at `opacity`, spread over `blur` points, moved by `offset`. The
// blurred picture is kept per size, so a card that moves costs one blit.
void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity, qreal blur,
                     QPointF offset);

// How many short shadows (the pieces a long one is laid out from) were made.
qint64 softShadowPiecesMade();

} // namespace kv
