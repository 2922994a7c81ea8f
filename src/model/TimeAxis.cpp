/*
 * Maps chart dates onto a horizontal axis that can cut long gaps, finds the date nearest a
 * position, and picks labelled ticks. The constructor sorts and dedupes the dates and records each
 * cut: its start, its end, the time hidden before it and its axis position. It then gives each
 * date a position and precomputes calendar fields and per-unit boundary counts in a TickBasis.
 * position and nearestDate read the cut tables. ticks chooses a unit from the counts and walks the
 * fields to place labels that keep clear of each other. Positions are seconds after the first date
 * minus hidden time, so callers scale by width over m_span.
 */
#include "model/TimeAxis.h"
#include "model/KeptWidths.h"

#include "model/Comparison.h"
#include "model/Format.h"
#include "model/MarketTime.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace kv {

namespace {

// Seconds in a day.
constexpr double kDay = 86400;

// step is the room kept after the bar before a gap; threshold is the longest gap, in seconds, that
// is left uncut.
struct CutRule {
    double step = 0;
    double threshold = 0;
};

bool endsInIntradayUnit(QStringView interval)
{
    return interval.endsWith(u"min") || interval.endsWith(u"h");
}

// A gap longer than the threshold is cut, keeping one step of room after
// the bar before it.
std::optional<CutRule> cutRule(QStringView interval)
{
    // Daily bars on consecutive days (86400 s apart) stay under 90000. A Friday-to-Monday gap of
    // 259200 s is cut, keeping one day after Friday, so Monday lands one day after Friday.
    if (interval == u"1D")
        return CutRule{kDay, 90000};
    // Intraday gaps over an hour are cut, keeping 30 minutes after the last bar. Any other
    // interval gets no cuts.
    if (endsInIntradayUnit(interval))
        return CutRule{1800, 3600};
    return std::nullopt;
}

// Calendar fields of one date in the axis time zone.
struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int week = 0;
    int weekYear = 0;

    // Packs the date into one integer that orders like the date; 13 and 32 exceed the month and
    // day ranges, so distinct dates never collide. Example: year 2, month 3, day 4 gives
    // (2*13+3)*32+4 = 932.
    qint64 dayKey() const { return (qint64(year) * 13 + month) * 32 + day; }
};

// Loops cast 0..kUnitCount-1 to Unit, and the switches below handle eleven units.
constexpr int kUnitCount = 11;
using Unit = TimeAxis::TickUnit;

// Two dates share a key exactly when they fall in the same bucket of the unit, so a tick belongs
// where the key changes. Each multiplier exceeds the range of the field added to it: for example,
// 96 quarter-hours per day. At 10:45, minutes15 gives dayKey*96 + 43.
qint64 unitKey(Unit unit, const Fields &f)
{
    switch (unit) {
    case Unit::minutes15: return f.dayKey() * 96 + f.hour * 4 + f.minute / 15;
    case Unit::minutes30: return f.dayKey() * 48 + f.hour * 2 + f.minute / 30;
    case Unit::hour: return f.dayKey() * 24 + f.hour;
    case Unit::hours2: return f.dayKey() * 12 + f.hour / 2;
    case Unit::hours3: return f.dayKey() * 8 + f.hour / 3;
    case Unit::day: return f.dayKey();
    // Keyed by ISO week-year and week (54 exceeds the highest week, 53), so a week that spans a
    // new year stays one bucket.
    case Unit::week: return qint64(f.weekYear) * 54 + f.week;
    case Unit::month: return qint64(f.year) * 13 + f.month;
    case Unit::quarter: return qint64(f.year) * 4 + (f.month - 1) / 3;
    case Unit::year: return f.year;
    // Integer division buckets years in fives that start at multiples of five.
    case Unit::fiveYears: return f.year / 5;
    }
    return 0;
}

