#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>
#include <QString>

class QMenu;
class QWidget;

// Shared look of the sidebar's pieces: sizes are logical pixels.
namespace kv::sidebar {

// The system font at `pixels` logical pixels (fractions kept).
QFont font(qreal pixels, QFont::Weight weight = QFont::Normal);
// Text styles of the sidebar.
inline QFont calloutFont() { return font(12); }
inline QFont captionFont() { return font(10); }
inline QFont caption2Font() { return font(10); }

// The foreground colour of `palette` at the hierarchical levels; the dimmer
// two as text that reads on the sidebar's background, or on `ground` (a
// selected row's highlight). Lines and symbols take primary() at 0.55 or 0.3.
QColor primary(const QPalette &palette, qreal opacity = 1.0);
QColor secondary(const QPalette &palette, const QColor &ground = QColor());
QColor tertiary(const QPalette &palette);
QColor withOpacity(QColor colour, qreal opacity);
// `from` moved towards `to` by `amount` (0 to 1), opaque.
QColor blend(const QColor &from, const QColor &to, qreal amount);

// The sidebar's own background: the window colour a touch towards the text.
QColor background(const QPalette &palette);

// A colour's standard gradient fill: a touch lighter at the top.
QLinearGradient gradient(const QColor &colour, const QRectF &rect);

// A tooltip that shows outside text literally.
QString plainToolTip(const QString &text);

// Shows a menu that deletes itself once closed, under `anchor`. The menu
// runs no nested event loop, so its actions may remove the anchor.
void popUnder(QMenu *menu, QWidget *anchor);

} // namespace kv::sidebar
