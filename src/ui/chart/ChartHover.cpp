/*
 * Works out what the chart shows under the pointer. dateAt() maps an x position to the nearest
 * axis date. readout() ranks every series that has a point at that date for the side panel.
 * nearby() finds up to four lines close to the pointer. Tracker keeps the series, mapper and label
 * spots, and each update() switches between label hovering right of the plot and line hovering
 * inside it, publishing the hovered ticker to the shared ChartFocus and the cursor sink. Script
 * parses automation strings into a Plan, which choose() turns into a pointer step.
 */
#include "ui/chart/ChartHover.h"

#include "model/ChartFocus.h"
#include "model/DateLabel.h"
#include "ui/chart/ChartRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kv::ChartHover {

std::optional<qint64> dateAt(const ChartMapper &mapper, qreal x)
{
    // The x offset becomes a fraction of the plot width and then an offset into the span: with a
    // plot from 100 to 500, x 300 asks for the date halfway through the span. Without an axis, or
    // with a plot of zero width, there is no date.
    const QRectF &plot = mapper.plot;
    if (!mapper.axis || plot.width() <= 0)
        return std::nullopt;
    return mapper.axis->nearestDate((x - plot.left()) / plot.width() * mapper.axis->span());
}

Caps currentCaps(const std::optional<Comparison> &comparison, const Universe &universe, const QDateTime &now)
{
    Caps caps;
    if (!comparison)
        return caps;
    // Only the first ten characters of the end are parsed as a day, and caps are returned only
    // when that day is less than seven days before now.
    const std::optional<QDateTime> end = DateLabel::parser().date(QStringView(comparison->end).left(10));
    if (!end || end->secsTo(now) >= 7 * 24 * 3600)
        return caps;
    // A row's own cap wins. Otherwise the universe entry for the ticker is used, and a ticker with
    // neither is left out.
    auto add = [&](const RankRow &row) {
        std::optional<double> cap = row.marketCap;
        if (!cap) {
            if (const auto it = universe.constFind(row.ticker); it != universe.constEnd())
                cap = it->marketCap;
        }
        if (cap)
            caps.insert(row.ticker, *cap);
    };
    for (const RankRow &row : comparison->rows)
        add(row);
    if (comparison->benchmarkRow)
        add(*comparison->benchmarkRow);
    return caps;
}

// Gives at least four rows whatever the plot height; 56 is taken off the height before it is
// divided by the row height.
int maxRows(qreal plotHeight) { return qMax(4, int((plotHeight - 56) / rowHeight)); }