// A tick is major when the next larger unit changes: the day for intraday units, the month for day
// and week, the year for month and quarter. Year units never have majors.
bool isMajor(Unit unit, const Fields &now, const Fields &before)
{
    switch (unit) {
    case Unit::minutes15:
    case Unit::minutes30:
    case Unit::hour:
    case Unit::hours2:
    case Unit::hours3: return now.dayKey() != before.dayKey();
    case Unit::day:
    case Unit::week: return now.month != before.month;
    case Unit::month:
    case Unit::quarter: return now.year != before.year;
    case Unit::year:
    case Unit::fiveYears: return false;
    }
    return false;
}

// The label forms of the user's locale, with only the fields each unit
// names; the locale orders and punctuates them. Made once per tick request.
struct LabelForms {
    QLocale locale = Format::userLocale();
    QString weekdayDay = MarketTime::dayPattern(locale, false, true); // "Tue, Jan 6", "Di., 6. Jan."
    QString day = MarketTime::dayPattern(locale, false);              // "Jan 6", "6. Jan."
    QString time = MarketTime::timePattern(locale);                   // "10:30 AM", "10:30"
    // On the hour: the hour alone beside its AM/PM mark ("10 AM"); a
    // 24-hour clock keeps its minutes ("14:00"), as a bare "14" reads as nothing.
    QString hour = time.contains(u'A', Qt::CaseInsensitive)
                       ? QString(time).remove(QRegularExpression(QStringLiteral("[:.]mm")))
                       : time;
};

// A major intraday tick names its day instead of a time. A minor one shows the time, using the
// hour-only form on the hour. Month and quarter majors show the year where minors show the month.
QString unitLabel(const LabelForms &forms, Unit unit, const Fields &f, bool major)
{
    const QDate date(f.year, f.month, f.day);
    switch (unit) {
    case Unit::minutes15:
    case Unit::minutes30:
    case Unit::hour:
    case Unit::hours2:
    case Unit::hours3:
        if (major)
            return forms.locale.toString(date, forms.weekdayDay);
        return forms.locale.toString(QTime(f.hour, f.minute), f.minute == 0 ? forms.hour : forms.time);
    case Unit::day:
    case Unit::week: return forms.locale.toString(date, forms.day);
    case Unit::month:
    case Unit::quarter: return forms.locale.toString(date, major ? u"yyyy" : u"MMM");
    case Unit::year:
    case Unit::fiveYears: return forms.locale.toString(date, u"yyyy");
    }
    return {};
}

// Fields of every date (ascending epoch ms) in `zone`. The zone's UTC offset
// is followed through its transitions in one walk instead of being looked up
// per date.
std::vector<Fields> calendarFields(const std::vector<qint64> &dates, const QTimeZone &zone)
{
    std::vector<Fields> out;
    out.reserve(dates.size());
    if (dates.empty())
        return out;

    // The first and last dates bound the transitions fetched, so only changes within the dates'
    // span are walked.
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(dates.front(), QTimeZone::utc());
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(dates.back(), QTimeZone::utc());
    qint64 offsetMs = qint64(zone.offsetFromUtc(first)) * 1000;
    const QTimeZone::OffsetDataList transitions =
        zone.hasTransitions() ? zone.transitions(first, last) : QTimeZone::OffsetDataList{};
    qsizetype next = 0;

    constexpr qint64 kDayMs = 86400000;
    constexpr qint64 kJulianDayOf1970 = 2440588;
    Fields f;
    std::optional<qint64> fieldsDay; // intraday bars share their day's fields
    for (const qint64 ms : dates) {
        // Each transition at or before this date applies in turn. Because dates ascend, `next`
        // only moves forward.
        while (next < transitions.size() && transitions[next].atUtc.toMSecsSinceEpoch() <= ms) {
            offsetMs = qint64(transitions[next].offsetFromUtc) * 1000;
            ++next;
        }
        const qint64 local = ms + offsetMs;
        // Floor division, so a local time before 1970 falls on the previous day: -1 ms gives day
        // -1, not 0.
        const qint64 days = local >= 0 ? local / kDayMs : -((-local + kDayMs - 1) / kDayMs);
        // Calendar fields are computed again only when the day changes; the unset optional differs
        // from every day, so the first date always computes them.
        if (days != fieldsDay) {
            const QDate date = QDate::fromJulianDay(days + kJulianDayOf1970);
            date.getDate(&f.year, &f.month, &f.day);
            // weekNumber gives the ISO week and fills in its week-year, which can differ from the
            // calendar year near new year.
            f.week = date.weekNumber(&f.weekYear);
            fieldsDay = days;
        }
        const qint64 msOfDay = local - days * kDayMs;
        // Hour and minute come from the milliseconds into the local day, e.g. 37,800,000 ms gives
        // 10:30.
        f.hour = int(msOfDay / 3600000);
        f.minute = int(msOfDay / 60000 % 60);
        out.push_back(f);
    }
    return out;
}

