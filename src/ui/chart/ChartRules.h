#pragma once

#include "model/Comparison.h"
#include "model/StringMap.h"
#include "ui/chart/ChartMapper.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace kv {

// One line's end label: a dot on its last point and, in the label column,
// the ticker and its return. `y` is the centre of the text row.
struct EndLabel {
    ChartSeries series;  // its ticker is the label's identity
    double value = 0;    // the return at the line's last point
    double x = 0;        // the last point, mapped
    double lineY = 0;
    double y = 0;        // starts at lineY; moved by stacking

    const QString &ticker() const { return series.ticker; }
};

// The colours a chart draws with, taken from a palette when it paints so
// that a light/dark switch is followed.
struct ChartInk {
    QColor primary;     // text colour
    QColor secondary;   // dimmed text colour
    QColor background;  // window background
    static ChartInk from(const QPalette &palette);
    bool operator==(const ChartInk &) const = default;
};

// What decides whether a returns chart must be rebuilt. Equality is the
// redraw test: the comparison's id, the tickers in order, the benchmark,
// the intraday flag, the scale and the zoom setting, in that order, and
// nothing else (not the comparison's contents, not the focus).
struct ChartInputs {
    Comparison comparison;
    QStringList tickers;   // the list's tickers in list order; choose colours
    QString benchmark;
    bool intraday = false;
    bool logScale = false;
    bool zoomsToPinned = false;

    friend bool operator==(const ChartInputs &a, const ChartInputs &b)
    {
        return a.comparison.id == b.comparison.id && a.tickers == b.tickers && a.benchmark == b.benchmark
               && a.intraday == b.intraday && a.logScale == b.logScale && a.zoomsToPinned == b.zoomsToPinned;
    }
};

// The chart's fixed orders, selections and colours. Every ordering is a
// stable sort; a key that is not a finite number orders like a missing
// value (last), so NaN never reaches a comparison.
namespace ChartOrder {

namespace detail {
// By a finite key, descending or ascending; non-finite keys last, in
// incoming order.
template <class T, class Key>
void stableByKey(QList<T> &items, Key key, bool descending)
{
    std::stable_sort(items.begin(), items.end(), [&](const T &a, const T &b) {
        const double ka = key(a), kb = key(b);
        const bool fa = std::isfinite(ka), fb = std::isfinite(kb);
        if (fa != fb)
            return fa;
        return fa && (descending ? ka > kb : ka < kb);
    });
}
} // namespace detail

// `lineY` ascending (the line ending highest first), equal `lineY` by the
// greater `value`.
void stacking(QList<EndLabel> &labels);
// `value` descending.
void byReturn(QList<EndLabel> &labels);
// Non-benchmark series first, benchmarks last (stroked on top).
void lineDraw(QList<ChartSeries> &series);
// Benchmarks first, so highlighted lines cross over them.
void highlightDraw(QList<ChartSeries> &series);
// The hover readout: `value(item)` (the return at the readout date) descending.
template <class T, class Value>
void readout(QList<T> &items, Value value)
{
    detail::stableByKey(items, value, true);
}
// Lines near the pointer: `distance(item)` ascending.
template <class T, class Distance>
void nearness(QList<T> &items, Distance distance)
{
    detail::stableByKey(items, distance, false);
}

} // namespace ChartOrder

namespace ChartRules {

// The last point of the series with a finite value; none when it has none.
std::optional<ChartPoint> lastFinitePoint(const ChartSeries &series);
// One label per series that has a (finite) point, from its last such point.
QList<EndLabel> endLabelCandidates(const QList<ChartSeries> &series, const ChartMapper &mapper);
// The series (anything with a `ticker`) whose ticker is in `tickers`, in
// incoming order.
template <class Series>
QList<Series> zoomedSeries(const QList<Series> &series, const QSet<QString> &tickers)
{
    QList<Series> out;
    for (const Series &s : series)
        if (tickers.contains(s.ticker))
            out.append(s);
    return out;
}
// The series whose ticker is highlighted, with every benchmark series.
QList<ChartSeries> highlightedSeries(const QList<ChartSeries> &series, const QSet<QString> &highlighted);

// The readout rows split into benchmark, pinned and other rows, each in
// the ranked order given. A row has `ticker` and `isBenchmark`.
template <class Row>
struct ReadoutGroups {
    QList<Row> benchmark;
    QList<Row> pinned;
    QList<Row> others;
};
template <class Row>
ReadoutGroups<Row> readoutGroups(const QList<Row> &rows, const QSet<QString> &pinned)
{
    ReadoutGroups<Row> out;
    for (const Row &row : rows) {
        if (row.isBenchmark)
            out.benchmark.append(row);
        else if (pinned.contains(row.ticker))
            out.pinned.append(row);
        else
            out.others.append(row);
    }
    return out;
}

// Index of the first near line (anything with `ticker`) of that ticker.
template <class Line>
std::optional<qsizetype> nearbyIndex(const QList<Line> &lines, const QString &ticker)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).ticker == ticker)
            return i;
    return std::nullopt;
}

// Row heights of the nearby tag: the first 49 with a universe entry for its
// ticker, 19 without; every further row 15.
QList<double> nearbyTagRowHeights(int rows, bool firstHasInfo);

// A series' colour: a benchmark in the primary colour at 0.6; otherwise the
// palette colour of its ticker's first place in `tickers`; the secondary
// colour for a ticker not in the list.
QColor seriesColor(const ChartSeries &series, const QStringList &tickers, const ChartInk &ink);
// Colours by ticker.
using TickerColors = StringMap<QColor>;
// Ticker → colour over the series in order; a repeated ticker keeps its first.
TickerColors colorMap(const QList<ChartSeries> &series, const QStringList &tickers, const ChartInk &ink);
// A map entry, or the secondary colour.
QColor colorOf(const QString &ticker, const TickerColors &colors, const ChartInk &ink);
// Ticker → placed y of each label; a repeated ticker keeps its first.
QHash<QString, double> placedLabelMap(const QList<EndLabel> &labels);

// Where the hover automation moves the cursor after its wait: into the
// label column beside a label, or 4 below a line's point.
QPointF automationLabelPoint(const QRectF &plot, double labelY);
QPointF automationLinePoint(const ChartMapper &mapper, const ChartPoint &point);

} // namespace ChartRules
} // namespace kv