QList<ReadoutRow> readout(const QList<ChartSeries> &series, const Colors &colors, const QString &benchmark,
                          const QSet<QString> &pinned, const Caps &caps, qreal plotHeight,
                          qint64 date, const std::optional<QString> &hovered)
{
    // Participants: one binary search per series.
    struct Participant {
        const ChartSeries *series;
        const ChartPoint *point;
    };
    QList<Participant> participants;
    participants.reserve(series.size());
    for (const ChartSeries &s : series) {
        // Series with no point at the date are left out of the panel.
        const qsizetype i = s.indexAt(double(date));
        if (i >= 0)
            participants.append({&s, &s.points[i]});
    }
    // ChartOrder sorts the participants by their value at the date, and the ranks follow that
    // order.
    ChartOrder::readout(participants, [](const Participant &p) { return p.point->value; });

    QList<ReadoutRow> ranked;
    ranked.reserve(participants.size() + 1);
    for (qsizetype k = 0; k < participants.size(); ++k) {
        const ChartSeries &s = *participants[k].series;
        const ChartPoint &point = *participants[k].point;
        ReadoutRow row;
        row.rank = int(k) + 1;
        row.ticker = s.ticker;
        row.value = point.value;
        row.price = point.price;
        const double *cap = caps.find(s.ticker);
        const std::optional<double> last = s.points.last().price;
        // Scales the cap back to the hovered date by the price ratio: a cap of 100, with a price
        // of 50 at the date and 200 at the last point, gives 25. A missing price, or a last price
        // of zero or less, leaves the cap unset.
        if (cap && point.price && last && *last > 0)
            row.marketCap = *cap * *point.price / *last;
        row.color = colors.value(s.ticker);
        row.isBenchmark = s.ticker == benchmark;
        row.dashed = s.isBenchmark;
        row.isHovered = hovered && *hovered == s.ticker;
        ranked.append(std::move(row));
    }
    auto groups = ChartRules::readoutGroups(ranked, pinned);
    QList<ReadoutRow> rows;
    rows.reserve(ranked.size() + 1);
    // Groups are appended as benchmark, then pinned, then the rest. The first row of each later
    // non-empty group is marked as starting a group, so an empty group adds no divider.
    for (QList<ReadoutRow> *group : {&groups.benchmark, &groups.pinned, &groups.others}) {
        if (group->isEmpty())
            continue;
        if (!rows.isEmpty())
            group->first().startsGroup = true;
        rows.append(std::move(*group));
    }

    const int cap = maxRows(plotHeight);
    if (rows.size() <= cap)
        return rows;
    const qsizetype n = rows.size();
    // When the rows exceed the cap, one place is kept for a "+N more" row: with a cap of 5 and 8
    // rows, 4 are kept and the last row reads "+4 more".
    const qsizetype kept = cap - 1;
    const auto hoveredAt = std::find_if(rows.cbegin(), rows.cend(), [](const ReadoutRow &r) { return r.isHovered; });
    const qsizetype hoveredIndex = hoveredAt == rows.cend() ? -1 : hoveredAt - rows.cbegin();
    ReadoutRow hoveredRow = hoveredIndex >= kept ? rows[hoveredIndex] : ReadoutRow{};
    rows.resize(kept);
    // A hovered row beyond the kept rows takes the last kept place so it stays listed; with a cap
    // of 5, a row hovered at index 6 replaces index 3.
    if (hoveredIndex >= kept)
        rows.last() = hoveredRow;
    ReadoutRow more;
    more.ticker = QStringLiteral("+%1 more").arg(n - kept);
    more.color = Qt::transparent;
    rows.append(more);
    return rows;
}

Nearby nearby(const QList<ChartSeries> &series, const Colors &colors, const ChartMapper &mapper, QPointF p,
              qint64 date, const std::optional<QString> &hoveredLine)
{
    QList<NearLine> near;
    for (const ChartSeries &s : series) {
        const qsizetype i = s.indexAt(double(date));
        if (i < 0)
            continue;
        // Looks at up to five points centred on the date's index, fewer near either end of the
        // series.
        const qsizetype from = qMax<qsizetype>(0, i - 2);
        const qsizetype to = qMin(s.points.size() - 1, i + 2);
        QPointF window[5];
        qsizetype count = 0;
        for (qsizetype k = from; k <= to; ++k)
            window[count++] = mapper.point(double(s.points[k].date), s.points[k].value);
        // With a single point the distance is to that point; otherwise it is the shortest distance
        // to any segment between neighbouring points.
        qreal best = std::hypot(window[0].x() - p.x(), window[0].y() - p.y());
        QPointF nearest = window[0];
        if (count > 1) {
            best = std::numeric_limits<qreal>::infinity();
            for (qsizetype k = 0; k + 1 < count; ++k) {
                const QPointF a = window[k], e = window[k + 1] - a;
                const qreal length = e.x() * e.x() + e.y() * e.y();
                QPointF q = a;
                if (length > 0) {
                    // Projects the pointer onto the segment and clamps the result to the segment's
                    // ends; a segment of zero length uses its start.
                    qreal t = ((p.x() - a.x()) * e.x() + (p.y() - a.y()) * e.y()) / length;
                    t = t <= 0 ? 0 : t > 1 ? 1 : t;
                    q = a + t * e;
                }
                const qreal d = std::hypot(q.x() - p.x(), q.y() - p.y());
                if (d < best) {
                    best = d;
                    nearest = q;
                }
            }
        }
        // A distance that is not a number (a value that is not) is never near.
        if (!(best <= nearTolerance))
            continue;
        near.append({s.ticker, best, nearest, s.points[i].value, colors.value(s.ticker), s.isBenchmark});
    }
    // Sorted with the nearest line first.
    ChartOrder::nearness(near, [](const NearLine &l) { return l.distance; });
    if (hoveredLine) {
        const std::optional<qsizetype> kept = ChartRules::nearbyIndex(near, *hoveredLine);
        // The hovered line keeps first place while its distance is within stickiness of the
        // nearest line's, so a small difference does not switch the hover.
        if (kept && near.first().distance + stickiness >= near[*kept].distance)
            near.move(*kept, 0);
    }
    Nearby result;
    // At most four lines are returned, and more counts the rest: 6 near lines give 4 lines and
    // more = 2.
    result.more = near.size() > 4 ? int(near.size() - 4) : 0;
    near.resize(qMin<qsizetype>(near.size(), 4));
    result.lines = std::move(near);
    return result;
}