// Label widths in the tick fonts; without a GUI application (no font
// database) an average glyph width stands in.
class LabelMeasure {
public:
    LabelMeasure()
    {
        // Real fonts are measured only under a QGuiApplication; any other application uses the
        // estimate below.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            m_fonts.emplace(TimeAxis::tickFont(false), TimeAxis::tickFont(true));
    }

    double width(const QString &text, bool major) const
    {
        if (m_fonts)
            return keptAdvance(major ? m_fonts->second : m_fonts->first, text);
        // Example: a five-character minor label is estimated at 5*11.5*0.58 = 33.35.
        return text.size() * 11.5 * (major ? 0.62 : 0.58);
    }

private:
    // Regular and semibold.
    std::optional<std::pair<QFont, QFont>> m_fonts;
};

// Dates usually arrive as one ascending run per series: merging the runs
// pairwise beats sorting the whole. Input with many runs is sorted outright.
void sortDates(std::vector<qint64> &dates)
{
    // Records where each ascending run begins; a drop from one date to the next starts a new run.
    std::vector<size_t> runStarts{0};
    for (size_t i = 1; i < dates.size(); ++i) {
        if (dates[i] < dates[i - 1]) {
            runStarts.push_back(i);
            // Past 1024 runs, merging pass by pass is given up and the whole vector is sorted.
            if (runStarts.size() > 1024) {
                std::sort(dates.begin(), dates.end());
                return;
            }
        }
    }
    // Each pass merges runs in pairs and keeps the start of each merged pair; an odd last run
    // carries over unchanged. Three runs take two passes: 3 to 2 to 1.
    while (runStarts.size() > 1) {
        std::vector<size_t> merged;
        merged.reserve(runStarts.size() / 2 + 1);
        for (size_t r = 0; r < runStarts.size(); r += 2) {
            merged.push_back(runStarts[r]);
            if (r + 1 < runStarts.size()) {
                // The pair ends where the run after it starts, or at the end of the vector.
                const size_t end = r + 2 < runStarts.size() ? runStarts[r + 2] : dates.size();
                std::inplace_merge(dates.begin() + qsizetype(runStarts[r]), dates.begin() + qsizetype(runStarts[r + 1]),
                                   dates.begin() + qsizetype(end));
            }
        }
        runStarts = std::move(merged);
    }
}

// The dates whose gaps are cut: the axis's own dates and the trading dates
// within their range, ascending and distinct.
std::vector<qint64> cutCalendar(const std::vector<qint64> &dates, std::span<const qint64> tradingDates)
{
    // The trading dates are copied, sorted only when needed and deduplicated, so that set_union
    // gets two sorted, distinct inputs.
    std::vector<qint64> trading(tradingDates.begin(), tradingDates.end());
    if (!std::is_sorted(trading.begin(), trading.end()))
        std::sort(trading.begin(), trading.end());
    trading.erase(std::unique(trading.begin(), trading.end()), trading.end());
    // Only trading dates between the first and last axis dates join. This needs `dates` non-empty
    // and ascending, which the constructor ensures before calling.
    const auto from = std::lower_bound(trading.begin(), trading.end(), dates.front());
    const auto to = std::upper_bound(from, trading.end(), dates.back());
    std::vector<qint64> out;
    out.reserve(dates.size() + size_t(to - from));
    // A value found in both ranges is written once, so the calendar stays distinct.
    std::set_union(dates.begin(), dates.end(), from, to, std::back_inserter(out));
    return out;
}

