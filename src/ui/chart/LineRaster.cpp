#include "ui/chart/LineRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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

// Scan lines per pixel. Across a segment's longer side its edges cross
// each scan line at 45° or steeper, where a few samples of the exactly
// covered length give the pixel's area within a step or two. Where a cap
// ends, its edge runs along the scan line: twice as many samples keep the
// caps of overlapping segments, summed, within a few steps of Qt's.
constexpr int subLines = 8, capEndSubLines = 16;

// What a line's segments cover of each pixel, summed over the segments,
// until the line is blended: in tiles of 8 × 8 pixels, made as the line
// reaches them, so a line across the picture keeps only its own pixels.
class Coverage {
public:
    void begin(const QRect &clip)
    {
        if (clip == m_clip)
            return;
        m_clip = clip;
        m_columns = (clip.width() + tileSide - 1) / tileSide;
        m_grid.assign(size_t(m_columns) * size_t((clip.height() + tileSide - 1) / tileSide), -1);
    }

    // The covered areas of pixels [from, from + count) of scan line
    // `line`, along a column or a row, all within the clip.
    void add(bool columns, int line, int from, std::span<const float> covered)
    {
        for (size_t i = 0; i < covered.size(); ++i) {
            if (covered[i] <= 0)
                continue;
            const int p = from + int(i);
            const int x = (columns ? line : p) - m_clip.left(), y = (columns ? p : line) - m_clip.top();
            tileAt(x / tileSide, y / tileSide)[(y % tileSide) * tileSide + x % tileSide] += covered[i];
        }
    }

    // Blends every covered pixel once with `color`, as Qt's rasteriser
    // turns a summed area into a coverage: whole at most; and starts over.
    void blend(const LineRaster::Target &target, QRgb color)
    {
        for (size_t slot = 0; slot < m_used.size(); ++slot) {
            const int cell = m_used[slot];
            float *tile = m_tiles.data() + slot * tileArea;
            const int left = m_clip.left() + cell % m_columns * tileSide, top = m_clip.top() + cell / m_columns * tileSide;
            const int rows = std::min(tileSide, m_clip.bottom() + 1 - top);
            const int columns = std::min(tileSide, m_clip.right() + 1 - left);
            for (int r = 0; r < rows; ++r) {
                auto *pixel = reinterpret_cast<quint32 *>(target.bits + qsizetype(top + r) * target.bytesPerLine) + left;
                float *area = tile + r * tileSide;
                for (int c = 0; c < columns; ++c) {
                    const int coverage = std::min(255, int(area[c] * 256.0f));
                    area[c] = 0;
                    if (coverage <= 0)
                        continue;
                    const quint32 source = byteMul(color, quint32(coverage));
                    pixel[c] = source + byteMul(pixel[c], 255 - qAlpha(source));
                }
            }
            m_grid[size_t(cell)] = -1;
        }
        m_used.clear();
    }

private:
    static constexpr int tileSide = 8, tileArea = tileSide * tileSide;

    float *tileAt(int column, int row)
    {
        const int cell = row * m_columns + column;
        int &slot = m_grid[size_t(cell)];
        if (slot < 0) {
            slot = int(m_used.size());
            m_used.push_back(cell);
            // New tiles are zero; blended ones are left zero.
            if (m_tiles.size() < m_used.size() * tileArea)
                m_tiles.resize(m_used.size() * tileArea);
        }
        return m_tiles.data() + size_t(slot) * tileArea;
    }

    QRect m_clip;
    int m_columns = 0;
    std::vector<int> m_grid; // each tile's slot in m_tiles, or -1
    std::vector<int> m_used; // the cells of the slots in use
    std::vector<float> m_tiles;
};

} // namespace

LineRaster::LineRaster(qreal width) : m_radius(std::max(float(width), 0.0f) / 2) {}

