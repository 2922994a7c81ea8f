#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QStringList>
#include <QStringView>

class QPainter;

namespace kv {

// Small line drawings standing in for the system symbols the views name
// ("plus.circle.fill", "arrow.clockwise", …). Each is drawn on a 24-unit
// grid scaled into the rectangle it is given, in one colour.
namespace Symbol {

// Whether a drawing exists for the name.
bool has(QStringView name);
// The names that have a drawing.
QStringList names();

// Draws the symbol into `rect` (kept square, centred). A name without a
// drawing gives a small filled dot, so a missing symbol shows but never breaks.
void paint(QPainter &painter, QStringView name, const QRectF &rect, const QColor &colour);

// The symbol as an icon of `size` logical pixels (also drawn at twice the
// size for high-density screens).
QIcon icon(QStringView name, const QColor &colour, int size = 16);

} // namespace Symbol
} // namespace kv