std::vector<qint64> pointDates(const QList<ChartSeries> &series)
{
    // Flattens every series' point dates without ordering them; sortDates does that later, one
    // ascending run per series.
    size_t total = 0;
    for (const ChartSeries &line : series)
        total += size_t(line.points.size());
    std::vector<qint64> out;
    out.reserve(total);
    for (const ChartSeries &line : series)
        for (const ChartPoint &point : line.points)
            out.push_back(point.date);
    return out;
}

} // namespace

// The calendar fields of each date, and for each unit the number of places where its key changes
// between neighbouring dates.
struct TimeAxis::TickBasis {
    std::vector<Fields> fields;
    std::array<qsizetype, kUnitCount> counts{};
};

TimeAxis::TimeAxis(const QList<ChartSeries> &series, QStringView interval, std::span<const qint64> tradingDates,
                   std::span<const qint64> readoutDates)
    : TimeAxis(pointDates(series), interval, tradingDates, readoutDates)
{
}

TimeAxis::TimeAxis(const Comparison &comparison)
    : TimeAxis(comparison.series, comparison.interval,
               std::span<const qint64>(comparison.tradingDates.constData(), size_t(comparison.tradingDates.size())),
               std::span<const qint64>(comparison.readoutDates.constData(), size_t(comparison.readoutDates.size())))
{
}

TimeAxis::TimeAxis(std::vector<qint64> epochMs, QStringView interval, std::span<const qint64> tradingDates,
                   std::span<const qint64> readoutDates)
    : m_dates(std::move(epochMs))
    , m_intraday(endsInIntradayUnit(interval))
{
    // Sorting and then unique leave the dates ascending and distinct, which every later walk
    // relies on.
    sortDates(m_dates);
    m_dates.erase(std::unique(m_dates.begin(), m_dates.end()), m_dates.end());
    // With one date there are no cuts and no readout dates. The tick basis stays empty, and ticks
    // returns nothing for fewer than two dates.
    if (m_dates.size() == 1) {
        // One date: the axis spans the day up to it, so that its point ends
        // the plot beside its end label and the hover finds only it.
        m_origin = double(m_dates.front()) / 1000 - kDay;
        m_span = kDay;
        m_positions = {kDay};
        m_tickBasis = std::make_shared<TickBasis>();
        return;
    }
    // With no dates, the day up to now stands in as two dates, and these go through the steps
    // below like real ones.
    if (m_dates.empty()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        m_dates = {now - qint64(kDay) * 1000, now};
    }

    m_origin = double(m_dates.front()) / 1000;
    double hidden = 0;
    if (const auto rule = cutRule(interval)) {
        // Gaps are measured on the union with the trading dates. A trading date inside a gap
        // splits it, so that part of the gap may fall under the threshold.
        const std::vector<qint64> calendar = cutCalendar(m_dates, tradingDates);
        double previous = m_origin;
        for (size_t i = 1; i < calendar.size(); ++i) {
            const double current = double(calendar[i]) / 1000;
            if (current - previous > rule->threshold) {
                const double start = previous + rule->step;
                m_breakStarts.push_back(start);
                m_breakEnds.push_back(current);
                m_hiddenBefore.push_back(hidden);
                // A cut's axis position is its start, less the time already hidden. Example:
                // Friday and Monday daily bars, nothing between: the cut starts a day after Friday
                // and ends at Monday, and hidden grows by two days.
                m_breakPositions.push_back((start - m_origin) - hidden);
                hidden += current - start;
            }
            previous = current;
        }
    }
    // The span is the last date's offset from the origin minus all hidden time.
    m_span = (double(m_dates.back()) / 1000 - m_origin) - hidden;

    // Dates ascend, so the cuts before each one are counted in one walk.
    m_positions.reserve(m_dates.size());
    size_t cuts = 0;
    for (const qint64 ms : m_dates) {
        const double t = double(ms) / 1000;
        // Counts the cuts whose start is at or before t, which is the count positionOfSeconds
        // expects.
        while (cuts < m_breakStarts.size() && m_breakStarts[cuts] <= t)
            ++cuts;
        m_positions.push_back(positionOfSeconds(t, cuts));
    }
    // Must run after the positions are filled, since it copies them.
    keepReadoutDates(readoutDates);

    auto basis = std::make_shared<TickBasis>();
    // Intraday dates are bucketed in MarketTime::eastern() and all others in UTC, so the bucket
    // fields and labels follow that zone.
    basis->fields = calendarFields(m_dates, m_intraday ? MarketTime::eastern() : MarketTime::utc());
    // Boundaries per unit: indices where the unit's key changes from the date before.
    std::array<qint64, kUnitCount> previousKey{};
    // Seeding with the first date's keys means the first date itself is never counted as a
    // boundary.
    for (int u = 0; u < kUnitCount; ++u)
        previousKey[u] = unitKey(Unit(u), basis->fields[0]);
    for (size_t i = 1; i < basis->fields.size(); ++i) {
        for (int u = 0; u < kUnitCount; ++u) {
            const qint64 key = unitKey(Unit(u), basis->fields[i]);
            if (key != previousKey[u]) {
                // Each count equals the number of ticks that unit would offer before any are
                // dropped for overlap.
                ++basis->counts[u];
                previousKey[u] = key;
            }
        }
    }
    m_tickBasis = std::move(basis);
}