QRectF panelRect(const QRectF &plot, qreal cursorX, bool fixedDate, qsizetype rows, qreal width)
{
    // The panel's height is the rows plus a fixed 34.
    const qreal height = rowHeight * qreal(rows) + 26 + 8;
    qreal x = plot.left() + 8;
    // The panel sits at the plot's left unless a moving cursor is within the panel's width plus 40
    // of that edge; then it moves to the right side. A fixed date always keeps it on the left.
    if (!fixedDate && plot.left() + width + 40 > cursorX)
        x = plot.right() - width - 8;
    return {x, plot.top() + 8, width, height};
}

QPointF panelOrigin(const QRectF &panel) { return panel.topLeft() + QPointF(10, 8); }

// MARK: - Tracker

Tracker::Tracker(ChartFocus &focus, CursorSink cursor) : m_focus(focus), m_cursor(std::move(cursor)) {}

void Tracker::setSeries(QList<ChartSeries> series, Colors colors)
{
    m_series = std::move(series);
    m_colors = std::move(colors);
}

void Tracker::clearPlot()
{
    m_date.reset();
    setNearby({});
}

void Tracker::update(QPointF p)
{
    const QRectF &plot = m_mapper.plot;
    m_cursorX = p.x();
    // More than labelColumnGap past the plot's right edge, the pointer is over the label column.
    // Line hovering ends there, and the first label within labelReach of the pointer's y, if any,
    // becomes the hovered label.
    if (p.x() > plot.right() + labelColumnGap) {
        clearPlot();
        m_focus.setChartHovering(false);
        const auto label = std::find_if(m_labels.cbegin(), m_labels.cend(), [&](const LabelSpot &l) {
            return std::abs(l.y - p.y()) <= labelReach;
        });
        setHoveredLabel(label == m_labels.cend() ? std::nullopt : std::optional(label->ticker));
        return;
    }
    setHoveredLabel(std::nullopt);
    std::optional<qint64> date;
    // There is no date while the focus is scrolling or when the pointer is outside the plot
    // horizontally; either case clears the hover.
    if (!m_focus.isScrolling() && p.x() >= plot.left() && p.x() <= plot.right())
        date = dateAt(m_mapper, p.x());
    if (!date) {
        clearPlot();
        return;
    }
    m_date = date;
    m_focus.setChartHovering(true);
    // The current hovered line is passed in so that nearby() can keep it first.
    setNearby(ChartHover::nearby(m_series, m_colors, m_mapper, p, *date, m_hoveredLine));
}

void Tracker::end()
{
    clearPlot();
    setHoveredLabel(std::nullopt);
    m_focus.setChartHovering(false);
}

void Tracker::tap()
{
    // A hovered label wins over a hovered line when both are set.
    const std::optional<QString> &ticker = m_hoveredLabel ? m_hoveredLabel : m_hoveredLine;
    if (ticker)
        m_focus.toggle(*ticker);
}

void Tracker::setNearby(Nearby nearby)
{
    m_nearby = std::move(nearby);
    // The nearest line becomes the hovered line, and an empty list clears it.
    setHoveredLine(m_nearby.lines.isEmpty() ? std::nullopt : std::optional(m_nearby.lines.first().ticker));
}

