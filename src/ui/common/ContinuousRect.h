#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kv {

// A rounded rectangle whose corners ease into the straight edges (no jump in
// curvature where the edge ends), the look of continuous corners. Each corner
// starts 1.528 radii from its vertex and passes the diagonal where a circular
// corner of `radius` would.
QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);

} // namespace kv
