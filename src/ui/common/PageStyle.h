#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <array>

class QLineEdit;
class QPainter;
class QRectF;
class QWidget;

namespace kv::style {

// A font of `px` logical pixels (the host's point sizes are logical pixels).
// A fractional size stays fractional: QFont's pixel size is whole, so such a
// font is sized in points for the screen's logical dots per inch.
QFont font(qreal px, QFont::Weight weight = QFont::Normal);
// Sizes `font` to `px` logical pixels in the same way.
void setPixelSizeF(QFont &font, qreal px);
// The size of a font made here, in logical pixels, whichever way it was set.
qreal pixelSize(const QFont &font);
// The background of the page's cards, without their translucency.
QColor cardFill(const QPalette &palette);
// The page backdrop's two glows, from its top-left and bottom-right corners,
// at their strongest: what the window colour is tinted with there.
std::array<QColor, 2> backdropGlows();
// Digits of equal width, for counters and dates.
QFont monoDigits(qreal px, QFont::Weight weight = QFont::Normal);
// Symbols in a fixed-width face.
QFont monospaced(qreal px, QFont::Weight weight = QFont::Normal);

// The text colours of `widget`'s palette: primary, and the dimmer two.
QColor primary(const QWidget *widget, qreal opacity = 1.0);
QColor secondary(const QWidget *widget);
QColor tertiary(const QWidget *widget);
QColor windowBackground(const QWidget *widget, qreal opacity = 1.0);
QColor withAlpha(QColor colour, qreal opacity);

// A label for outside text: never read as rich text, one line.
QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);
void setTextColour(QLabel *label, const QColor &colour);
// A text colour worked out from the label's surroundings, again whenever
// the palette changes (a light/dark switch while running).
using ColourOf = QColor (*)(const QWidget *);
void followTextColour(QLabel *label, ColourOf colour);
// The same for the hint an empty field shows.
void followPlaceholderColour(QLineEdit *field, ColourOf colour);
// A system symbol drawn at `size` logical pixels, as a label.
QLabel *symbolLabel(const QString &symbol, const QColor &colour, int size, QWidget *parent = nullptr);
// A tooltip that shows `text` exactly, whatever it holds (always rich text,
// escaped, line breaks kept).
QString plainTooltip(const QString &text);

// Fills (and optionally strokes inside) a capsule with continuous corners.
void capsule(QPainter &painter, const QRectF &rect, const QBrush &fill, const QColor &stroke = {},
             qreal strokeWidth = 1.0);
// The same for a rounded rectangle of `radius`.
void roundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &fill,
                 const QColor &stroke = {}, qreal strokeWidth = 1.0);
// The keyboard focus ring around a custom-drawn control's shape.
void focusRing(QPainter &painter, const QRectF &rect, qreal radius);
// The brand colour's automatic gradient: a little lighter at the top.
QBrush brandGradient(const QRectF &rect);

} // namespace kv::style
