#pragma once

#include <QHash>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <initializer_list>

// The building blocks of the symbol drawings (SymbolIcon.cpp), shared by the
// tables of drawings. Everything is on the 24-unit grid.
namespace kv::Symbol::shapes {

inline constexpr qreal lineWidth = 2.0;

// The shapes of one drawing: outlines to stroke and areas to fill.
struct Shape {
    QPainterPath stroke;
    QPainterPath fill;
};
using Drawing = std::function<Shape()>;

QPainterPath polyline(std::initializer_list<QPointF> points);
QPainterPath circle(QPointF centre, qreal radius);
QPainterPath roundedRect(const QRectF &rect, qreal radius);
// The area a stroked outline covers, for cutting it out of a filled shape.
QPainterPath outline(const QPainterPath &path, qreal width = lineWidth);
// A glyph as an area, centred on `centre`.
QPainterPath glyph(const QString &text, QPointF centre, qreal height);
// A four-pointed sparkle.
QPainterPath sparkle(QPointF c, qreal r);
// A circular arrow around (12, 12): an arc from `startDeg` sweeping
// `sweepDeg` (negative: clockwise) with a head at its end.
Shape circularArrow(qreal startDeg, qreal sweepDeg);

// The drawings of the help topics and the tour (SymbolIconMore.cpp).
const QHash<QString, Drawing> &moreDrawings();

} // namespace kv::Symbol::shapes
