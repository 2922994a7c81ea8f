#include "ui/chart/LineRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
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

// A round cap as Qt outlines it: two quarter circles, each the cubic Qt
// draws for one, from the side at +n through the tip to the side at -n, in
// (along the segment, along n) for a radius of 1, each cut into `pieces`
// lines at even steps of the curve. Qt halves each cubic until its pieces
// are flat enough, which at a radius under 1, 2 or more device pixels
// leaves mostly 8, 16 or 32 pieces; a few more or fewer at some angles
// differ from the even ones by a fraction of a step. Caps overlap by the
// dozen where a line's points are close, so their outlines must agree.
constexpr int mostCapPoints = 64;
std::span<const std::pair<double, double>> capOutline(double radius)
{
    using Outline = std::array<std::pair<double, double>, mostCapPoints>;
    const auto make = [](int pieces) {
        constexpr double kappa = 0.5522847498;
        Outline out{};
        const auto cubic = [](double p0, double p1, double p2, double p3, double t) {
            const double u = 1 - t;
            return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        };
        for (int k = 1; k <= pieces; ++k) {
            const double t = double(k) / pieces;
            out[size_t(k - 1)] = {cubic(0, kappa, 1, 1, t), cubic(1, 1, kappa, 0, t)};
            out[size_t(k - 1 + pieces)] = {cubic(1, 1, kappa, 0, t), cubic(0, -kappa, -1, -1, t)};
        }
        return out;
    };
    static const Outline fine = make(8), finer = make(16), finest = make(32);
    if (radius < 1)
        return std::span(fine).first(16);
    if (radius < 2)
        return std::span(finer).first(32);
    return std::span(finest);
}

// Whole numbers below and above `v`, without a library call: `v` is well
// within an int.
inline int floorOf(float v)
{
    const int i = int(v);
    return i - (float(i) > v);
}
inline int ceilOf(float v)
{
    const int i = int(v);
    return i + (float(i) < v);
}

// `v` in 64ths of a pixel, rounded as Qt rounds a point of an outline:
// halves up.
inline qint64 toSixtyFourths(double v)
{
    const double scaled = v * 64 + 0.5;
    const auto i = qint64(scaled);
    return i - (double(i) > scaled);
}

// The antiderivative of min(max(u, 0), 1).
inline float rampIntegral(float u)
{
    return u <= 0 ? 0 : u < 1 ? u * u / 2 : u - 0.5f;
}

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
    // turns a summed area into a coverage: in 256ths, rounded up (its
    // outlines of strokes run the way that makes the area negative, and it
    // shifts it down), whole at most; and starts over. Float sums of an
    // exact area are off by far less than the 1/100 step allowed for.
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
                    const int coverage = std::min(255, ceilOf(area[c] * 256.0f - 0.01f));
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

LineRaster::LineRaster(qreal width) : m_radius(std::max(width, 0.0) / 2) {}

