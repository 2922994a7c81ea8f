#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kv {

struct ChartSeries;
struct Comparison;

// The horizontal axis of a returns chart in trading time: nights, weekends
// and holidays between consecutive bars are cut out, so the axis runs in
// "trading seconds" that continue across the cuts.
//
// Instants are epoch milliseconds, as chart points carry them; the cut
// bounds and `origin` are seconds since 1970; axis positions are trading
// seconds from the first date. An axis is immutable once built and safe to
// read from any thread.
class TimeAxis {
public:
    struct Tick {
        double position = 0; // trading seconds, not points
        QString label;
        bool major = false;  // starts a new larger period; drawn emphasised

        bool operator==(const Tick &) const = default;
    };

    // Tick granularities, finest first: the unit choice scans them in this order.
    enum class TickUnit { minutes15, minutes30, hour, hours2, hours3, day, week, month, quarter, year, fiveYears };

    // An empty axis: no dates, span 0.
    TimeAxis() = default;
    // From the dates of every point of every series. `interval` is the
    // reply's bar length: "1D" cuts gaps over 25 hours, intraday bars ("…min",
    // "…h") gaps over an hour, anything else nothing. A single distinct date
    // gives an axis over the day up to it; no dates one over the last day
    // up to now.
    //
    // The gaps are looked for among `tradingDates` (every bar time before
    // sampling, see Comparison::tradingDates) together with the series'
    // own dates: a series sampled every fifth day then keeps the four days
    // between its points, and a year is as wide before a late starter as
    // after it. Without trading dates the series' dates alone are used.
    //
    // `readoutDates` (ascending, see Comparison::readoutDates), when given,
    // are the only dates nearestDate() answers with, those of them that are
    // dates of the axis; without them (or with none among the axis's dates)
    // every date is.
    TimeAxis(const QList<ChartSeries> &series, QStringView interval, std::span<const qint64> tradingDates = {},
             std::span<const qint64> readoutDates = {});
    // The axis of a whole comparison: its series, interval, trading dates
    // and readout dates.
    explicit TimeAxis(const Comparison &comparison);
    // From bar times in epoch milliseconds, in any order, repeats allowed.
    TimeAxis(std::vector<qint64> epochMs, QStringView interval, std::span<const qint64> tradingDates = {},
             std::span<const qint64> readoutDates = {});

    // Every distinct date, ascending, and the axis position of each.
    const std::vector<qint64> &dates() const { return m_dates; }
    const std::vector<double> &positions() const { return m_positions; }
    // Axis position of the last date: the total length in trading seconds.
    double span() const { return m_span; }
    bool intraday() const { return m_intraday; }
    // The first date in seconds since 1970: axis position 0.
    double origin() const { return m_origin; }

    // Cut k hides [breakStarts[k], breakEnds[k]) (seconds since 1970) and
    // sits at axis position breakPositions[k]; hiddenBefore[k] is what the
    // earlier cuts hid.
    const std::vector<double> &breakStarts() const { return m_breakStarts; }
    const std::vector<double> &breakEnds() const { return m_breakEnds; }
    const std::vector<double> &hiddenBefore() const { return m_hiddenBefore; }
    const std::vector<double> &breakPositions() const { return m_breakPositions; }

    // Axis position of any instant; an instant inside a cut maps to the
    // position of the date after it, instants outside the dates continue
    // linearly. A bisection that allocates nothing (runs per drawn point).
    double position(double epochMs) const;
    // The date whose position is nearest to `position`, the earlier on a tie,
    // among the readout dates when the axis has them; none for an empty axis.
    // A bisection that allocates nothing (runs per pointer move).
    std::optional<qint64> nearestDate(double position) const;

    // Labelled ticks for a plot `width` points wide whose labels should stand
    // at least `spacing` points apart (spacing > 0), ascending by position.
    // Overlapping labels are thinned: a later minor one is dropped, a major
    // one removes the minor ones it overlaps.
    QList<Tick> ticks(double width, double spacing) const;

    // The font tick labels are measured in, and should be drawn in: the
    // application font at 11.5 logical pixels, semibold for major ticks.
    static QFont tickFont(bool major);

private:
    double positionOfSeconds(double t, size_t cutsAtOrBefore) const;
    void keepReadoutDates(std::span<const qint64> readoutDates);

    // The dates' calendar fields and how many boundaries each tick unit has:
    // made with the axis (off the GUI thread for the chart), as every tick
    // request needs them and they cost about a millisecond for 10,000 dates.
    struct TickBasis;
    std::shared_ptr<const TickBasis> m_tickBasis;

    std::vector<qint64> m_dates;
    std::vector<double> m_positions;
    // The readout dates among m_dates and their positions; empty when every
    // date is one.
    std::vector<qint64> m_readoutDates;
    std::vector<double> m_readoutPositions;
    double m_span = 0;
    bool m_intraday = false;
    double m_origin = 0;
    std::vector<double> m_breakStarts;
    std::vector<double> m_breakEnds;
    std::vector<double> m_hiddenBefore;
    std::vector<double> m_breakPositions;
};

} // namespace kv
