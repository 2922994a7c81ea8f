#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace kv {

// The brand mark as fixed shapes: twelve flat quadrilaterals in mark
// coordinates (y grows downwards). The views and the SVG text share them.
namespace BrandGeometry {

struct Polygon {
    quint32 fill = 0; // 0xRRGGBB
    std::vector<QPointF> points;
    bool operator==(const Polygon &) const = default;
};

// The part of mark space the drawing shows: x 4, y 12, 92 by 76.
const QRectF &viewBox();
// The twelve shapes in drawing order.
const std::vector<Polygon> &polygons();

// The mark as one line of SVG text, `height` pixels high and as wide as the
// view box's aspect ratio gives. Safe on any thread.
QString svg(int height);

} // namespace BrandGeometry
} // namespace kv
