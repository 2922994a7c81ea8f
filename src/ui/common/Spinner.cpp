/*
 * Draws a faint ring with a brighter arc over it, and turns the arc by 30 degrees every 50 ms
 * while the widget is shown. The ring and each of the arc's twelve positions are drawn once into
 * images at the device pixel ratio, and later frames only blit those images. paintEvent redraws
 * the ring and empties the arc images whenever the size, the ratio or either palette colour
 * changes. The timer runs only between showEvent and hideEvent.
 */
#include "ui/common/Spinner.h"

#include <QPainter>

namespace kv {

Spinner::Spinner(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a full turn, so m_angle stays within 0..330 and m_angle
        // / 30 is an index into m_arcs.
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
    // The pen scales with the side but is at least 1.5: a 16-point spinner gets max(1.5, 2) = 2.
    // The box is inset by half the pen so the stroke stays inside the widget.
    const qreal pen = std::max(1.5, m_side / 8.0);
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15f);
    QColor arc = palette().color(QPalette::WindowText);
    arc.setAlphaF(0.6f);
    // Ring and arc are drawn once into pictures: as paths, their strokes
    // would go through Qt's thread pool at every frame.
    const qreal ratio = devicePixelRatioF();
    const auto picture = [&](const auto &draw) {
        QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        return image;
    };
    if (m_track.size() != size() * ratio || m_track.devicePixelRatio() != ratio || m_trackColour != track
        || m_arcColour != arc) {
        m_trackColour = track;
        m_arcColour = arc;
        m_track = picture([&](QPainter &p) {
            p.setPen(QPen(track, pen));
            p.drawEllipse(box);
        });
        // Emptied arc images are redrawn lazily, in the new colour and size, the first time each
        // position is shown again.
        m_arcs.fill(QImage());
    }
    painter.drawImage(QPointF(0, 0), m_track);
    // With m_angle 90, for example, this is frame 3; a null frame has not yet been drawn since the
    // last reset.
    QImage &frame = m_arcs.at(size_t(m_angle / 30) % m_arcs.size());
    if (frame.isNull()) {
        frame = picture([&](QPainter &p) {
            p.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
            // Qt counts angles counter-clockwise in sixteenths of a degree.
            p.drawArc(box, -m_angle * 16, 100 * 16);
        });
    }
    painter.drawImage(QPointF(0, 0), frame);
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
