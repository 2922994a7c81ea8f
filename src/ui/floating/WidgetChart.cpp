/*
 * Draws a compact returns chart and feeds the bars under the pointer to a separate readout.
 * setData stores the series, builds a shared TimeAxis and the value range, and marks the cached
 * base image stale. paintEvent rebuilds that image (grid, lines, end labels) only when it is stale
 * or its pixel size or ratio no longer matches, then paints the crosshair for the hovered date
 * over it. Pointer moves go through trackedX and setHoverX, which repaint only the old and new
 * crosshair strips and then call handOff to pass the hovered bar's content to the readout. Show,
 * hide and resize keep the readout in step through m_handedOff.
 */
#include "ui/floating/WidgetChart.h"

#include "model/Contrast.h"
#include "model/Format.h"
#include "model/MarketTime.h"
#include "model/StrictNumber.h"
#include "ui/chart/ChartPainter.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

// A seed stored as m_hoverX lets the first paint and hand-off show a crosshair before any pointer
// event arrives.
WidgetChart::WidgetChart(WidgetReadout *readout, std::optional<double> hoverSeed, QWidget *parent)
    : QWidget(parent), m_readout(readout), m_hoverX(hoverSeed)
{
    installWidgetChartAccessibility();
    // Without tracking, mouseMoveEvent would fire only while a button is held, and the crosshair
    // would not follow a plain hover.
    setMouseTracking(true);
    setMinimumSize(40, 40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void WidgetChart::setData(const QList<ChartSeries> &series, const QHash<QString, QColor> &colors,
                          const QString &interval, bool intraday, const QList<qint64> &tradingDates,
                          const QList<qint64> &readoutDates)
{
    m_series = series;
    m_colors = colors;
    m_interval = interval;
    m_intraday = intraday;
    // With the default empty date lists, both spans have size 0.
    m_axis = std::make_shared<TimeAxis>(series, interval,
                                        std::span<const qint64>(tradingDates.constData(), size_t(tradingDates.size())),
                                        std::span<const qint64>(readoutDates.constData(), size_t(readoutDates.size())));
    m_yRange = yRange(series);
    // The next paintEvent rebuilds the base image from the new series, axis and range.
    m_baseValid = false;
    a11y::announceItemsChanged(this);
    a11y::announceText(this, QAccessible::DescriptionChanged);
    update();
    // A hidden chart leaves its readout alone; showEvent later hands off with always set, so
    // nothing is lost.
    if (isVisible())
        handOff(false);
}

QPen WidgetChart::dashedPen(const QColor &colour, qreal width, qreal on, qreal off)
{
    QPen pen(colour, width);
    // Qt measures dashes in pen widths, so dividing converts point lengths: width 0.7 with on 2
    // gives about 2.86 widths, which is 2 points. A width of 0 would divide by zero.
    pen.setDashPattern({on / width, off / width});
    return pen;
}

QRectF WidgetChart::plotRect(QSizeF size)
{
    // For a 300 by 120 widget the plot is x 0, y 4, width 222 and height 100. Both sides are at
    // least 20, however small the widget is.
    return {0, 4, std::max(20.0, size.width() - gutter), std::max(20.0, size.height() - axisHeight - 6)};
}

ValueDomain WidgetChart::yRange(const QList<ChartSeries> &series)
{
    // Starting both bounds at 0 keeps the dashed zero line inside the range. For values from -0.05
    // to 0.10 the pad is 0.012, giving -0.062 to 0.112. With no finite values the range is -0.002
    // to 0.002.
    double lower = 0, upper = 0;
    for (const ChartSeries &s : series)
        for (const ChartPoint &p : s.points)
            if (std::isfinite(p.value)) {
                lower = std::min(lower, p.value);
                upper = std::max(upper, p.value);
            }
    const double pad = std::max(0.002, (upper - lower) * 0.08);
    return {lower - pad, upper + pad};
}

std::optional<double> WidgetChart::hoverSeed(const QProcessEnvironment &environment)
{
    if (!environment.contains(QStringLiteral("KESTRELVIEW_WIDGET_HOVER")))
        return std::nullopt;
    return parseFiniteNumber(environment.value(QStringLiteral("KESTRELVIEW_WIDGET_HOVER")));
}

std::optional<double> WidgetChart::trackedX(double x, const QRectF &plot)
{
    // plotRect always puts the plot's left edge at 0, so a tracked pointer is at least 2. It
    // therefore never falls into the 1-or-less range that hoverDate reads as a fraction.
    if (x > plot.right())
        return std::nullopt;
    return std::max(x, plot.left() + 2);
}

std::optional<qint64> WidgetChart::hoverDate(std::optional<double> hoverX, const QRectF &plot, const TimeAxis &axis)
{
    if (!hoverX || plot.width() <= 0)
        return std::nullopt;
    // For a fraction of 0.5 on a plot 222 wide, x is 111. That maps to half the axis span, and
    // nearestDate snaps it to a bar.
    const double x = *hoverX <= 1 ? plot.left() + *hoverX * plot.width() : *hoverX;
    return axis.nearestDate((x - plot.left()) / plot.width() * axis.span());
}

std::optional<qint64> WidgetChart::hoverDate() const { return hoverDate(m_hoverX, plotRect(size()), *m_axis); }

ChartMapper WidgetChart::mapper() const
{
    return {.plot = plotRect(size()), .axis = m_axis, .y = m_yRange, .log = false};
}

QList<WidgetChart::EndLabel> WidgetChart::endLabels(const QList<ChartSeries> &series, const ChartMapper &mapper)
{
    QList<EndLabel> items;
    for (qsizetype i = 0; i < series.size(); ++i) {
        // The last point with a number: a line drawn without its gaps ends there.
        const auto &points = series[i].points;
        // The search runs backwards, so trailing non-finite points are skipped. A series with no
        // finite point gets no label.
        const auto last = std::find_if(points.rbegin(), points.rend(),
                                       [](const ChartPoint &p) { return std::isfinite(p.value); });
        if (last == points.rend())
            continue;
        items.append({i, last->value, mapper.point(*last), 0});
    }
    // Screen y grows downwards, so ascending y puts the highest value first. The stable sort keeps
    // series order when ends are level.
    std::stable_sort(items.begin(), items.end(), [](const EndLabel &a, const EndLabel &b) { return a.end.y() < b.end.y(); });
    const QRectF &plot = mapper.plot;
    // A 100-high plot fits 8 labels; the labels of the lowest lines are dropped. Because n times
    // 12 never exceeds the height, the two passes below cannot push a label out of the plot.
    const qsizetype cap = std::max<qsizetype>(1, qsizetype(plot.height() / labelHeight));
    if (items.size() > cap)
        items.resize(cap);
    const qsizetype n = items.size();
    const double half = labelHeight / 2;
    // The downward pass keeps each label at or below its line end, at least 12 below the previous
    // label, and 6 below the top. Ends at y 50, 52 and 53 become 50, 62 and 74.
    for (qsizetype i = 0; i < n; ++i)
        items[i].y = i == 0 ? std::max(items[i].end.y(), plot.top() + half)
                            : std::max(items[i].end.y(), items[i - 1].y + labelHeight);
    // The upward pass then pulls labels back above bottom minus 6, and keeps the 12 spacing,
    // whenever the downward pass overran.
    for (qsizetype i = n - 1; i >= 0; --i)
        items[i].y = i == n - 1 ? std::min(items[i].y, plot.bottom() - half)
                                : std::min(items[i].y, items[i + 1].y - labelHeight);
    return items;
}

WidgetReadout::Content WidgetChart::readoutContent(const QList<ChartSeries> &series,
                                                   const QHash<QString, QColor> &colors, bool intraday, qint64 date,
                                                   const QColor &fallback)
{
    WidgetReadout::Content content;
    for (const ChartSeries &s : series)
        if (const auto point = s.point(double(date)))
            content.rows.append({s.ticker, point->value, colors.value(s.ticker, fallback), s.isBenchmark});
    // Values without a number cannot be ranked: they go last, in series order.
    std::stable_sort(content.rows.begin(), content.rows.end(), [](const auto &a, const auto &b) {
        const bool fa = std::isfinite(a.value), fb = std::isfinite(b.value);
        if (fa != fb)
            return fa;
        // Finite values come before non-finite ones and are ordered high to low. Two non-finite
        // values compare as equal, so the stable sort keeps their series order.
        return fa && a.value > b.value;
    });
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(date, QTimeZone::utc());
    // Intraday titles show the weekday and clock time converted to market Eastern time. Other
    // titles show only the calendar date, read in UTC.
    content.title = intraday ? QLocale().toString(instant.toTimeZone(MarketTime::eastern()), QStringLiteral("ddd h:mm AP"))
                                   + QStringLiteral(" ET")
                             : QLocale().toString(instant, QStringLiteral("MMM d, yyyy"));
    return content;
}

std::optional<qint64> WidgetChart::lastDate() const
{
    std::optional<qint64> last;
    for (const ChartSeries &s : m_series)
        if (!s.points.isEmpty())
            last = std::max(last.value_or(s.points.last().date), s.points.last().date);
    return last;
}

WidgetReadout::Content WidgetChart::readoutContent(qint64 date) const
{
    return readoutContent(m_series, m_colors, m_intraday, date, style::secondary(this));
}

QColor WidgetChart::colorOf(const QString &ticker) const { return m_colors.value(ticker, style::secondary(this)); }

void WidgetChart::setHoverX(std::optional<double> x)
{
    // The same position changes neither the crosshair nor the readout.
    if (x == m_hoverX)
        return;
    const std::optional<qint64> before = hoverDate();
    m_hoverX = x;
    const std::optional<qint64> after = hoverDate();
    // Only a change of bar repaints anything. Repainting the old date's strip erases its crosshair
    // from the cached base, and repainting the new one draws it.
    if (after != before) {
        updateCrosshair(before);
        updateCrosshair(after);
    }
    // This is called even when the bar is unchanged; handOff itself skips a hand-off whose content
    // is unchanged.
    handOff(false);
}

void WidgetChart::updateCrosshair(std::optional<qint64> date)
{
    if (!date)
        return;
    // The rule and the dots on it, with their antialiasing.
    const ChartMapper m = mapper();
    const double x = m.xOf(double(*date));
    // The rule spans x to x+1 and the dots reach 2.5 either side of x. The strip from x-4 to x+5,
    // padded by 4 above and below, covers both with their antialiased edges.
    update(QRectF(x - 4, m.plot.top() - 4, 9, m.plot.height() + 8).toAlignedRect());
}

void WidgetChart::handOff(bool always)
{
    std::optional<WidgetReadout::Content> content;
    // With no hovered bar, the content stays empty and the readout is given nothing to show.
    if (const auto date = hoverDate())
        content = readoutContent(*date);
    // Moving within one bar leaves the readout where it is.
    if (!always && m_handedOff && content == m_shown)
        return;
    // hideEvent clears this flag, so the first hand-off after hiding always reaches the readout.
    m_handedOff = true;
    // Assistive tools are told only when the readout rows actually change.
    if (content != m_shown)
        a11y::announceItemsChanged(this);
    m_shown = content;
    if (m_readout)
        m_readout->show(content);
}

void WidgetChart::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // A pointer in the right gutter clears the hover, just as leaving the widget does.
    setHoverX(trackedX(event->position().x(), plotRect(size())));
}

void WidgetChart::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHoverX(std::nullopt);
}

void WidgetChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Forcing the hand-off shows the readout again even when its content equals what was last
    // shown.
    handOff(true);
}

void WidgetChart::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_readout)
        m_readout->hide();
    // Clearing the flag keeps the next handOff from being skipped as unchanged while the readout
    // is hidden.
    m_handedOff = false;
}

void WidgetChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size moves the plot, which can change the hovered bar, so the readout is refreshed
    // too.
    m_baseValid = false;
    if (isVisible())
        handOff(false);
}

void WidgetChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The base image holds palette and style colours, so it has to be rebuilt.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_baseValid = false;
        update();
    }
}

void WidgetChart::composeBase()
{
    const qreal dpr = devicePixelRatioF();
    // The image is sized in device pixels, and its pixel ratio lets the painter keep using logical
    // coordinates.
    m_base = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_base.setDevicePixelRatio(dpr);
    m_base.fill(Qt::transparent);
    // The flag is set before the null check. A zero-sized widget yields a null image, and this
    // keeps it from being rebuilt on every paint until something invalidates it.
    m_baseValid = true;
    if (m_base.isNull())
        return;
    QPainter p(&m_base);
    p.setRenderHint(QPainter::Antialiasing);
    const ChartMapper m = mapper();
    drawGrid(p, m);
    drawLines(p, m, dpr);
    drawEndLabels(p, m);
}

