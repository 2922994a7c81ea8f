#include "ui/page/EmptyStateSymbol.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {

EmptyStateSymbol::EmptyStateSymbol(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
{
    setFixedSize(sizeHint());
}

void EmptyStateSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(0.45);
    QPen pen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (m_name == QLatin1String("wifi.exclamationmark")) {
        // Two arcs over a dot, beside an exclamation mark.
        const QPointF base(r.left() + r.width() * 0.4, r.bottom() - 4);
        for (qreal radius : {10.0, 20.0})
            painter.drawArc(QRectF(base.x() - radius, base.y() - radius, 2 * radius, 2 * radius), 45 * 16, 90 * 16);
        painter.drawPoint(base);
        painter.drawLine(QPointF(r.right() - 2, r.top() + 4), QPointF(r.right() - 2, r.bottom() - 12));
        painter.drawPoint(QPointF(r.right() - 2, r.bottom() - 4));
        return;
    }
    // chart.xyaxis.line: two axes and a rising line.
    QPainterPath axes;
    axes.moveTo(r.topLeft());
    axes.lineTo(r.bottomLeft());
    axes.lineTo(r.bottomRight());
    painter.drawPath(axes);
    QPainterPath line;
    line.moveTo(r.left() + 6, r.bottom() - 8);
    line.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
    line.lineTo(r.left() + r.width() * 0.62, r.top() + r.height() * 0.62);
    line.lineTo(r.right() - 2, r.top() + 4);
    painter.drawPath(line);
}

} // namespace kv
