/*
 * Supplies the returns chart's fixed orders, end-label candidates, highlight selection and
 * colours. endLabelCandidates maps each series' last finite point through the ChartMapper into an
 * EndLabel whose y starts at its lineY, and stacking orders those labels for placement.
 * placedLabelMap then reads each ticker's placed y back out. colorMap computes every ticker's
 * colour once, and colorOf reads that map, falling back to the secondary colour.
 */
#include "ui/chart/ChartRules.h"

#include "model/Palette.h"
#include "ui/common/PageStyle.h"

namespace kv {

ChartInk ChartInk::from(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    QColor secondary = text;
    // The secondary colour keeps the text's hue at 0.55 of its alpha: opaque text (alpha 1.0)
    // gives 0.55.
    secondary.setAlphaF(text.alphaF() * 0.55f);
    // The chart lies on a card: its veil and wiped labels take the card's colour.
    return {text, secondary, style::cardFill(palette)};
}

namespace ChartOrder {

void stacking(QList<EndLabel> &labels)
{
    std::stable_sort(labels.begin(), labels.end(), [](const EndLabel &a, const EndLabel &b) {
        // Finite lineY sorts before non-finite, then lower lineY first. On a tie, a finite value
        // sorts before a non-finite one and the greater value comes first. Two labels at lineY 40
        // with values 0.12 and 0.30 put 0.30 first. Two non-finite values compare false, so
        // stable_sort keeps their incoming order.
        const bool fa = std::isfinite(a.lineY), fb = std::isfinite(b.lineY);
        if (fa != fb)
            return fa;
        if (fa && a.lineY != b.lineY)
            return a.lineY < b.lineY;
        const bool va = std::isfinite(a.value), vb = std::isfinite(b.value);
        if (va != vb)
            return va;
        return va && a.value > b.value;
    });
}

void byReturn(QList<EndLabel> &labels)
{
    // Passing true sorts descending, so the highest return comes first and non-finite returns go
    // last.
    detail::stableByKey(labels, [](const EndLabel &l) { return l.value; }, true);
}

void lineDraw(QList<ChartSeries> &series)
{
    // stable_partition keeps each group's incoming order among its own members.
    std::stable_partition(series.begin(), series.end(), [](const ChartSeries &s) { return !s.isBenchmark; });
}

void highlightDraw(QList<ChartSeries> &series)
{
    std::stable_partition(series.begin(), series.end(), [](const ChartSeries &s) { return s.isBenchmark; });
}

} // namespace ChartOrder

namespace ChartRules {

std::optional<ChartPoint> lastFinitePoint(const ChartSeries &series)
{
    // Walks from the end so trailing NaN points are skipped: values 0.1, 0.2, NaN give the 0.2
    // point.
    for (auto it = series.points.crbegin(); it != series.points.crend(); ++it)
        if (std::isfinite(it->value))
            return *it;
    return std::nullopt;
}

QList<EndLabel> endLabelCandidates(const QList<ChartSeries> &series, const ChartMapper &mapper)
{
    QList<EndLabel> out;
    out.reserve(series.size());
    for (const ChartSeries &s : series) {
        const std::optional<ChartPoint> last = lastFinitePoint(s);
        if (!last)
            continue;
        const QPointF p = mapper.point(*last);
        // A series with no finite point gets no label, so the result can be shorter than the
        // input; y starts equal to lineY until placement moves it.
        out.append(EndLabel{s, last->value, p.x(), p.y(), p.y()});
    }
    return out;
}

QList<ChartSeries> highlightedSeries(const QList<ChartSeries> &series, const QSet<QString> &highlighted)
{
    QList<ChartSeries> out;
    for (const ChartSeries &s : series)
        if (s.isBenchmark || highlighted.contains(s.ticker))
            out.append(s);
    return out;
}

QList<double> nearbyTagRowHeights(int rows, bool firstHasInfo)
{
    QList<double> out;
    for (int i = 0; i < rows; ++i)
        out.append(i == 0 ? (firstHasInfo ? 49.0 : 19.0) : 15.0);
    return out;
}

QColor seriesColor(const ChartSeries &series, const QStringList &tickers, const ChartInk &ink)
{
    if (series.isBenchmark) {
        QColor c = ink.primary;
        c.setAlphaF(ink.primary.alphaF() * 0.6f);
        return c;
    }
    const qsizetype index = tickers.indexOf(series.ticker);
    // indexOf returns the first place, so a ticker listed twice takes the palette colour of its
    // first position.
    return index < 0 ? ink.secondary : Palette::seriesColor(index);
}

TickerColors colorMap(const QList<ChartSeries> &series, const QStringList &tickers, const ChartInk &ink)
{
    // Each ticker's first place, found once: looking each series up in the
    // list made 201 series cost 20,000 comparisons.
    const StringMap<qsizetype> first = firstPlaces(tickers);
    TickerColors out;
    out.reserve(series.size());
    for (const ChartSeries &s : series) {
        // A ticker already seen keeps its first colour. A benchmark's colour never reads the list,
        // so an empty one is passed.
        if (out.contains(s.ticker))
            continue;
        if (s.isBenchmark) {
            out.insert(s.ticker, seriesColor(s, {}, ink));
            continue;
        }
        const qsizetype *index = first.find(s.ticker);
        out.insert(s.ticker, index ? Palette::seriesColor(*index) : ink.secondary);
    }
    return out;
}

QColor colorOf(const QString &ticker, const TickerColors &colors, const ChartInk &ink)
{
    return colors.value(ticker, ink.secondary);
}

QHash<QString, double> placedLabelMap(const QList<EndLabel> &labels)
{
    QHash<QString, double> out;
    for (const EndLabel &l : labels)
        if (!out.contains(l.ticker()))
            out.insert(l.ticker(), l.y);
    return out;
}

QPointF automationLabelPoint(const QRectF &plot, double labelY) { return {plot.right() + 20, labelY}; }

QPointF automationLinePoint(const ChartMapper &mapper, const ChartPoint &point)
{
    return mapper.point(point) + QPointF(0, 4);
}

} // namespace ChartRules
} // namespace kv
