/*
 * Builds the picture a chart export produces. texts() turns a list, its comparison and the export
 * moment into the card's strings. paint() lays those strings out top to bottom on a white
 * 1200-point card, around a chart drawn by a callback. The layout is fixed arithmetic shared by
 * chartRect(), height() and paint(), so all three must change together. ChartExporter::image()
 * sizes a 2× image from height(), then gives paint() a callback that draws the frozen chart in the
 * light palette.
 */
#include "ui/chart/ChartExportCard.h"
#include "model/KeptWidths.h"

#include "account/Endpoints.h"
#include "model/DateLabel.h"
#include "model/ListPeriod.h"
#include "model/Palette.h"
#include "ui/chart/ChartExporter.h"
#include "ui/chart/ChartLayers.h"
#include "ui/common/BrandMark.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SymbolIcon.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace kv::ChartExportCard {

namespace {

constexpr qreal padX = 32;
constexpr qreal padTop = 28;
constexpr qreal padBottom = 22;
constexpr qreal brandAspect = 92.0 / 76.0;

// Each font is rebuilt on every call, and the layout measures them again wherever it needs a
// height or width, so changing a font here moves every position that depends on it.
QFont titleFont() { return style::font(24, QFont::Bold); }
QFont chipFont() { return style::font(14, QFont::Bold); }
QFont datesFont() { return style::monoDigits(15, QFont::DemiBold); }
QFont benchmarkFont() { return style::font(15); }
QFont countFont() { return style::font(12); }
QFont productFont() { return style::font(14, QFont::Bold); }
QFont siteFont() { return style::font(12.5); }

qreal lineHeight(const QFont &font) { return QFontMetricsF(font).height(); }
qreal advance(const QFont &font, const QString &text) { return keptAdvance(font, text); }

// The period row is as tall as its tallest item: the chip's text line plus 8 of padding, the dates
// line or the benchmark line.
qreal periodRowHeight()
{
    return std::max({lineHeight(chipFont()) + 8, lineHeight(datesFont()), lineHeight(benchmarkFont())});
}

// The footer fits the tallest of its three texts and the 18-point brand mark.
qreal footerHeight() { return std::max({lineHeight(countFont()), 18.0, lineHeight(productFont()), lineHeight(siteFont())}); }

// Draws `text` with its vertical centre at `cy` from `x`; returns its width.
qreal text(QPainter &p, const QFont &font, const QColor &colour, const QString &s, qreal x, qreal cy)
{
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(colour);
    // Converts the vertical centre to a baseline: with a line height of 20 and an ascent of 15, cy
    // 100 puts the baseline at 105.
    p.drawText(QPointF(x, cy - fm.height() / 2 + fm.ascent()), s);
    return fm.horizontalAdvance(s);
}

} // namespace

Texts texts(const ComparisonList &list, const Comparison &comparison, bool logScale, const QDateTime &exported)
{
    Texts t;
    t.title = list.name;
    t.period = ListPeriod{list.preset, list.scenario, list.rangeStart, list.rangeEnd}.label();
    // When a scenario is present, paint() reserves room for the clock icon inside the chip.
    t.scenario = list.scenario.has_value();
    t.dates = DateLabel::day(comparison.start) + QStringLiteral(" → ") + DateLabel::day(comparison.end);
    t.benchmark = QStringLiteral("· vs ") + list.benchmark + (logScale ? QStringLiteral(" · Log scale") : QString());
    t.count = QString::number(comparison.tickerCount()) + QStringLiteral(" tickers · Total return over the period");
    // The site line uses the built-in web host and the export day in local time, while the chart
    // itself stops at exportDate().
    t.site = Endpoints::builtInWeb().host() + QStringLiteral(" · ") + DateLabel::day(exported.toLocalTime().date());
    return t;
}

std::optional<qint64> exportDate(const Comparison &comparison)
{
    // Keeps the largest last-point date over the series, skipping series with no points; if every
    // series is empty, there is no date.
    std::optional<qint64> latest;
    for (const ChartSeries &s : comparison.series)
        if (!s.points.isEmpty() && (!latest || s.points.last().date > *latest))
            latest = s.points.last().date;
    return latest;
}

QRectF chartRect(const Texts &)
{
    // The chart's top is the top padding, one title line, a gap of 8, the period row and 22 more.
    // The texts play no part, so every card puts the chart at the same spot.
    const qreal top = padTop + lineHeight(titleFont()) + 8 + periodRowHeight() + 22;
    return {padX, top, width - 2 * padX, chartHeight};
}

// Below the chart come a gap of 18, the footer and the bottom padding. The image is sized from
// this value, so it must agree with paint()'s footer position.
qreal height(const Texts &t) { return chartRect(t).bottom() + 18 + footerHeight() + padBottom; }

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
    return palette;
}

