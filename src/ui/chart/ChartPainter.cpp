#include "ui/chart/ChartPainter.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "model/KeptWidths.h"
#include "platform/WorkerPool.h"
#include "ui/chart/LineRaster.h"
#include "ui/common/PageStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace kv::ChartPainter {

namespace {
const auto faded = style::withAlpha;

// A vertical line drawn in short pieces. Qt's raster engine hands a shape of
// 96 spans or more to its thread pool and waits for it; a line down the plot
// is one (a span per pixel it touches in each row), and waking the pool costs
// far more than the line. The pieces are as tall as stays under that, and end
// on whole device rows, so they meet exactly.
void drawVerticalLine(QPainter &painter, qreal x, qreal top, qreal bottom)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m22() <= 0) {
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        return;
    }
    const qreal spansPerRow = std::ceil(painter.pen().widthF() * device.m11()) + 1;
    const qreal rows = std::max(1.0, std::floor(95 / spansPerRow));
    const qreal scale = device.m22(), shift = device.dy();
    for (qreal y = top; y < bottom;) {
        const qreal boundary = (std::floor((y * scale + shift) / rows + 1) * rows - shift) / scale;
        const qreal next = std::min(bottom, boundary);
        painter.drawLine(QPointF(x, y), QPointF(x, next));
        y = next;
    }
}
} // namespace

LineJob lineJob(const ChartScene &scene, const ChartInk &ink, qreal devicePixelRatio)
{
    LineJob job;
    job.series = scene.series();
    ChartOrder::lineDraw(job.series);
    for (const ChartSeries &s : job.series) {
        job.colors.append(ChartRules::colorOf(s.ticker, scene.colors, ink));
        job.dashed.append(s.isBenchmark);
    }
    job.mapper = scene.mapper;
    job.width = scene.lineWidth;
    job.clip = scene.clip.rect;
    job.size = scene.size;
    job.devicePixelRatio = devicePixelRatio;
    return job;
}

QPen linePen(const QColor &color, double width, bool dashed, const QList<qreal> &dash)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    // Qt counts dash lengths in pen widths, and a width under 1 as 1.
    const double unit = std::max(width, 1.0);
    if (dashed) {
        QList<qreal> pattern = dash;
        for (qreal &length : pattern)
            length /= unit;
        pen.setDashPattern(pattern);
    }
    return pen;
}

QPolygonF linePoints(const ChartSeries &series, const ChartMapper &mapper, qreal devicePixelRatio)
{
    QPolygonF out;
    const double column = 1.0 / std::max<qreal>(devicePixelRatio, 0.01);
    bool open = false;
    double bucket = 0;
    QPointF low, high, last;
    qsizetype lowAt = 0, highAt = 0, lastAt = 0;
    const auto flush = [&] {
        // The bucket's first point is already in.
        if (lowAt != 0 && highAt != 0 && lowAt != highAt) {
            out.append(lowAt < highAt ? low : high);
            out.append(lowAt < highAt ? high : low);
        } else if (lowAt != 0 || highAt != 0) {
            out.append(lowAt != 0 ? low : high);
        }
        if (lastAt != 0 && lastAt != lowAt && lastAt != highAt)
            out.append(last);
    };
    qsizetype index = 0;
    for (const ChartPoint &point : series.points) {
        if (!std::isfinite(point.value))
            continue;
        const QPointF p = mapper.point(point);
        const double b = std::floor(p.x() / column);
        if (open && b == bucket) {
            ++index;
            // y grows downward: "low" is the largest y.
            if (p.y() > low.y())
                low = p, lowAt = index;
            if (p.y() < high.y())
                high = p, highAt = index;
            last = p, lastAt = index;
            continue;
        }
        if (open)
            flush();
        out.append(p);
        open = true;
        bucket = b;
        low = high = last = p;
        index = lowAt = highAt = lastAt = 0;
    }
    if (open)
        flush();
    return out;
}

QPainterPath linePath(const ChartSeries &series, const ChartMapper &mapper, qreal devicePixelRatio)
{
    QPainterPath path;
    path.addPolygon(linePoints(series, mapper, devicePixelRatio));
    return path;
}