void TimeAxis::keepReadoutDates(std::span<const qint64> readoutDates)
{
    if (readoutDates.empty())
        return;
    for (size_t i = 0; i < m_dates.size(); ++i) {
        // binary_search requires readoutDates to be ascending; only axis dates found there are
        // kept, in axis order.
        if (std::binary_search(readoutDates.begin(), readoutDates.end(), m_dates[i])) {
            m_readoutDates.push_back(m_dates[i]);
            m_readoutPositions.push_back(m_positions[i]);
        }
    }
    // All of them serve as every date does; none of them would leave
    // nothing to hover.
    if (m_readoutDates.size() == m_dates.size()) {
        m_readoutDates.clear();
        m_readoutPositions.clear();
    }
}

double TimeAxis::positionOfSeconds(double t, size_t cutsAtOrBefore) const
{
    // With no cut before t, the position is plain seconds after the origin.
    if (cutsAtOrBefore == 0)
        return t - m_origin;
    const size_t j = cutsAtOrBefore - 1;
    // A time inside the cut collapses onto the cut's position, so the whole hidden gap maps to one
    // point.
    if (t < m_breakEnds[j])
        return m_breakPositions[j];
    // After the cut, the time hidden before it and the cut's own length are both removed. In the
    // Friday-to-Monday example, Monday is 3 days minus 0 minus 2 days, so 1 day.
    return (t - m_origin) - m_hiddenBefore[j] - (m_breakEnds[j] - m_breakStarts[j]);
}

double TimeAxis::position(double epochMs) const
{
    const double t = epochMs / 1000;
    // upper_bound counts the cut starts at or before t, matching the constructor's walk.
    const auto k = std::upper_bound(m_breakStarts.begin(), m_breakStarts.end(), t) - m_breakStarts.begin();
    return positionOfSeconds(t, size_t(k));
}

std::optional<qint64> TimeAxis::nearestDate(double x) const
{
    const bool readout = !m_readoutDates.empty();
    // When readout dates are kept, the hover snaps only to them; otherwise it snaps to every date.
    const std::vector<qint64> &dates = readout ? m_readoutDates : m_dates;
    const std::vector<double> &positions = readout ? m_readoutPositions : m_positions;
    if (positions.empty())
        return std::nullopt;
    // k is the first position after x. Before the first position the front date is returned, and
    // past the last the back date.
    const size_t k = size_t(std::upper_bound(positions.begin(), positions.end(), x) - positions.begin());
    if (k == 0)
        return dates.front();
    if (k == positions.size())
        return dates.back();
    const double a = positions[k - 1];
    const double b = positions[k];
    // When x is exactly halfway between two positions, the earlier date wins.
    return x - a <= b - x ? dates[k - 1] : dates[k];
}

