#pragma once

#include <QPointF>
#include <QRect>
#include <QRgb>

#include <array>
#include <span>

namespace kv {

// Antialiased lines with round caps, stroked straight into a premultiplied
// ARGB32 picture. Qt's stroker builds and fills an outline for every round
// cap, which is many times slower once a line is wider than a device pixel;
// here each pixel near a segment is covered by its distance from it.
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
    static constexpr int steps = 1024;

    float m_reach = 0;        // how far from a segment a pixel's centre is touched at all
    float m_scale = 0;        // from a squared distance to a step of m_coverage
    std::array<uchar, steps + 1> m_coverage{}; // by squared distance; 0 at and beyond the reach
};

} // namespace kv
