#include "PaintedText.h"

#include "model/Contrast.h"

#include <QHash>

namespace kv::test {

PaintedText paintedText(const QImage &image, const QRect &area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area & rgb.rect();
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
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double r = Contrast::ratio(QColor(it.key()), text.ground); r > text.ratio) {
            text.ratio = r;
            text.ink = QColor(it.key());
        }
    return text;
}

QString PaintedText::describe() const
{
    return QStringLiteral("%1 on %2: %3 : 1").arg(ink.name(), ground.name()).arg(ratio, 0, 'f', 2);
}

} // namespace kv::test