void Tracker::publish(std::optional<QString> &state, const std::optional<QString> &ticker)
{
    // Clears the shared hover only if it still names this state's ticker, so a hover set from
    // elsewhere is left alone.
    if (state && m_focus.hovered() == state)
        m_focus.setHovered(std::nullopt);
    state = ticker;
    if (ticker) {
        // While scrolling the shared hover is not set, but the state and the cursor still change.
        if (!m_focus.isScrolling())
            m_focus.setHovered(ticker);
        if (m_cursor)
            m_cursor(Cursor::pointingHand);
    } else if (m_cursor) {
        m_cursor(Cursor::arrow);
    }
}

void Tracker::setHoveredLabel(const std::optional<QString> &ticker)
{
    if (ticker == m_hoveredLabel)
        return;
    publish(m_hoveredLabel, ticker);
}

void Tracker::setHoveredLine(const std::optional<QString> &ticker)
{
    if (ticker == m_hoveredLine)
        return;
    publish(m_hoveredLine, ticker);
    // Tells the focus whether the hover now comes from a chart line.
    m_focus.setHoverFromChart(ticker.has_value());
}

// MARK: - Script

namespace Script {

std::optional<double> number(QStringView text)
{
    // Only a single leading plus is dropped: "+5" parses, while "++5" and "+-5" keep their plus
    // and fail.
    QByteArray bytes = text.toUtf8();
    // The standard parser takes a leading plus; from_chars does not.
    if (bytes.startsWith('+') && bytes.size() > 1 && bytes[1] != '-' && bytes[1] != '+')
        bytes.remove(0, 1);
    if (bytes.isEmpty())
        return std::nullopt;
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto [ptr, error] = std::from_chars(bytes.constData(), end, value);
    // Trailing text, an out-of-range value or a non-finite value gives no number: "5x", "1e999"
    // and "nan" all fail.
    if (error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Plan parse(const QString &value)
{
    Plan plan;
    if (value.startsWith(u"label:"))
        plan.label = Label{value.mid(6)};
    if (value.startsWith(u"line:")) {
        const qsizetype at = value.indexOf(u'@');
        if (at >= 0) {
            // The ticker is everything between "line:" and the first "@"; a fraction that is
            // missing or does not parse leaves no line.
            if (const std::optional<double> f = number(QStringView(value).mid(at + 1)))
                plan.line = Line{value.mid(5, at - 5), *f};
        }
    }
    if (const std::optional<double> f = number(value))
        plan.position = Position{*f};
    plan.sweep = value == u"sweep";
    return plan;
}

Step choose(const Plan &plan, const QList<LabelSpot> &labels, const QList<ChartSeries> &series,
            const ChartMapper &mapper)
{
    const QRectF &plot = mapper.plot;
    // The forms are tried in the order label, line, position, sweep. A label or line whose ticker
    // is not on the chart falls through to the next form.
    if (plan.label) {
        const auto it = std::find_if(labels.cbegin(), labels.cend(),
                                     [&](const LabelSpot &l) { return l.ticker == plan.label->ticker; });
        if (it != labels.cend())
            return {Step::Kind::label, 1000, ChartRules::automationLabelPoint(plot, it->y)};
    }
    if (plan.line) {
        const auto it = std::find_if(series.cbegin(), series.cend(),
                                     [&](const ChartSeries &s) { return s.ticker == plan.line->ticker; });
        if (it != series.cend()) {
            const std::optional<qint64> date = dateAt(mapper, plot.left() + plot.width() * plan.line->fraction);
            // The line step also needs the series to have a point at the date nearest that
            // fraction.
            if (const std::optional<ChartPoint> point = date ? it->point(double(*date)) : std::nullopt)
                return {Step::Kind::line, 1500, ChartRules::automationLinePoint(mapper, *point)};
        }
    }
    if (plan.position)
        return {Step::Kind::position, 0, QPointF(plot.left() + plot.width() * plan.position->fraction, plot.center().y())};
    if (plan.sweep)
        return {Step::Kind::sweep, 3000, {}};
    // An empty plan gives a default step.
    return {};
}

QPointF sweepPoint(const QRectF &plot, int s)
{
    // The sweep repeats every 300 steps across the plot's vertical middle: s = 450 gives 150/300,
    // the plot's horizontal centre.
    return {plot.left() + plot.width() * qreal(s % 300) / 300.0, plot.center().y()};
}

} // namespace Script

} // namespace kv::ChartHover
