/*
 * Measures the contrast of painted text in widget renderings: strongest counts each colour in an
 * area, takes the most common as the ground and the pixel with the highest contrast ratio against
 * it as the ink. sharpImage renders a widget at a higher pixel ratio for it, and lightAndDarkRows
 * adds QTest rows for both appearances.
 */
#include "PaintedText.h"

#include "model/Contrast.h"

#include <QHash>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace kv::test {

namespace {

bool sameHue(const QColor &pixel, const QColor &hue)
{
    // Weakly saturated and achromatic pixels (hue -1) never match. The difference wraps round the
    // circle: hues 350 and 10 are 20 apart and match.
    if (pixel.hsvSaturation() < 60 || pixel.hsvHue() < 0)
        return false;
    const int d = std::abs(pixel.hsvHue() - hue.hsvHue()) % 360;
    return std::min(d, 360 - d) <= 20;
}

PaintedText strongest(const QImage &image, const QRect &area, const std::optional<QColor> &hue)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    // Logical area to device pixels, clipped to the image: at scale 2, (10, 10, 20×8) becomes (20,
    // 20, 40×16).
    const QRect inside = QRectF(QPointF(area.topLeft()) * scale, QSizeF(area.size()) * scale).toAlignedRect() & rgb.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[rgb.pixel(x, y)];
    PaintedText text;
    if (counts.isEmpty())
        return text;
    QRgb ground = counts.cbegin().key();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    text.ground = QColor(ground);
    text.ink = text.ground;
    // Ink starts as the ground at ratio 1; when no pixel (of the hue, if given) beats that, it
    // stays so.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double r = Contrast::ratio(QColor(it.key()), text.ground);
            r > text.ratio && (!hue || sameHue(QColor(it.key()), *hue))) {
            text.ratio = r;
            text.ink = QColor(it.key());
        }
    return text;
}

} // namespace

PaintedText paintedText(const QImage &image, const QRect &area) { return strongest(image, area, std::nullopt); }

PaintedText paintedText(const QImage &image, const QRect &area, const QColor &hue)
{
    return strongest(image, area, hue);
}

void lightAndDarkRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

QImage sharpImage(QWidget &widget, qreal scale)
{
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // Transparent fill first, so what the widget leaves unpainted stays transparent.
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

QString PaintedText::describe() const
{
    return QStringLiteral("%1 on %2: %3 : 1").arg(ink.name(), ground.name()).arg(ratio, 0, 'f', 2);
}

} // namespace kv::test
