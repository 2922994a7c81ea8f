#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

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
PaintedText paintedText(const QImage &image, const QRect &area);
// The same for the text of one hue (`hue`, give or take 20°) where texts of
// other colours share the area.
PaintedText paintedText(const QImage &image, const QRect &area, const QColor &hue);

} // namespace kv::test