void WidgetChart::paintEvent(QPaintEvent *event)
{
    const qreal dpr = devicePixelRatioF();
    // Moving to a screen with another pixel ratio, or any size change the resize handler missed,
    // also forces a rebuild.
    if (!m_baseValid || m_base.devicePixelRatio() != dpr || m_base.size() != (QSizeF(size()) * dpr).toSize())
        composeBase();
    QPainter p(this);
    const QRect r = event->rect();
    // Only the exposed area is copied, and the source rectangle is scaled to device pixels. At
    // ratio 2, rect (10, 0, 9, 100) reads (20, 0, 18, 200).
    p.drawImage(QRectF(r), m_base, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    if (const auto date = hoverDate()) {
        p.setRenderHint(QPainter::Antialiasing);
        drawCrosshair(p, mapper(), *date);
    }
}

void WidgetChart::drawGrid(QPainter &p, const ChartMapper &m) const
{
    const QRectF &plot = m.plot;
    const double y0 = m.yOf(0);
    QPen zero = dashedPen(style::primary(this, 0.22), 0.7, 2, 3);
    zero.setCapStyle(Qt::FlatCap);
    zero.setJoinStyle(Qt::MiterJoin);
    p.setPen(zero);
    p.drawLine(QPointF(plot.left(), y0), QPointF(plot.right(), y0));

    const double span = m_axis->span();
    for (const TimeAxis::Tick &tick : m_axis->ticks(plot.width(), tickSpacing)) {
        // A tick's position is taken as a fraction of the axis span. An empty span puts every tick
        // at the left edge.
        const double x = plot.left() + (span > 0 ? tick.position / span : 0) * plot.width();
        p.fillRect(QRectF(x, plot.top(), 0.5, plot.height()), style::primary(this, tick.major ? 0.16 : 0.08));
        const QFont font = style::font(9, tick.major ? QFont::DemiBold : QFont::Normal);
        const QFontMetricsF metrics(font);
        // A label's width is capped at 300, and its centre is clamped so the label stays within
        // the plot. A 40-wide label at x 5 is centred at 20.
        const double half = std::min(metrics.horizontalAdvance(tick.label), 300.0) / 2;
        const double centre = std::min(plot.right() - half, std::max(x, plot.left() + half));
        p.setFont(font);
        p.setPen(style::secondary(this));
        p.drawText(QRectF(centre - half, plot.bottom() + 3, 2 * half, metrics.height()), Qt::AlignCenter, tick.label);
    }
}

void WidgetChart::drawLines(QPainter &p, const ChartMapper &m, qreal devicePixelRatio) const
{
    ChartPainter::LineJob job;
    // The series are copied into the job, so sorting there leaves m_series and the end-label
    // indices untouched.
    for (const ChartSeries &s : m_series)
        job.series.append(s);
    // The benchmark is drawn first, beneath the others.
    std::stable_sort(job.series.begin(), job.series.end(),
                     [](const ChartSeries &a, const ChartSeries &b) { return a.isBenchmark && !b.isBenchmark; });
    // Colours and dash flags are appended after the sort, so each one shares its index with the
    // series it styles.
    for (const ChartSeries &s : job.series) {
        job.colors.append(colorOf(s.ticker));
        job.dashed.append(s.isBenchmark);
    }
    job.mapper = m;
    job.width = 1.7;
    job.dashedWidth = 1.2;
    job.dash = {4, 3};
    job.clip = QRectF(QPointF(0, 0), QSizeF(size()));
    job.size = QSizeF(size());
    job.devicePixelRatio = devicePixelRatio;
    // renderLines returns a whole-widget image that is drawn at the origin.
    p.drawImage(QPointF(0, 0), ChartPainter::renderLines(job));
}

QColor WidgetChart::cardColour(const QPalette &palette)
{
    return Contrast::over(style::withAlpha(style::cardFill(palette), 0.35), palette.color(QPalette::Window));
}

void WidgetChart::drawEndLabels(QPainter &p, const ChartMapper &m) const
{
    const QColor card = cardColour(palette());
    const QFont tickerFont = style::monospaced(9.5, QFont::Bold);
    const QFont valueFont = style::monoDigits(9.5, QFont::Medium);
    const QFontMetricsF tickerMetrics(tickerFont), valueMetrics(valueFont);
    // label.series indexes m_series directly, because endLabels was given that same list.
    for (const EndLabel &label : endLabels(m_series, m)) {
        const ChartSeries &s = m_series[label.series];
        const QColor colour = colorOf(s.ticker);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(label.end, 2.5, 2.5);
        // Labels sit 7 to the right of the plot, inside the gutter.
        const double x = m.plot.right() + 7;
        const QString ticker = s.ticker + QLatin1Char(' ');
        // The dot keeps the series colour; the texts take a tint that reads on the card.
        p.setPen(Contrast::readable(colour, card));
        p.setFont(tickerFont);
        const double tickerWidth = tickerMetrics.horizontalAdvance(ticker);
        p.drawText(QRectF(x, label.y - labelHeight / 2, tickerWidth + 1, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   ticker);
        p.setFont(valueFont);
        // The value text takes whatever width is left up to the widget's right edge.
        p.drawText(QRectF(x + tickerWidth, label.y - labelHeight / 2, width() - x - tickerWidth, labelHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, Format::percent(label.value, true));
    }
}

namespace {
// A hover dot as a polygon: Qt builds an ellipse from curves at every call,
// which for 201 dots is most of a hover frame. 32 sides stay within a
// fiftieth of a point of the circle.
const QPolygonF &hoverDot()
{
    // The polygon is built on the first call and shared afterwards. Static local initialisation
    // runs once, even under concurrent calls.
    static const QPolygonF dot = [] {
        QPolygonF out;
        for (int i = 0; i < 32; ++i)
            out.append(QPointF(2.5 * std::cos(i * M_PI / 16), 2.5 * std::sin(i * M_PI / 16)));
        return out;
    }();
    return dot;
}
} // namespace

void WidgetChart::drawCrosshair(QPainter &p, const ChartMapper &m, qint64 date) const
{
    const double x = m.xOf(double(date));
    p.fillRect(QRectF(x, m.plot.top(), 1, m.plot.height()), style::primary(this, 0.4));
    p.setPen(Qt::NoPen);
    for (const ChartSeries &s : m_series) {
        const auto point = s.point(double(date));
        // Series with no point at this bar, or a non-finite value, get no dot, which matches the
        // readout's ranking.
        if (!point || !std::isfinite(point->value))
            continue;
        p.setBrush(colorOf(s.ticker));
        // translated returns a moved copy and leaves the shared polygon unchanged.
        p.drawPolygon(hoverDot().translated(m.point(*point)));
    }
}

} // namespace kv
