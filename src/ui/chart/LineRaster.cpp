#include "ui/chart/LineRaster.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Each 8-bit channel of `x` times a / 255, rounded.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// A segment from the origin to (dx, dy), and the x range of a row where
// points lie within `reach` of it.
struct Segment {
    Segment(float dx, float dy, float reach) : dx(dx), dy(dy), reach(reach)
    {
        const float length2 = dx * dx + dy * dy;
        const float length = std::sqrt(length2);
        inverseLength2 = length2 > 0 ? 1 / length2 : 0;
        // Between the ends, 0 <= x dx + y dy <= length² and
        // |x dy - y dx| <= reach × length, each a range of x for a row.
        along = dx != 0 ? 1 / dx : 0;
        across = dy != 0 ? 1 / dy : 0;
        length2Along = length2 * along;
        reachAcross = reach * length * across;
    }

    std::pair<float, float> row(float y) const
    {
        float from = INFINITY, to = -INFINITY;
        const auto disc = [&](float cx, float cy) {
            const float h = reach * reach - (y - cy) * (y - cy);
            if (h >= 0) {
                const float w = std::sqrt(h);
                from = std::min(from, cx - w);
                to = std::max(to, cx + w);
            }
        };
        disc(0, 0);
        disc(dx, dy);
        if (inverseLength2 == 0)
            return {from, to}; // a point: its disc
        float lo = -INFINITY, hi = INFINITY;
        if (dx != 0) {
            const float x0 = -y * dy * along, x1 = x0 + length2Along;
            lo = std::min(x0, x1), hi = std::max(x0, x1);
        } else if (!(y >= std::min(0.0f, dy) && y <= std::max(0.0f, dy))) {
            return {from, to};
        }
        if (dy != 0) {
            const float centre = y * dx * across;
            lo = std::max(lo, centre - std::abs(reachAcross));
            hi = std::min(hi, centre + std::abs(reachAcross));
        } else if (std::abs(y) > reach) {
            return {from, to};
        }
        if (lo <= hi)
            from = std::min(from, lo), to = std::max(to, hi);
        return {from, to};
    }

    float dx, dy, reach;
    float inverseLength2, along, across, length2Along, reachAcross;
};

} // namespace

LineRaster::LineRaster(qreal width)
{
    const float radius = std::max(float(width), 0.0f) / 2;
    // A pixel is covered by the part of its width, across the line at its
    // centre, that the line covers.
    m_reach = radius + 0.5f;
    m_scale = steps / (m_reach * m_reach);
    for (int i = 0; i < steps; ++i) {
        const float distance = std::sqrt((float(i) + 0.5f) / m_scale);
        const float covered = std::min(distance + 0.5f, radius) - std::max(distance - 0.5f, -radius);
        m_coverage[i] = uchar(std::clamp(covered, 0.0f, 1.0f) * 255 + 0.5f);
    }
    m_coverage[steps] = 0;
}

void LineRaster::strokeSegments(const Target &target, std::span<const QPointF> points, QRgb color) const
{
    const QRect &clip = target.clip;
    if (clip.isEmpty() || points.size() < 2 || qAlpha(color) == 0 || m_reach <= 0.5f)
        return;
    const float reach = m_reach;
    // Far beyond any picture (and past what a float holds exactly enough)
    // a point comes only from a broken scale: its segments are left out.
    const auto usable = [](const QPointF &p) { return std::abs(p.x()) < 1e6 && std::abs(p.y()) < 1e6; };
    for (size_t k = 1; k < points.size(); ++k) {
        if (!usable(points[k - 1]) || !usable(points[k]))
            continue;
        const float ax = float(points[k - 1].x()), ay = float(points[k - 1].y());
        const float dx = float(points[k].x()) - ax, dy = float(points[k].y()) - ay;
        // Qt strokes nothing for a segment of no length, caps included.
        if (dx == 0 && dy == 0)
            continue;
        const Segment segment(dx, dy, reach);
        const float inverse = segment.inverseLength2;
        // Pixel rows and columns whose centres lie within reach, clamped to
        // the clip in floating point: a point far off the picture is no
        // integer.
        const float top = std::max(float(clip.top()), std::ceil(std::min(ay, ay + dy) - reach - 0.5f));
        const float bottom = std::min(float(clip.bottom()), std::floor(std::max(ay, ay + dy) + reach - 0.5f));
        if (!(top <= bottom))
            continue;
        for (int y = int(top), last = int(bottom); y <= last; ++y) {
            const float py = float(y) + 0.5f - ay;
            const auto [from, to] = segment.row(py);
            const float left = std::max(float(clip.left()), std::ceil(ax + from - 0.5f));
            const float right = std::min(float(clip.right()), std::floor(ax + to - 0.5f));
            if (!(left <= right))
                continue;
            auto *row = reinterpret_cast<quint32 *>(target.bits + qsizetype(y) * target.bytesPerLine);
            for (int x = int(left), end = int(right); x <= end; ++x) {
                const float px = float(x) + 0.5f - ax;
                const float t = std::clamp((px * dx + py * dy) * inverse, 0.0f, 1.0f);
                const float ex = px - t * dx, ey = py - t * dy;
                const int step = int(std::min((ex * ex + ey * ey) * m_scale, float(steps)));
                // No branches: none covered leaves the pixel as it is.
                const quint32 source = byteMul(color, m_coverage[step]);
                row[x] = source + byteMul(row[x], 255 - qAlpha(source));
            }
        }
    }
}

} // namespace kv