void LineRaster::strokePolyline(const Target &target, std::span<const QPointF> points, QRgb color,
                                qsizetype firstSegment) const
{
    const QRect &clip = target.clip;
    if (clip.isEmpty() || points.size() < 2 || qAlpha(color) == 0 || m_radius <= 0)
        return;
    const double radius = m_radius;
    // Far beyond any picture (and past what a float holds exactly enough)
    // a point comes only from a broken scale: its segments are left out.
    const auto usable = [](const QPointF &p) { return std::abs(p.x()) < 1e6 && std::abs(p.y()) < 1e6; };
    const auto cap = capOutline(radius);
    // How far from the middle of the segment a scan line holds its
    // outline: the segment runs at 45° or steeper across the scan lines,
    // and the outline's corners are rounded to 1/64.
    const float reach = float(radius * std::numbers::sqrt2) + 1.1f;
    const int rowSize = int(2 * reach) + 4;
    thread_local Coverage coverage;
    coverage.begin(clip);
    thread_local std::vector<float> rows;
    thread_local std::vector<int> windows; // where each scan line's pixels begin
    std::array<std::pair<int, int>, 2 * mostCapPoints + 3> outline; // (scan line, along it), in 64ths
    thread_local std::vector<float> covered;
    for (size_t k = 1; k < points.size(); ++k) {
        if (k > 1 && (firstSegment + qsizetype(k) - 1) % segmentsPerFill == 0)
            coverage.blend(target, color);
        if (!usable(points[k - 1]) || !usable(points[k]))
            continue;
        const double ax = points[k - 1].x(), ay = points[k - 1].y();
        const double dx = points[k].x() - ax, dy = points[k].y() - ay;
        // Qt strokes nothing for a segment of no length, caps included.
        if (dx == 0 && dy == 0)
            continue;
        // Scan lines run across the longer side: rows for a steep segment,
        // columns for a flat one. `s` counts scan lines, `t` runs along them.
        const bool columns = std::abs(dx) > std::abs(dy);
        const int sLow = columns ? clip.left() : clip.top(), sHigh = columns ? clip.right() : clip.bottom();
        const int tLow = columns ? clip.top() : clip.left(), tHigh = columns ? clip.bottom() : clip.right();

        // The outline Qt fills for the segment: its sides, half a width
        // off, and its caps, each corner rounded to 1/64 of a pixel as Qt
        // rounds them, counted in 64ths from a whole pixel at the start.
        const double length = std::hypot(dx, dy);
        const double ux = dx / length, uy = dy / length, nx = uy, ny = -ux;
        const double ox = std::floor(ax), oy = std::floor(ay);
        const qint64 ox64 = qint64(ox) * 64, oy64 = qint64(oy) * 64;
        int corners = 0;
        int sMin = std::numeric_limits<int>::max(), sMax = std::numeric_limits<int>::min();
        const auto corner = [&](double x, double y) {
            const int rx = int(toSixtyFourths(x) - ox64), ry = int(toSixtyFourths(y) - oy64);
            const int s = columns ? rx : ry;
            sMin = std::min(sMin, s), sMax = std::max(sMax, s);
            outline[size_t(corners++)] = {s, columns ? ry : rx};
        };
        // The end cap turns from the side at +n to the one at -n, the start
        // cap the same way round from the start.
        std::array<std::pair<double, double>, mostCapPoints> turnAll;
        const auto turn = std::span(turnAll).first(cap.size());
        for (size_t i = 0; i < cap.size(); ++i)
            turn[i] = {radius * (cap[i].first * ux + cap[i].second * nx), radius * (cap[i].first * uy + cap[i].second * ny)};
        const double bx = ax + dx, by = ay + dy;
        corner(ax + radius * nx, ay + radius * ny);
        corner(bx + radius * nx, by + radius * ny);
        for (const auto &[x, y] : turn)
            corner(bx + x, by + y);
        corner(ax - radius * nx, ay - radius * ny);
        for (const auto &[x, y] : turn)
            corner(ax - x, ay - y);

        // Scan lines the outline reaches, within the clip.
        const int origin = int(columns ? ox : oy);
        const int firstLine = std::max(sLow - origin, sMin >> 6), lastLine = std::min(sHigh - origin, sMax >> 6);
        if (firstLine > lastLine)
            continue;
        const int lineCount = lastLine - firstLine + 1;
        rows.assign(size_t(lineCount) * size_t(rowSize), 0.0f);
        // Each scan line keeps a window of the outline, around where the
        // segment's middle crosses it.
        const float as = float(columns ? ax - ox : ay - oy), at = float(columns ? ay - oy : ax - ox);
        const float ds = float(columns ? dx : dy), slope = float(columns ? dy / dx : dx / dy);
        const float sFrom = std::min(0.0f, ds), sTo = std::max(0.0f, ds);
        windows.resize(size_t(lineCount));
        for (int line = firstLine; line <= lastLine; ++line)
            windows[size_t(line - firstLine)] = floorOf(at + std::clamp(float(line) + 0.5f - as, sFrom, sTo) * slope - reach);
        // Outlines run one way round: the sums come out negative where the
        // scan lines are columns.
        const float orientation = columns ? -1.0f : 1.0f;
        // Each edge adds to the pixels of each scan line it crosses the
        // area of it between the edge and the far end of the line, signed
        // by the way the edge runs; summed along the line from its start,
        // the areas are what the outline covers of each pixel, exactly, as
        // Qt's rasteriser sums them.
        //
        // A piece of an edge within pixel `p` of a scan line, `height` of
        // it, leaving `part` of the pixel on its far side.
        const auto withinPixel = [&](int line, int p, float height, float part, float sign) {
            float *row = rows.data() + size_t(line - firstLine) * size_t(rowSize);
            const int i = std::clamp(p - windows[size_t(line - firstLine)], 0, rowSize - 2);
            row[i] += sign * (part - height);
            row[i + 1] -= sign * part;
        };
        // A piece of an edge within one scan line, `height` of it, from
        // `ta` to `tb` along it, with the sign of the way it runs.
        const auto piece = [&](int line, float height, float ta, float tb, float sign) {
            const int window = windows[size_t(line - firstLine)];
            float *row = rows.data() + size_t(line - firstLine) * size_t(rowSize);
            const auto at = [&](int p) -> float & { return row[std::clamp(p - window, 0, rowSize - 1)]; };
            // Left of the edge the whole height, right of it nothing,
            // between the mean of what it leaves of each pixel.
            const float lo = std::min(ta, tb), hi = std::max(ta, tb);
            int pLow = floorOf(lo);
            if (hi <= float(pLow + 1) || hi - lo < 1e-3f) {
                // Within one pixel (most pieces), or as good as upright:
                // what it leaves of the pixel is the height times the
                // mean distance.
                const float middle = (ta + tb) / 2;
                pLow = floorOf(middle);
                withinPixel(line, pLow, height, height * (middle - float(pLow)), sign);
                return;
            }
            const int pHigh = ceilOf(hi) - 1;
            const float perWidth = height / (tb - ta);
            float previous = height;
            for (int p = pLow; p <= pHigh; ++p) {
                const float part = (rampIntegral(tb - float(p)) - rampIntegral(ta - float(p))) * perWidth;
                at(p) += sign * (part - previous);
                previous = part;
            }
            at(pHigh + 1) -= sign * previous;
        };
        constexpr float sixtyFourth = 1.0f / 64;
        for (int i = 0; i < corners; ++i) {
            const auto [s0, t0] = outline[size_t(i)];
            const auto [s1, t1] = outline[size_t(i + 1 < corners ? i + 1 : 0)];
            if (s0 == s1)
                continue;
            const float sign = s1 > s0 ? orientation : -orientation;
            const int from = std::min(s0, s1), to = std::max(s0, s1);
            const int lineFrom = from >> 6;
            if (to <= (lineFrom + 1) * 64) {
                // Within one scan line, as most of a cap's edges are.
                if (lineFrom < firstLine || lineFrom > lastLine)
                    continue;
                const float height = float(to - from) * sixtyFourth;
                const int p = std::min(t0, t1) >> 6;
                if (std::max(t0, t1) <= (p + 1) * 64)
                    withinPixel(lineFrom, p, height, height * float(t0 + t1 - 128 * p) * (sixtyFourth / 2), sign);
                else
                    piece(lineFrom, height, float(t0) * sixtyFourth, float(t1) * sixtyFourth, sign);
                continue;
            }
            // In doubles: an end far off the picture is no float to 1/64.
            const double f0 = s0 / 64.0, g0 = t0 / 64.0, edgeSlope = double(t1 - t0) / double(s1 - s0);
            const int lineTo = std::min(lastLine, to >> 6);
            for (int line = std::max(firstLine, lineFrom); line <= lineTo; ++line) {
                const double sa = std::max(from / 64.0, double(line)), sb = std::min(to / 64.0, double(line + 1));
                if (sb > sa)
                    piece(line, float(sb - sa), float(g0 + (sa - f0) * edgeSlope), float(g0 + (sb - f0) * edgeSlope), sign);
            }
        }
        const int tOrigin = int(columns ? oy : ox);
        for (int line = firstLine; line <= lastLine; ++line) {
            const float *row = rows.data() + size_t(line - firstLine) * size_t(rowSize);
            const int window = windows[size_t(line - firstLine)] + tOrigin;
            const int left = std::max(tLow, window), right = std::min(tHigh, window + rowSize - 1);
            if (left > right)
                continue;
            covered.resize(size_t(right - left + 1));
            float sum = 0;
            for (int p = window; p <= right; ++p) {
                sum += row[p - window];
                if (p >= left)
                    covered[size_t(p - left)] = std::max(0.0f, sum);
            }
            coverage.add(columns, line + origin, left, covered);
        }
    }
    coverage.blend(target, color);
}

} // namespace kv
