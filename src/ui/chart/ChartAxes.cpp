/*
 * Derives the y axis of the returns chart: SeriesExtent::of sums up each series once, yDomain
 * merges the extents of the zoomed series with the start value and pads them, yTicks picks log or
 * linear marks for the domain and plot height, and yMarkLabel writes a mark as a percentage. Log
 * mode works in growth factors (1 + return) throughout, and markReturn converts a mark back to a
 * return for its label.
 */
#include "ui/chart/ChartAxes.h"

#include "model/Format.h"
#include "ui/chart/ChartRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

SeriesExtent SeriesExtent::of(const ChartSeries &series)
{
    // Non-finite points are skipped; the first finite one seeds both min and max.
    SeriesExtent e{series.ticker};
    for (const ChartPoint &p : series.points) {
        if (!std::isfinite(p.value))
            continue;
        if (!e.any) {
            e.any = true;
            e.min = e.max = p.value;
        } else {
            e.min = std::min(e.min, p.value);
            e.max = std::max(e.max, p.value);
        }
    }
    return e;
}

namespace ChartAxes {

ValueDomain yDomain(const QList<SeriesExtent> &extents, const QSet<QString> &zoom, bool log)
{
    const double base = log ? 1.0 : 0.0;
    // Starting from the base keeps 0 (or 1 in log mode) inside the domain.
    double lo = base, hi = base;
    // Pins on tickers without values would collapse the domain: they do not zoom.
    QList<SeriesExtent> considered = ChartRules::zoomedSeries(extents, zoom);
    considered.removeIf([](const SeriesExtent &e) { return !e.any; });
    // When no zoomed series has a value, all series are used instead.
    if (considered.isEmpty())
        considered = extents;
    for (const SeriesExtent &e : std::as_const(considered)) {
        if (!e.any)
            continue;
        // A return r becomes the factor 1 + r, floored at 0.001 so a loss of 100% or more keeps
        // the logarithm defined; −0.4 becomes 0.6.
        const double a = log ? std::max(0.001, 1 + e.min) : e.min;
        const double b = log ? std::max(0.001, 1 + e.max) : e.max;
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
    if (log) {
        // Padding grows with the ratio: lo 0.6 and hi 2 give f = 3.33^0.04 ≈ 1.049 and a domain of
        // about 0.572 to 2.098; f is never below 1.005.
        const double f = std::max(1.005, std::pow(hi / lo, 0.04));
        return {lo / f, hi * f};
    }
    // Six percent of the span, at least 0.005: lo −0.2 and hi 0.5 give pad 0.042 and −0.242 to
    // 0.542.
    const double pad = std::max(0.005, 0.06 * (hi - lo));
    return {lo - pad, hi + pad};
}

ValueDomain yDomain(const QList<ChartSeries> &series, const QSet<QString> &zoom, bool log)
{
    QList<SeriesExtent> extents;
    extents.reserve(series.size());
    for (const ChartSeries &s : series)
        extents.append(SeriesExtent::of(s));
    return yDomain(extents, zoom, log);
}

QList<double> logTicks(const ValueDomain &domain)
{
    static constexpr double candidates[] = {0.1, 0.25, 0.5, 0.75, 1,  1.5, 2,   3,   5,
                                            10,  20,   50,  100,  200, 500, 1000};
    QList<double> ticks;
    for (double t : candidates)
        if (domain.lower <= t && t <= domain.upper)
            ticks.append(t);
    // Each pass keeps even positions plus 1: all sixteen candidates thin to 0.1, 0.5, 1, 2, 5, 20,
    // 100, 500, then to 0.1, 1, 5, 100.
    while (ticks.size() > 7) {
        QList<double> kept;
        for (qsizetype i = 0; i < ticks.size(); ++i)
            if (i % 2 == 0 || ticks.at(i) == 1)
                kept.append(ticks.at(i));
        ticks = kept;
    }
    return ticks;
}

QList<double> linearTicks(const ValueDomain &domain, int desired)
{
    const double range = domain.upper - domain.lower;
    if (!std::isfinite(range) || range <= 0 || desired < 1)
        return {};
    // For −0.242 to 0.542 with six desired, 0.784 / 6 gives magnitude 0.1; step 0.1 yields 8 marks
    // (miss 3), 0.2 yields 4 (miss 2), 0.25 yields 3 (miss 3), so 0.2 wins with −0.2, 0, 0.2, 0.4.
    const double magnitude = std::pow(10.0, std::floor(std::log10(range / desired)));
    double best = 0;
    qsizetype bestCount = 0;
    double bestMiss = std::numeric_limits<double>::infinity();
    for (double scale : {1.0, 10.0}) {
        for (double m : {1.0, 2.0, 2.5, 5.0}) {
            const double step = m * magnitude * scale;
            // The 1e-9 tolerance counts a bound that falls on a multiple only up to rounding.
            const double first = std::ceil(domain.lower / step - 1e-9);
            const double last = std::floor(domain.upper / step + 1e-9);
            const auto count = qsizetype(last - first + 1);
            // Too many marks crowd the axis more than one too few leaves it bare.
            const double miss = count > desired ? 1.5 * double(count - desired) : double(desired - count);
            // A step needs at least two marks; earlier candidates win ties because the comparison
            // is strict.
            if (count >= 2 && miss < bestMiss) {
                best = step;
                bestCount = count;
                bestMiss = miss;
            }
        }
    }
    if (best <= 0)
        return {};
    QList<double> out;
    const double first = std::ceil(domain.lower / best - 1e-9);
    for (qsizetype i = 0; i < bestCount; ++i) {
        double v = (first + double(i)) * best;
        if (std::abs(v) < best * 1e-9)
            v = 0; // no "-0"
        out.append(v);
    }
    return out;
}

QList<double> yTicks(const ValueDomain &domain, bool log, double plotHeight)
{
    constexpr double markPitch = 28; // two label heights between marks at least
    // One mark per 28 points plus one, clamped to 2..6: a 100-point plot asks for 4.
    const int desired = std::clamp(int(plotHeight / markPitch) + 1, 2, 6);
    return log ? logTicks(domain) : linearTicks(domain, desired);
}

QString yMarkLabel(double value, bool log)
{
    if (std::isnan(value))
        return {};
    return Format::percent(markReturn(value, log), false);
}

} // namespace ChartAxes
} // namespace kv
