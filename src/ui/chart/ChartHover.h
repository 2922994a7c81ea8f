#pragma once

#include "model/Comparison.h"
#include "store/Store.h"
#include "ui/chart/ChartMapper.h"
#include "ui/chart/ChartRules.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

class ChartFocus;

// The rules of the chart's cursor layer, kept free of widgets so that they
// can be tested and measured on their own: which lines lie near the
// pointer, what the pointer hovers and writes to the page's focus, the
// ranked readout at a date, where the readout panel stands, and the
// scripted hover for screenshots.
namespace ChartHover {

inline constexpr qreal rowHeight = 17;
inline constexpr qreal panelWidth = 286;
inline constexpr qreal nearTolerance = 10;
inline constexpr qreal stickiness = 3;
inline constexpr qreal nameWidth = 250;
// Half of an end label's height: how close the pointer must be to a label.
inline constexpr qreal labelReach = 7;
// The strip between the plot and the label column still counts as the plot's.
inline constexpr qreal labelColumnGap = 3;

// Colours by ticker; a missing or invalid colour draws in the secondary
// text colour of the palette at hand.
using Colors = ChartRules::TickerColors;

// A line near the pointer.
struct NearLine {
    QString ticker;
    qreal distance = 0;
    QPointF point;  // on the line, nearest the pointer
    double value = 0; // the return at the hovered date
    QColor color;
    bool dashed = false; // the benchmark series
    bool operator==(const NearLine &) const = default;
};

// One row of the readout panel.
struct ReadoutRow {
    std::optional<int> rank; // none for the overflow row
    QString ticker;          // "+7 more" for the overflow row
    double value = 0;
    std::optional<double> price;
    std::optional<double> marketCap;
    QColor color;             // transparent for the overflow row
    bool isBenchmark = false; // the list's benchmark
    bool dashed = false;      // the benchmark series
    bool startsGroup = false;
    bool isHovered = false;
    bool operator==(const ReadoutRow &) const = default;
};

// The end label the chart shows for a ticker, by the centre of its row.
struct LabelSpot {
    QString ticker;
    qreal y = 0;
    bool operator==(const LabelSpot &) const = default;
};

// The axis date nearest to `x` across the plot; none outside an axis.
std::optional<qint64> dateAt(const ChartMapper &mapper, qreal x);

// Market caps by ticker; made again at every hover frame.
using Caps = StringMap<double>;
// Today's market caps by ticker, for a comparison whose end is less than
// 7 days before `now`; empty otherwise.
Caps currentCaps(const std::optional<Comparison> &comparison, const Universe &universe, const QDateTime &now);

// The ranked readout at `date`: benchmark, pinned and other rows, each group
// by value (non-finite values last), with global ranks, cut to what a plot
// of `plotHeight` holds, keeping the hovered row.
QList<ReadoutRow> readout(const QList<ChartSeries> &series, const Colors &colors, const QString &benchmark,
                          const QSet<QString> &pinned, const Caps &caps, qreal plotHeight,
                          qint64 date, const std::optional<QString> &hovered);
// How many rows a plot of that height holds (at least 4).
int maxRows(qreal plotHeight);

struct Nearby {
    QList<NearLine> lines; // nearest first, at most 4
    int more = 0;
    bool operator==(const Nearby &) const = default;
};

// The lines within the tolerance of `p` around `date`; the previously
// hovered line keeps the front while at most `stickiness` farther.
Nearby nearby(const QList<ChartSeries> &series, const Colors &colors, const ChartMapper &mapper, QPointF p,
              qint64 date, const std::optional<QString> &hoveredLine);

// The readout panel of `rows` rows, `width` wide: in the top-right corner of
// the plot while the pointer is within its leftmost width + 40 points, else
// in the top-left; always in the top-left with a fixed date.
QRectF panelRect(const QRectF &plot, qreal cursorX, bool fixedDate, qsizetype rows, qreal width = panelWidth);
QPointF panelOrigin(const QRectF &panel);

// The cursor layer's pointer state and the focus writes it makes. Every
// focus field is written only when its value changes.
class Tracker {
public:
    enum class Cursor { arrow, pointingHand };
    using CursorSink = std::function<void(Cursor)>;

    Tracker(ChartFocus &focus, CursorSink cursor = {});

    void setMapper(ChartMapper mapper) { m_mapper = std::move(mapper); }
    void setSeries(QList<ChartSeries> series, Colors colors);
    void setLabels(QList<LabelSpot> labels) { m_labels = std::move(labels); }
    const ChartMapper &mapper() const { return m_mapper; }
    const QList<ChartSeries> &series() const { return m_series; }
    const Colors &colors() const { return m_colors; }
    const QList<LabelSpot> &labels() const { return m_labels; }

    // A pointer position in layer coordinates.
    void update(QPointF p);
    // The pointer left the layer.
    void end();
    // A click: toggles the pin of the hovered label, else of the hovered line.
    void tap();

    const std::optional<qint64> &date() const { return m_date; }
    qreal cursorX() const { return m_cursorX; }
    const std::optional<QString> &hoveredLabel() const { return m_hoveredLabel; }
    const std::optional<QString> &hoveredLine() const { return m_hoveredLine; }
    const Nearby &nearbyLines() const { return m_nearby; }

private:
    void setNearby(Nearby nearby);
    void setHoveredLabel(const std::optional<QString> &ticker);
    void setHoveredLine(const std::optional<QString> &ticker);
    void publish(std::optional<QString> &state, const std::optional<QString> &ticker);
    void clearPlot();

    ChartFocus &m_focus;
    CursorSink m_cursor;
    ChartMapper m_mapper;
    QList<ChartSeries> m_series;
    Colors m_colors;
    QList<LabelSpot> m_labels;

    std::optional<qint64> m_date;
    qreal m_cursorX = 0;
    std::optional<QString> m_hoveredLabel;
    Nearby m_nearby;
    std::optional<QString> m_hoveredLine;
};

// The scripted hover of KESTRELVIEW_HOVER.
namespace Script {
struct Label {
    QString ticker;
    bool operator==(const Label &) const = default;
};
struct Line {
    QString ticker;
    double fraction = 0;
    bool operator==(const Line &) const = default;
};
struct Position {
    double fraction = 0;
    bool operator==(const Position &) const = default;
};
// A strict number: the whole text, finite only ("nan", "inf", " 1" are not).
std::optional<double> number(QStringView text);
// Every form the value can take; a run tries them in order (`choose`).
struct Plan {
    std::optional<Label> label = {};
    std::optional<Line> line = {};
    std::optional<Position> position = {};
    bool sweep = false;
    bool operator==(const Plan &) const = default;
};
Plan parse(const QString &value);

// What one run does: the first form that applies to this layer.
struct Step {
    enum class Kind { none, label, line, position, sweep } kind = Kind::none;
    int waitMs = 0;
    QPointF point; // for label, line and position
    bool operator==(const Step &) const = default;
};
Step choose(const Plan &plan, const QList<LabelSpot> &labels, const QList<ChartSeries> &series,
            const ChartMapper &mapper);
// The pointer of sweep step `s` (0 … 1199).
QPointF sweepPoint(const QRectF &plot, int s);
inline constexpr int sweepSteps = 1200;
inline constexpr int sweepStepMs = 16;
} // namespace Script

} // namespace ChartHover
} // namespace kv