namespace {

bool isCancelled(const std::atomic_bool *cancelled)
{
    return cancelled && cancelled->load(std::memory_order_relaxed);
}

// Opaque solid lines no wider than this many device pixels are drawn as
// square-capped segments: Qt rasterises those directly, while round caps go
// through its general stroker, many times slower once a line is wider than a
// device pixel (201 lines at pixel ratio 2). At this width a square corner
// stands out of the round one by under half a device pixel.
constexpr qreal squareCapWidth = 2.5;

// Into the line image, opaque solid lines wider than this many device
// pixels are stroked by LineRaster, with round caps: faster than Qt from
// here on, and far faster than its round caps.
constexpr qreal rasterWidth = 1;

// Bands of the line image narrower than this are not worth a thread.
constexpr int minimumBandWidth = 128;

// The points of every series, computed once for all bands.
QList<QPolygonF> polygonsOf(const LineJob &job, const std::atomic_bool *cancelled)
{
    QList<QPolygonF> out(job.series.size());
    for (qsizetype i = 0; i < job.series.size() && !isCancelled(cancelled); ++i)
        out[i] = linePoints(job.series.at(i), job.mapper, job.devicePixelRatio);
    return out;
}

// The indices [first, last] of the points whose segments reach into
// [left, right]; all of them when the points do not run left to right.
std::pair<qsizetype, qsizetype> pointsWithin(const QPolygonF &points, qreal left, qreal right)
{
    const qsizetype n = points.size();
    if (!std::is_sorted(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }))
        return {0, n - 1};
    const auto byX = [](const QPointF &p, qreal x) { return p.x() < x; };
    // The last point left of `left` begins the first segment that reaches it.
    const qsizetype first = std::lower_bound(points.begin(), points.end(), left, byX) - points.begin();
    const qsizetype last = std::lower_bound(points.begin(), points.end(), right, byX) - points.begin();
    return {std::max<qsizetype>(0, first - 1), std::min(n - 1, last)};
}

// The line image's own pixels, for strokeLines to draw opaque solid lines
// into directly: `target` is in device pixels, `dpr` maps the job's points
// onto them.
struct Direct {
    LineRaster::Target target;
    const LineRaster &raster;
    qreal dpr = 1;
};

// Strokes the lines [from, to) of the job, the parts of them that reach
// into [left, right] of the drawing (all of each when the range is empty).
// A line is drawn from the same points with the same pen whatever the
// range, so bands drawn apart meet. With `direct`, opaque solid lines are
// drawn into its pixels rather than by the painter, which must paint on
// them.
void strokeLines(QPainter &painter, const LineJob &job, const QList<QPolygonF> &polygons, qsizetype from,
                 qsizetype to, qreal left, qreal right, const std::atomic_bool *cancelled,
                 const Direct *direct = nullptr)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(job.clip, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    const qreal deviceWidth = job.width * std::sqrt(std::abs(painter.deviceTransform().determinant()));
    const bool ranged = left < right;
    QList<QLineF> segments;
    QList<QPointF> devicePoints;
    for (qsizetype i = from; i < to; ++i) {
        if (isCancelled(cancelled))
            break;
        const QColor &color = job.colors.at(i);
        const QPolygonF &points = polygons.at(i);
        if (points.isEmpty())
            continue;
        if (points.size() == 1) {
            // A line of one point (a one-day range) is a dot, or it would not show.
            const qreal radius = std::max(2.5, 1.5 * job.width);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(points.first(), radius, radius);
            painter.setBrush(Qt::NoBrush);
            continue;
        }
        const bool dashed = job.dashed.at(i);
        QPen pen = linePen(color, dashed && job.dashedWidth > 0 ? job.dashedWidth : job.width, dashed, job.dash);
        if (dashed) {
            // One path from the start: the dashes run on.
            painter.setPen(pen);
            QPainterPath path;
            path.addPolygon(points);
            painter.drawPath(path);
            continue;
        }
        const auto [first, last] = ranged ? pointsWithin(points, left, right) : std::pair{qsizetype(0), points.size() - 1};
        if (ranged && (points.at(first).x() > right || points.at(last).x() < left))
            continue;
        if (color.alpha() < 255) {
            // One path: no joint is blended twice.
            painter.setPen(pen);
            QPainterPath path;
            path.addPolygon(points.mid(first, last - first + 1));
            painter.drawPath(path);
            continue;
        }
        if (direct && deviceWidth > rasterWidth) {
            devicePoints.resize(last - first + 1);
            for (qsizetype k = first; k <= last; ++k)
                devicePoints[k - first] = points.at(k) * direct->dpr;
            direct->raster.strokePolyline(direct->target, devicePoints, color.rgba(), first);
            continue;
        }
        // Segment by segment: Qt strokes a long path wider than a device
        // pixel several times slower, and the caps join opaque segments as
        // the line's joins would.
        if (deviceWidth <= squareCapWidth)
            pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        segments.clear();
        segments.reserve(last - first);
        for (qsizetype k = first + 1; k <= last; ++k)
            segments.append(QLineF(points.at(k - 1), points.at(k)));
        painter.drawLines(segments);
    }
    painter.restore();
}

} // namespace

