#include "ui/chart/ChartPainter.h"

#include "model/Format.h"
#include "ui/common/PageStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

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

QPen linePen(const QColor &color, double width, bool dashed)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    // Qt counts dash lengths in pen widths, and a width under 1 as 1.
    const double unit = std::max(width, 1.0);
    if (dashed)
        pen.setDashPattern({5 / unit, 4 / unit});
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

void paintLines(QPainter &painter, const LineJob &job, const std::atomic_bool *cancelled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(job.clip, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < job.series.size(); ++i) {
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            break;
        const QColor &color = job.colors.at(i);
        painter.setPen(linePen(color, job.width, job.dashed.at(i)));
        const QPolygonF points = linePoints(job.series.at(i), job.mapper, job.devicePixelRatio);
        if (job.dashed.at(i) || color.alpha() < 255) {
            // One path: the dashes run on and no joint is blended twice.
            QPainterPath path;
            path.addPolygon(points);
            painter.drawPath(path);
        } else {
            // Segment by segment: Qt strokes a long path wider than a device
            // pixel several times slower, and round caps join opaque
            // segments exactly as round joins would.
            QList<QLineF> segments;
            segments.reserve(points.size());
            for (qsizetype k = 1; k < points.size(); ++k)
                segments.append(QLineF(points.at(k - 1), points.at(k)));
            painter.drawLines(segments);
        }
    }
    painter.restore();
}

QImage renderLines(const LineJob &job, const std::atomic_bool *cancelled)
{
    const QSize pixels = (job.size * job.devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(job.devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintLines(painter, job, cancelled);
    }
    if (cancelled && cancelled->load())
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
        const double w = metrics.horizontalAdvance(tick.label);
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
    const QFontMetricsF tickerMetrics(tickerFont);
    const QFontMetricsF valueMetrics(valueFont);
    for (const EndLabel &label : scene.labels) {
        const QColor color = ChartRules::colorOf(label.ticker(), scene.colors, ink);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(label.x, label.lineY), 2.5, 2.5);
        const double top = label.y - ChartScale::labelHeight / 2;
        const double x = label.x + 8;
        const double tickerWidth = tickerMetrics.horizontalAdvance(label.ticker());
        painter.setFont(tickerFont);
        painter.setPen(color);
        painter.drawText(QRectF(x, top, tickerWidth + 1, ChartScale::labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         label.ticker());
        const QString value = Format::percent(label.value, true);
        painter.setFont(valueFont);
        painter.setPen(faded(color, 0.8));
        painter.drawText(QRectF(x + tickerWidth + 4, top, valueMetrics.horizontalAdvance(value) + 1,
                                ChartScale::labelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, value);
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
