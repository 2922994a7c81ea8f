#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QWidget;

namespace kv::relatedstyle {

// The system font (or the fixed-width one) at a size in logical pixels, as
// the related views size their texts.
QFont sizedFont(const QWidget *widget, qreal pixels, QFont::Weight weight, bool monospaced = false,
           qreal letterSpacing = 0);

// Text colours for the appearance of `widget`: the primary text colour at an
// opacity, the secondary and tertiary text colours (tertiary made to read on
// the page and its cards), and the background.
QColor primary(const QWidget *widget, qreal opacity = 1);
QColor secondary(const QWidget *widget);
QColor tertiary(const QWidget *widget);
QColor background(const QWidget *widget, qreal opacity = 1);

QColor withOpacity(QColor colour, qreal opacity);
// a + (b - a) * t, channel by channel, alpha included.
QColor mix(const QColor &a, const QColor &b, qreal t);

// A capsule with continuous corners: the outline of the pills.
QPainterPath capsule(const QRectF &rect);

// Symbols drawn into `box` (the symbol's em square) in `colour`.
void drawPlus(QPainter &painter, const QRectF &box, const QColor &colour);
void drawChevron(QPainter &painter, const QRectF &box, bool up, const QColor &colour);
// Three four-pointed stars, a large one and two small ones.
void drawSparkles(QPainter &painter, const QRectF &box, const QColor &colour);

} // namespace kv::relatedstyle