void paintLines(QPainter &painter, const LineJob &job, const std::atomic_bool *cancelled)
{
    strokeLines(painter, job, polygonsOf(job, cancelled), 0, job.series.size(), 0, 0, cancelled);
}

QImage renderLines(const LineJob &job, const std::atomic_bool *cancelled)
{
    const QSize pixels = (job.size * job.devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(job.devicePixelRatio);
    image.fill(Qt::transparent);
    const qreal dpr = job.devicePixelRatio;
    // The clip as the painter sets it: the mapped rectangle's edges rounded.
    const QRectF mapped(job.clip.topLeft() * dpr, job.clip.bottomRight() * dpr);
    const QRect clip = QRect(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                             QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1))
                       & image.rect();
    uchar *const bits = image.bits();
    const LineRaster raster(job.width * dpr);
    const auto direct = [&](int x0, int x1) {
        return Direct{{bits, image.bytesPerLine(), clip & QRect(x0, 0, x1 - x0, pixels.height())}, raster, dpr};
    };

    // Side by side bands of whole device columns, stroked at once on the
    // worker pool, each on its part of the one image: a band strokes only
    // the segments that reach into it, and nothing is composed after.
    // Dashed lines drawn first or last (the benchmarks) are stroked whole,
    // before or after the bands: clipped to a band, Qt would begin their
    // dashes elsewhere.
    const QList<QPolygonF> polygons = polygonsOf(job, cancelled);
    const qsizetype count = job.series.size();
    qsizetype first = 0, last = count;
    while (first < count && job.dashed.at(first))
        ++first;
    while (last > first && job.dashed.at(last - 1))
        --last;
    const auto strokeWhole = [&](qsizetype from, qsizetype to) {
        if (from == to)
            return;
        const Direct all = direct(0, pixels.width());
        QPainter painter(&image);
        strokeLines(painter, job, polygons, from, to, 0, 0, cancelled, &all);
    };
    strokeWhole(0, first);
    const int bands = std::clamp(pixels.width() / minimumBandWidth, 1, std::max(1, QThread::idealThreadCount()));
    // How far a line reaches beyond its points: half its width, a square
    // cap's as much again, and antialiasing.
    const qreal reach = std::max(job.width, job.dashedWidth) + 2 / dpr;
    const QThread *caller = QThread::currentThread();
    const auto stroke = [&](int band) {
        if (QThread::currentThread() != caller)
            yieldToInterface();
        const int x0 = pixels.width() * band / bands, x1 = pixels.width() * (band + 1) / bands;
        // The whole picture, clipped to the band: Qt rasterises a line cut
        // at a picture's edge differently from one cut by a clip, and the
        // bands must meet as if drawn in one.
        QImage whole(bits, pixels.width(), pixels.height(), image.bytesPerLine(), image.format());
        whole.setDevicePixelRatio(dpr);
        const Direct own = direct(x0, x1);
        QPainter painter(&whole);
        painter.setClipRect(QRectF(x0 / dpr, 0, (x1 - x0) / dpr, pixels.height() / dpr));
        strokeLines(painter, job, polygons, first, last, x0 / dpr - reach, x1 / dpr + reach, cancelled, &own);
    };
    if (bands == 1 || first == last) {
        strokeWhole(first, last);
    } else {
        QList<int> all(bands);
        std::iota(all.begin(), all.end(), 0);
        QtConcurrent::blockingMap(&workerPool(), all, stroke);
    }
    strokeWhole(last, count);
    if (isCancelled(cancelled))
        return {};
    return image;
}

