/*
 * Draws the brand mark from polygon geometry, scaled uniformly to fit and centred in a rectangle.
 * It also draws the tile that frames the mark: a rounded square with a vertical white-to-grey
 * gradient, a faint inner border, and the mark inset by a fraction of the tile's size. The static
 * paint functions take any painter, so widgets and images share one drawing. The widgets only
 * choose the rectangle and report sizes, and BrandMark keeps the view box's aspect through
 * height-for-width.
 */
#include "ui/common/BrandMark.h"

#include "model/BrandGeometry.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PaintedAccessible.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kv {

BrandMark::BrandMark(QWidget *parent) : QWidget(parent)
{
    a11y::readAs<QAccessible::Graphic, BrandMark>();
    setAccessibleName(QStringLiteral("Kestrelview"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BrandMark::paint(QPainter &painter, const QRectF &canvas)
{
    const QRectF &box = BrandGeometry::viewBox();
    // The smaller ratio keeps the aspect and fits both sides. A 92 by 76 box in a 184 by 100
    // canvas gives min(2, 1.3158), so the mark is about 121 wide and centred horizontally.
    const qreal s = std::min(canvas.width() / box.width(), canvas.height() / box.height());
    // The negated test also rejects NaN, so an empty or degenerate canvas draws nothing.
    if (!(s > 0))
        return;
    // Each offset centres the scaled box in the canvas and cancels the box's own origin, so the
    // box's top-left lands at the centred position.
    const qreal dx = canvas.x() + (canvas.width() - box.width() * s) / 2 - box.x() * s;
    const qreal dy = canvas.y() + (canvas.height() - box.height() * s) / 2 - box.y() * s;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto &shape : BrandGeometry::polygons()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(shape.points.front().x() * s + dx, shape.points.front().y() * s + dy);
        for (size_t i = 1; i < shape.points.size(); ++i)
            path.lineTo(shape.points[i].x() * s + dx, shape.points[i].y() * s + dy);
        path.closeSubpath();
        // OR-ing 0xFF000000 into the fill sets full alpha, so each polygon is opaque.
        painter.fillPath(path, QColor::fromRgb(0xFF000000u | shape.fill));
    }
    painter.restore();
}

QSize BrandMark::sizeHint() const
{
    const QRectF &box = BrandGeometry::viewBox();
    return QSize(qRound(box.width()), qRound(box.height()));
}

bool BrandMark::hasHeightForWidth() const { return true; }

int BrandMark::heightForWidth(int width) const
{
    const QRectF &box = BrandGeometry::viewBox();
    // Height follows width at the view box's aspect; width 184 with a 92 by 76 box gives 152.
    return qRound(width * box.height() / box.width());
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

BrandTile::BrandTile(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    a11y::readAs<QAccessible::Graphic, BrandTile>();
    setAccessibleName(QStringLiteral("Kestrelview"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BrandTile::setTileSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    update();
}

void BrandTile::paint(QPainter &painter, QPointF origin, qreal n)
{
    if (!(n > 0))
        return;
    const QRectF tile(origin, QSizeF(n, n));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, QColor(255, 255, 255));
    gradient.setColorAt(1, QColor(0xF1, 0xF4, 0xFA));
    painter.fillPath(continuousRoundedRect(tile, cornerRadius(n)), gradient);

    // The border lies inside the tile's outline.
    const qreal line = borderWidth(n);
    QColor border(0x0F, 0x17, 0x2A);
    border.setAlphaF(0.08f);
    painter.setPen(QPen(border, line));
    painter.setBrush(Qt::NoBrush);
    // The path is inset by half the line width and its radius is reduced by the same amount, so
    // the stroke's outer edge lies on the tile's outline. Size 200 gives a 1-point line and radius
    // 45, and the path is stroked at radius 44.5.
    painter.drawPath(continuousRoundedRect(tile.adjusted(line / 2, line / 2, -line / 2, -line / 2),
                                           cornerRadius(n) - line / 2));

    const qreal inset = markInset(n);
    BrandMark::paint(painter, tile.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

QSize BrandTile::sizeHint() const
{
    // Rounds up so that a fractional tile size is not clipped by the widget.
    const int side = static_cast<int>(std::ceil(m_size));
    return QSize(side, side);
}

void BrandTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Centre the tile in whatever the layout gave us.
    paint(painter, QPointF((width() - m_size) / 2, (height() - m_size) / 2), m_size);
}

} // namespace kv
