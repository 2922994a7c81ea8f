#include "ui/common/ContinuousRect.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace kv {

namespace {

// Superellipse exponent that puts the corner's midpoint where a circular
// arc's would be: 1 - 2^(-1/p) = (1 - 1/sqrt 2) / reach.
const qreal exponent = -1.0 / std::log2(1.0 - (1.0 - M_SQRT1_2) / continuousCornerReach);
constexpr int steps = 24;

// The corner's shape for extent 1, from edge A to edge B: (along A, along B).
// Computed once; every corner is this table scaled, so pages full of chips
// never evaluate the curve again.
struct UnitCorner {
    std::array<QPointF, steps + 1> points;
    UnitCorner()
    {
        for (int i = 0; i <= steps; ++i) {
            const qreal theta = M_PI_2 * i / steps;
            points[size_t(i)] = QPointF(1.0 - std::pow(std::sin(theta), 2.0 / exponent),
                                        1.0 - std::pow(std::cos(theta), 2.0 / exponent));
        }
    }
};

// Adds one corner: `vertex` is the rectangle's corner, `alongA` and `alongB`
// unit vectors pointing from it along the two edges, walked from edge A to B.
void addCorner(QPainterPath &path, QPointF vertex, QPointF alongA, QPointF alongB, qreal extent)
{
    static const UnitCorner unit;
    for (const QPointF &u : unit.points) {
        // theta 0 lies on edge A, `extent` from the vertex; pi/2 likewise on edge B.
        const QPointF p = vertex + alongA * (extent * u.x()) + alongB * (extent * u.y());
        if (path.elementCount() == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
}

} // namespace

qreal continuousCornerExtent(const QRectF &rect, qreal radius)
{
    const QRectF r = rect.normalized();
    return std::clamp(radius * continuousCornerReach, 0.0, std::min(r.width(), r.height()) / 2);
}

QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const qreal extent = continuousCornerExtent(r, radius);
    if (extent <= 0) {
        path.addRect(r);
        return path;
    }
    const QPointF right(1, 0), left(-1, 0), down(0, 1), up(0, -1);
    // Clockwise from the top-left corner.
    addCorner(path, r.topLeft(), down, right, extent);
    addCorner(path, r.topRight(), left, down, extent);
    addCorner(path, r.bottomRight(), up, left, extent);
    addCorner(path, r.bottomLeft(), right, up, extent);
    path.closeSubpath();
    return path;
}

} // namespace kv
