#pragma once

#include <QPointF>
#include <QRect>
#include <QRgb>

#include <span>

namespace kv {

// Antialiased lines of round-capped segments, stroked straight into a
// premultiplied ARGB32 picture. Qt's stroker builds and fills an outline for
// every round cap, which is many times slower once a line is wider than a
// device pixel; here each segment's outline is the one Qt fills, corners
// rounded to 1/64 of a pixel as Qt rounds them, and covers each pixel by the
// exact area of it, as Qt's rasteriser covers it, scanning across the
// segment's longer side.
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

    // Strokes the polyline through `points` (in device pixels) as
    // QPainter::drawLines strokes its segments with round caps: Qt fills
    // them 16 at a time as one outline, so within a fill a pixel is covered
    // by the sum of what each segment covers of it, whole at most, and
    // blended once; fills are blended one over the other. The segments are
    // numbered from `firstSegment`, so that a part of a line drawn apart
    // meets the rest. `color` is premultiplied.
    void strokePolyline(const Target &target, std::span<const QPointF> points, QRgb color,
                        qsizetype firstSegment = 0) const;

    // How many segments Qt fills as one outline.
    static constexpr qsizetype segmentsPerFill = 16;

private:
    double m_radius = 0; // half the width
};

} // namespace kv
