#pragma once

#include <QPointF>
#include <QRect>
#include <QRgb>

#include <span>

namespace kv {

// Antialiased lines with round caps, stroked straight into a premultiplied
// ARGB32 picture. Qt's stroker builds and fills an outline for every round
// cap, which is many times slower once a line is wider than a device pixel;
// here each pixel is covered by the area of it the line covers, as Qt's
// rasteriser covers it: exactly along each scan line, over a few scan lines
// per pixel, scanning across the segment's longer side.
class LineRaster {
public:
    // A picture's pixels, written in place.
    struct Target {
        uchar *bits = nullptr;
        qsizetype bytesPerLine = 0;
        QRect clip; // the pixels that may be written
    };

    // Lines `width` device pixels wide.
    explicit LineRaster(qreal width);

    // Strokes the segments between consecutive `points` (in device pixels),
    // each blended on its own as QPainter::drawLines blends them. `color`
    // is premultiplied.
    void strokeSegments(const Target &target, std::span<const QPointF> points, QRgb color) const;

private:
    float m_radius = 0; // half the width
};

} // namespace kv
