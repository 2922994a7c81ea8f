#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;
class QRectF;
class QWidget;

namespace kv::tour {

// Colours of the tour, resolved from a palette when a view paints.
QColor primary(const QPalette &palette, qreal opacity = 1.0);
// Running text: the primary colour at 0.76.
QColor body(const QPalette &palette);
QColor secondary(const QPalette &palette);
// Small marks (chevrons): the primary colour at 0.3.
QColor tertiary(const QPalette &palette);
// The control background colour of cards and pills.
QColor controlBackground(const QPalette &palette);
QColor withAlpha(QColor colour, qreal opacity);
// The page's backdrop at its strongest, under the top of the page: the
// window colour veiled by the brand colour at backdropOpacity.
inline constexpr qreal backdropOpacity = 0.1;
QColor backdrop(const QPalette &palette);

QColor brand();
QColor green();       // 43, 138, 110: step 2, the hero gradient's end, the help green
QColor darkGreen();   // 31, 107, 86
QColor violet();      // 124, 77, 255

// The system font at `points` (logical pixels), with letter tracking in points.
QFont font(qreal points, QFont::Weight weight = QFont::Normal, qreal tracking = 0);

// A soft shadow under `shape`'s rectangle: black at `opacity`, blurred by
// `radius` and moved down by `dy`.
void shadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity, qreal radius, qreal dy);

// The surface of every tour card: control background, a faint inner border
// and its own shadow (drawn by whoever paints behind the card).
void cardBackground(QPainter &painter, const QRectF &rect, const QPalette &palette);
inline constexpr qreal cardRadius = 16;

} // namespace kv::tour