void paint(QPainter &p, const Texts &t, const std::function<void(QPainter &, const QRectF &)> &chart)
{
    const QPalette palette = lightPalette();
    const QColor primary = palette.color(QPalette::WindowText);
    const QColor secondary = style::withAlpha(primary, 0.55);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRectF(0, 0, width, height(t)), Qt::white);
    const qreal content = width - 2 * padX;

    // Title, on one line.
    const QFont title = titleFont();
    p.setFont(title);
    // The title is cut with an ellipsis at the content width (1200 − 2 × 32 = 1136) so it stops at
    // the right padding.
    p.setPen(primary);
    p.drawText(QPointF(padX, padTop + QFontMetricsF(title).ascent()),
               QFontMetricsF(title).elidedText(t.title, Qt::ElideRight, content));

    // Period row: chip, dates, benchmark.
    const qreal rowTop = padTop + lineHeight(title) + 8;
    const qreal cy = rowTop + periodRowHeight() / 2;
    // The chip's text width includes 12 for the clock icon and 5 of gap when a scenario is shown;
    // the chip then adds 10 of padding on each side.
    const qreal chipText = advance(chipFont(), t.period) + (t.scenario ? 12 + 5 : 0);
    const QRectF chip(padX, cy - (lineHeight(chipFont()) + 8) / 2, chipText + 20, lineHeight(chipFont()) + 8);
    style::capsule(p, chip, style::withAlpha(Palette::brand(), 0.12));
    qreal x = chip.left() + 10;
    if (t.scenario) {
        Symbol::paint(p, u"clock.arrow.circlepath", QRectF(x, cy - 6, 12, 12), Palette::brand());
        x += 12 + 5;
    }
    text(p, chipFont(), Palette::brand(), t.period, x, cy);
    // The dates start 10 past the chip and the benchmark 10 past the dates, using the width that
    // text() returns.
    x = chip.right() + 10;
    x += text(p, datesFont(), primary, t.dates, x, cy) + 10;
    text(p, benchmarkFont(), secondary, t.benchmark, x, cy);

    // The chart.
    const QRectF chartArea = chartRect(t);
    p.save();
    // The callback draws in its own coordinates: the painter is moved to the chart's corner and
    // restored afterwards, so the footer is drawn in card coordinates again.
    p.translate(chartArea.topLeft());
    chart(p, QRectF(QPointF(0, 0), chartArea.size()));
    p.restore();

    // Footer: the count at the leading edge; the mark, the name and the site
    // and date at the trailing edge.
    const qreal fy = chartArea.bottom() + 18 + footerHeight() / 2;
    text(p, countFont(), secondary, t.count, padX, fy);
    const qreal siteWidth = advance(siteFont(), t.site);
    const qreal productWidth = advance(productFont(), QStringLiteral("Kestrelview"));
    // The mark is 18 tall and keeps its aspect ratio, which makes it about 21.8 wide.
    const qreal markWidth = 18 * brandAspect;
    // The right-hand footer group is placed by starting at the right padding edge and subtracting
    // the site width, the product name's width, the mark's width and two gaps of 8. It is then
    // drawn left to right.
    x = width - padX - siteWidth - 8 - productWidth - 8 - markWidth;
    BrandMark::paint(p, QRectF(x, fy - 9, markWidth, 18));
    x += markWidth + 8;
    x += text(p, productFont(), primary, QStringLiteral("Kestrelview"), x, fy) + 8;
    text(p, siteFont(), secondary, t.site, x, fy);
    p.restore();
}

} // namespace kv::ChartExportCard

namespace kv {

QImage ChartExporter::image(const ComparisonList &list, const Comparison &comparison, bool logScale,
                            const ChartFocus &focus, const Store &store, const FeatureFlags &flags,
                            const QDateTime &exported)
{
    const ChartExportCard::Texts t = ChartExportCard::texts(list, comparison, logScale, exported);
    // Renders at twice the card's point size: 2400 pixels wide, with the height rounded up, so a
    // height of 700.4 gives 1401 pixels.
    const qreal scale = 2;
    QImage image(QSize(qRound(ChartExportCard::width * scale), qCeil(ChartExportCard::height(t) * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // A failed allocation gives a null image, which the callers treat as nothing to export.
    if (image.isNull())
        return image;
    // With this pixel ratio the painter works in card points, while the image holds twice as many
    // pixels in each direction.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    // The chart inputs record whether the interval is 15 minutes and whether the highlightZoom
    // feature is enabled.
    const ChartInputs inputs{comparison, list.tickers, list.benchmark, comparison.interval == u"15min", logScale,
                             flags.isEnabled(Feature::highlightZoom)};
    // The chart is frozen at the latest date that any series reaches.
    const std::optional<qint64> date = ChartExportCard::exportDate(comparison);
    QPainter painter(&image);
    ChartExportCard::paint(painter, t, [&](QPainter &p, const QRectF &rect) {
        paintExportChart(p, rect, inputs, focus, store, date, ChartExportCard::lightPalette());
    });
    return image;
}

} // namespace kv