QFont TimeAxis::tickFont(bool major)
{
    QFont font = QGuiApplication::font();
    // Sizes are logical pixels; Qt's point sizes depend on the screen's dpi.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96;
    // Example: at 96 dpi, 11.5 logical pixels become 11.5*72/96 = 8.625 points. Without a screen,
    // 96 is used.
    font.setPointSizeF(11.5 * 72 / dpi);
    font.setWeight(major ? QFont::DemiBold : QFont::Normal);
    return font;
}

QList<TimeAxis::Tick> TimeAxis::ticks(double width, double spacing) const
{
    // The negated comparisons also reject NaN widths, spans and spacings.
    if (!(width > 0) || !(m_span > 0) || m_dates.size() < 2 || !(spacing > 0))
        return {};
    // Aims for one label per `spacing` pixels, with at least two, and allows 25% more. Example:
    // width 600 and spacing 100 give target 6 and limit 7.5.
    const double target = std::max(2.0, std::floor(width / spacing));
    const double limit = target * 1.25;

    const std::vector<Fields> &fields = m_tickBasis->fields;
    const std::array<qsizetype, kUnitCount> &counts = m_tickBasis->counts;

    // Returns the first unit, in enum order, whose boundary count lies within [low, high].
    const auto firstUnit = [&](qsizetype low, double high) -> std::optional<Unit> {
        for (int u = 0; u < kUnitCount; ++u)
            if (counts[u] >= low && double(counts[u]) <= high)
                return Unit(u);
        return std::nullopt;
    };
    // The fallbacks loosen in turn: at least two ticks within the limit, then within twice the
    // limit, then one within the limit. Last comes the last unit with any boundary.
    std::optional<Unit> unit = firstUnit(2, limit);
    if (!unit)
        unit = firstUnit(2, 2 * limit);
    if (!unit)
        unit = firstUnit(1, limit);
    if (!unit) {
        for (int u = kUnitCount - 1; u >= 0 && !unit; --u)
            if (counts[u] > 0)
                unit = Unit(u);
    }
    if (!unit)
        return {};

    struct Candidate {
        Tick tick;
        double width = 0;
    };
    std::vector<Candidate> accepted;
    const LabelMeasure measure;
    const LabelForms forms;
    // Multiplying a difference in axis seconds by this gives the pixel distance between two
    // positions.
    const double pointsPerSecond = width / m_span;
    const auto distance = [&](const Candidate &earlier, double position) {
        return (position - earlier.tick.position) * pointsPerSecond;
    };
    // Two labels are clear when their centres are at least half their widths plus 10 pixels apart.
    // Example: widths 40 and 60 need 60 pixels.
    const auto clear = [&](const Candidate &earlier, double position, double w) {
        return (earlier.width + w) / 2 + 10 <= distance(earlier, position);
    };

    for (size_t i = 1; i < fields.size(); ++i) {
        // Only a date whose bucket differs from the date before it gets a tick, so the first date
        // never does.
        if (unitKey(*unit, fields[i]) == unitKey(*unit, fields[i - 1]))
            continue;
        const bool major = isMajor(*unit, fields[i], fields[i - 1]);
        QString label = unitLabel(forms, *unit, fields[i], major);
        const double w = measure.width(label, major);
        const double position = m_positions[i];
        if (major) {
            // A major tick evicts the minor ticks before it that crowd it, but never an earlier
            // major. It is then kept only if it clears whatever remains last.
            while (!accepted.empty() && !accepted.back().tick.major && !clear(accepted.back(), position, w))
                accepted.pop_back();
        }
        // A minor tick that crowds the last accepted tick is dropped.
        if (accepted.empty() || clear(accepted.back(), position, w))
            accepted.push_back({Tick{position, std::move(label), major}, w});
    }

    QList<Tick> out;
    out.reserve(qsizetype(accepted.size()));
    for (auto &candidate : accepted)
        out.append(std::move(candidate.tick));
    return out;
}

} // namespace kv
