#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace kv::test {

// Text as it was painted in `area` of `image`: the colour most of the area
// shows (the ground), the pixel that stands out most from it (the text's
// full ink: glyph stems cover whole pixels), and their contrast ratio.
struct PaintedText {
    QColor ground;
    QColor ink;
    double ratio = 1;
    QString describe() const;
};
// `area` is in the image's logical pixels (scaled by its device pixel ratio).
PaintedText paintedText(const QImage &image, const QRect &area);
// The same for the text of one hue (`hue`, give or take 20°) where texts of
// other colours share the area.
PaintedText paintedText(const QImage &image, const QRect &area, const QColor &hue);

// A column "dark" with a light and a dark row, for checks in both appearances.
void lightAndDarkRows();

// `widget` drawn at `scale` times its pixels. Small text drawn at fractional
// places covers no whole pixel at 1x: there its strongest pixel is a blend
// with the ground, lighter than the ink the text is drawn in.
QImage sharpImage(QWidget &widget, qreal scale = 2);

} // namespace kv::test