void paintAxes(QPainter &painter, const ChartScene &scene, const ChartInk &ink)
{
    const QRectF plot = scene.plot();
    const ChartMapper &m = scene.mapper;
    const bool log = scene.inputs.logScale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // y marks: grid line and value, at v − 1 for a growth factor in log mode.
    const QFont yFont = ChartScene::axisFont();
    const QFontMetricsF yMetrics(yFont);
    painter.setFont(yFont);
    for (double v : scene.yMarks) {
        const double y = m.yOf(ChartAxes::markReturn(v, log));
        painter.setPen(QPen(faded(ink.primary, 0.14), 0.6, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QString text = ChartAxes::yMarkLabel(v, log);
        if (text.isEmpty())
            continue;
        painter.setPen(faded(ink.primary, 0.7));
        const QRectF box(0, y - yMetrics.height() / 2, plot.left() - 6, yMetrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // x marks at the ticks' axis positions.
    const double span = m.axis ? m.axis->span() : 0.0;
    const double right = plot.right() + ChartScale::labelGutter;
    for (const TimeAxis::Tick &tick : scene.xTicks) {
        const double x = plot.left() + (span > 0 ? plot.width() * tick.position / span : 0.0);
        painter.setPen(QPen(faded(ink.primary, tick.major ? 0.24 : 0.14), tick.major ? 0.8 : 0.6, Qt::SolidLine,
                            Qt::FlatCap));
        drawVerticalLine(painter, x, plot.top(), plot.bottom());
        const QFont font = ChartScene::axisFont(tick.major);
        const QFontMetricsF metrics(font);
        const double w = keptAdvance(font, tick.label);
        const double left = std::clamp(x - w / 2, 0.0, std::max(0.0, right - w));
        painter.setFont(font);
        painter.setPen(faded(ink.primary, tick.major ? 0.85 : 0.7));
        painter.drawText(QRectF(left, plot.bottom() + 4, w + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         tick.label);
    }

    // The baseline: no change since the start.
    const double base = m.yOf(0);
    painter.setPen(QPen(faded(ink.secondary, 0.45), 1, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(plot.left(), base), QPointF(plot.right(), base));
    painter.restore();
}

namespace {

// What one end label's texts look like: a picture of them depends on
// nothing else. Where the label falls within a device pixel is part of it,
// so that a label moved by whole pixels draws the same picture.
struct LabelLook {
    QString ticker, value;
    QRgb tickerInk = 0, valueInk = 0;
    qreal ratio = 1;
    QPointF within; // the label's top-left, less whole device pixels
    bool operator==(const LabelLook &) const = default;
};

struct LabelLookHash {
    size_t operator()(const LabelLook &l) const noexcept
    {
        return qHashMulti(0, l.ticker, l.value, l.tickerInk, l.valueInk, l.ratio, l.within.x(), l.within.y());
    }
};

// Room around the texts for ink past their advances.
constexpr qreal labelMargin = 4;

// The texts of a label whose top-left lies at `look.within` (in device
// pixels) of the picture's margin corner.
QImage labelPicture(const LabelLook &look, const QFont &tickerFont, const QFont &valueFont)
{
    const qreal tickerWidth = keptAdvance(tickerFont, look.ticker);
    const qreal valueWidth = keptAdvance(valueFont, look.value);
    const qreal ratio = look.ratio;
    const QPointF at(labelMargin + look.within.x() / ratio, labelMargin + look.within.y() / ratio);
    const QSizeF size(2 * labelMargin + tickerWidth + 4 + valueWidth + 2, 2 * labelMargin + ChartScale::labelHeight + 1);
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(tickerFont);
    painter.setPen(QColor::fromRgba(look.tickerInk));
    painter.drawText(QRectF(at.x(), at.y(), tickerWidth + 1, ChartScale::labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     look.ticker);
    painter.setFont(valueFont);
    painter.setPen(QColor::fromRgba(look.valueInk));
    painter.drawText(QRectF(at.x() + tickerWidth + 4, at.y(), valueWidth + 1, ChartScale::labelHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, look.value);
    return image;
}

} // namespace

void paintEndLabels(QPainter &painter, const ChartScene &scene, const ChartInk &ink)
{
    if (scene.labels.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(scene.clip.rect, Qt::IntersectClip);
    const QFont tickerFont = ChartScene::labelTickerFont();
    const QFont valueFont = ChartScene::labelValueFont();
    // The labels' texts come from pictures kept per look: a chart resized
    // (or a window dragged wider) moves its labels and shapes no text again.
    thread_local std::unordered_map<LabelLook, QImage, LabelLookHash> pictures;
    thread_local QString fonts;
    const QString fontsNow = tickerFont.key() + u'|' + valueFont.key();
    if (fonts != fontsNow || pictures.size() > 2000) {
        pictures.clear();
        fonts = fontsNow;
    }
    // Pictures are placed on whole pixels of the device, which the painter
    // only scales by its pixel ratio; any other transform draws the texts
    // directly.
    const QTransform device = painter.deviceTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const bool placeable = painter.worldTransform().type() <= QTransform::TxTranslate && device.type() <= QTransform::TxScale
                           && device.m11() == ratio && device.m22() == ratio;
    for (const EndLabel &label : scene.labels) {
        const QColor color = ChartRules::colorOf(label.ticker(), scene.colors, ink);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(label.x, label.lineY), 2.5, 2.5);
        const double top = label.y - ChartScale::labelHeight / 2;
        const double x = label.x + 8;
        // The dot keeps the series colour; the small texts take a tint that reads on the card.
        const QColor tickerInk = Contrast::readable(color, ink.background);
        const QColor valueInk = Contrast::readable(faded(color, 0.8), ink.background);
        const QString value = Format::percent(label.value, true);
        if (!placeable) {
            const double tickerWidth = keptAdvance(tickerFont, label.ticker());
            painter.setFont(tickerFont);
            painter.setPen(tickerInk);
            painter.drawText(QRectF(x, top, tickerWidth + 1, ChartScale::labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             label.ticker());
            painter.setFont(valueFont);
            painter.setPen(valueInk);
            painter.drawText(QRectF(x + tickerWidth + 4, top, keptAdvance(valueFont, value) + 1,
                                    ChartScale::labelHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, value);
            continue;
        }
        const QPointF corner = device.map(QPointF(x - labelMargin, top - labelMargin));
        const QPoint whole(int(std::floor(corner.x())), int(std::floor(corner.y())));
        const LabelLook look{label.ticker(), value, tickerInk.rgba(), valueInk.rgba(), ratio, corner - QPointF(whole)};
        auto found = pictures.find(look);
        if (found == pictures.end())
            found = pictures.emplace(look, labelPicture(look, tickerFont, valueFont)).first;
        painter.save();
        painter.resetTransform();
        painter.drawImage(QPointF(whole) / ratio, found->second);
        painter.restore();
    }
    painter.restore();
}

void paintChart(QPainter &painter, const ChartScene &scene, const ChartInk &ink, const QImage *lines)
{
    paintAxes(painter, scene, ink);
    if (lines && !lines->isNull())
        painter.drawImage(QPointF(0, 0), *lines);
    else if (scene.data)
        paintLines(painter, lineJob(scene, ink, painter.device() ? painter.device()->devicePixelRatioF() : 1.0));
    paintEndLabels(painter, scene, ink);
}

ChartScene paint(QPainter &painter, const ChartInputs &inputs, const ChartOptions &options, QSizeF size,
                 const ChartInk &ink)
{
    ChartOptions exported = options;
    exported.exporting = true;
    ChartScene scene = ChartScene::build(inputs, ChartData::build(inputs.comparison), size, exported, ink);
    paintChart(painter, scene, ink);
    return scene;
}

} // namespace kv::ChartPainter
