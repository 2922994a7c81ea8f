#pragma once

#include <QPointF>
#include <QRectF>

namespace kv {

// Whether `rect` holds `point` with its left and top edges inside and its
// right and bottom edges outside (QRectF::contains counts all four), so
// that neighbouring rectangles never both claim a point on their seam.
inline bool containsHalfOpen(const QRectF &rect, const QPointF &point)
{
    const QRectF r = rect.normalized();
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

} // namespace kv
