#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kv {

// A rounded rectangle whose corners ease into the straight edges (no jump in
// curvature where the edge ends), the look of continuous corners. Each corner
// starts 1.528 radii from its vertex and passes the diagonal where a circular
// corner of `radius` would.
QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);

// How far along each edge a corner reaches, in radii.
constexpr qreal continuousCornerReach = 1.528;
// How far a corner of that shape reaches along each edge of `rect`: the
// reach, cut to half the shorter side.
qreal continuousCornerExtent(const QRectF &rect, qreal radius);

} // namespace kv
