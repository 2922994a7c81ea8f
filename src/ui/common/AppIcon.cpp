#include "ui/common/AppIcon.h"

#include "ui/common/BrandMark.h"

#include <QPainter>
#include <QPixmap>

namespace kv {

QImage appIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A small margin, as launchers expect, so the tile's corners are not cut.
    const qreal margin = size / 16.0;
    BrandTile::paint(painter, QPointF(margin, margin), size - 2 * margin);
    return image;
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}

} // namespace kv
