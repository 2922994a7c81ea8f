#include "ui/common/ContinuousRect.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kv {

namespace {

// How far along each edge a corner reaches, in radii.
constexpr qreal reach = 1.528;
// Superellipse exponent that puts the corner's midpoint where a circular
// arc's would be: 1 - 2^(-1/p) = (1 - 1/sqrt 2) / reach.
const qreal exponent = -1.0 / std::log2(1.0 - (1.0 - M_SQRT1_2) / reach);
constexpr int steps = 24;

// The corner's points for an extent of 1, from edge A (theta 0) to edge B:
// `first` runs along edge B, `second` along edge A. They never change, so
// they are worked out once; painting many pills stays cheap.
const std::array<std::pair<qreal, qreal>, steps + 1> &unitCorner()
{
    static const auto corner = [] {
        std::array<std::pair<qreal, qreal>, steps + 1> points{};
        for (int i = 0; i <= steps; ++i) {
            const qreal theta = M_PI_2 * i / steps;
            points[size_t(i)] = {1.0 - std::pow(std::cos(theta), 2.0 / exponent),
                                 1.0 - std::pow(std::sin(theta), 2.0 / exponent)};
        }
        return points;
    }();
    return corner;
}

// Adds one corner: `vertex` is the rectangle's corner, `alongA` and `alongB`
// unit vectors pointing from it along the two edges, walked from edge A to B.
void addCorner(QPainterPath &path, QPointF vertex, QPointF alongA, QPointF alongB, qreal extent)
{
    for (const auto &[a, b] : unitCorner()) {
        // theta 0 lies on edge A, `extent` from the vertex; pi/2 likewise on edge B.
        const QPointF p = vertex + alongA * (b * extent) + alongB * (a * extent);
        if (path.elementCount() == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
}

} // namespace

QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.reserve(4 * (steps + 1) + 1);
    const QRectF r = rect.normalized();
    const qreal extent = std::clamp(radius * reach, 0.0, std::min(r.width(), r.height()) / 2);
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