void LineRaster::strokePolyline(const Target &target, std::span<const QPointF> points, QRgb color,
                                qsizetype firstSegment) const
{
    const QRect &clip = target.clip;
    if (clip.isEmpty() || points.size() < 2 || qAlpha(color) == 0 || m_radius <= 0)
        return;
    const float radius = m_radius;
    // Far beyond any picture (and past what a float holds exactly enough)
    // a point comes only from a broken scale: its segments are left out.
    const auto usable = [](const QPointF &p) { return std::abs(p.x()) < 1e6 && std::abs(p.y()) < 1e6; };
    thread_local Coverage coverage;
    coverage.begin(clip);
    // The area of each pixel along a scan line the segment covers.
    thread_local std::vector<float> covered;
    std::array<std::pair<float, float>, capEndSubLines> chords;
    for (size_t k = 1; k < points.size(); ++k) {
        if (k > 1 && (firstSegment + qsizetype(k) - 1) % segmentsPerFill == 0)
            coverage.blend(target, color);
        if (!usable(points[k - 1]) || !usable(points[k]))
            continue;
        const float ax = float(points[k - 1].x()), ay = float(points[k - 1].y());
        const float dx = float(points[k].x()) - ax, dy = float(points[k].y()) - ay;
        // Qt strokes nothing for a segment of no length, caps included.
        if (dx == 0 && dy == 0)
            continue;
        // Scan lines run across the longer side: rows for a steep segment,
        // columns for a flat one. `s` counts scan lines, `t` runs along them.
        const bool columns = std::abs(dx) > std::abs(dy);
        const float as = columns ? ax : ay, at = columns ? ay : ax;
        const float ds = columns ? dx : dy, dt = columns ? dy : dx;
        const int sLow = columns ? clip.left() : clip.top(), sHigh = columns ? clip.right() : clip.bottom();
        const int tLow = columns ? clip.top() : clip.left(), tHigh = columns ? clip.bottom() : clip.right();
        const Segment segment(dt, ds, radius);
        // Scan lines the capsule reaches, clamped to the clip in floating
        // point: a point far off the picture is no integer.
        const float capEnd0 = std::floor(std::min(as, as + ds) - radius);
        const float capEnd1 = std::floor(std::max(as, as + ds) + radius);
        const float first = std::max(float(sLow), capEnd0), last = std::min(float(sHigh), capEnd1);
        if (!(first <= last))
            continue;
        for (int line = int(first), end = int(last); line <= end; ++line) {
            float from = INFINITY, to = -INFINITY;
            const int n = float(line) == capEnd0 || float(line) == capEnd1 ? capEndSubLines : subLines;
            for (int i = 0; i < n; ++i) {
                const auto [a, b] = segment.row(float(line) + (float(i) + 0.5f) / n - as);
                // Within the clip, whose last pixel ends one past its index.
                auto &chord = chords[size_t(i)];
                chord = {std::max(at + a, float(tLow)), std::min(at + b, float(tHigh + 1))};
                if (chord.first < chord.second)
                    from = std::min(from, chord.first), to = std::max(to, chord.second);
            }
            if (!(from < to))
                continue;
            const int left = int(std::floor(from));
            const int right = std::min(tHigh, int(std::ceil(to)) - 1);
            covered.assign(size_t(right - left + 1), 0.0f);
            const float weight = 1.0f / float(n);
            for (int i = 0; i < n; ++i) {
                const auto [a, b] = chords[size_t(i)];
                if (!(a < b))
                    continue;
                const int pa = int(std::floor(a)), pb = std::min(right, int(std::floor(b)));
                if (pa >= pb) {
                    covered[size_t(pa - left)] += (b - a) * weight;
                    continue;
                }
                covered[size_t(pa - left)] += (float(pa + 1) - a) * weight;
                for (int p = pa + 1; p < pb; ++p)
                    covered[size_t(p - left)] += weight;
                covered[size_t(pb - left)] += (b - float(pb)) * weight;
            }
            coverage.add(columns, line, left, covered);
        }
    }
    coverage.blend(target, color);
}

} // namespace kv
