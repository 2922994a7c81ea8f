#include "ui/common/Spinner.h"

#include <QPainter>

namespace kv {

Spinner::Spinner(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void Spinner::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, m_side / 8.0);
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15f);
    // The ring stays put: drawn once, as a path its stroke would go through
    // Qt's thread pool at every frame.
    const qreal ratio = devicePixelRatioF();
    if (m_track.size() != size() * ratio || m_track.devicePixelRatio() != ratio || m_trackColour != track) {
        m_trackColour = track;
        m_track = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_track.setDevicePixelRatio(ratio);
        m_track.fill(Qt::transparent);
        QPainter ring(&m_track);
        ring.setRenderHint(QPainter::Antialiasing);
        ring.setPen(QPen(track, pen));
        ring.drawEllipse(box);
    }
    painter.drawImage(QPointF(0, 0), m_track);
    QColor arc = palette().color(QPalette::WindowText);
    arc.setAlphaF(0.6f);
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise in sixteenths of a degree.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

void Spinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace kv
