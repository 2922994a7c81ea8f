#pragma once

#include "model/Comparison.h"
#include "ui/chart/ChartMapper.h"

#include <QList>
#include <QSet>
#include <QString>

namespace kv {

// The smallest and largest finite value of one series (none when it has no
// finite value), so that domains for any zoom set need no pass over points.
struct SeriesExtent {
    QString ticker;
    bool any = false;
    double min = 0;
    double max = 0;
    static SeriesExtent of(const ChartSeries &series);
};

namespace ChartAxes {

// The y domain: the start value (0, or 1 in log mode) and every finite
// value of the series in `zoom` that have values (all series when none
// has), padded. In log mode the domain is in growth factors.
ValueDomain yDomain(const QList<SeriesExtent> &extents, const QSet<QString> &zoom, bool log);
ValueDomain yDomain(const QList<ChartSeries> &series, const QSet<QString> &zoom, bool log);

// Growth factors from a fixed list of candidates inside the domain, thinned
// to at most 7, always keeping 1.
QList<double> logTicks(const ValueDomain &domain);
// About `desired` evenly spaced, simply written values inside the domain
// (steps of 1, 2, 2.5 or 5 times a power of ten).
QList<double> linearTicks(const ValueDomain &domain, int desired = 6);
// The values marked on the y axis for the scale; a linear axis asks for
// fewer than six marks on a plot too low to hold them.
QList<double> yTicks(const ValueDomain &domain, bool log, double plotHeight);
// A y mark's label: the return it stands for (value − 1 in log mode),
// unsigned; empty for a value that is not a number.
QString yMarkLabel(double value, bool log);
// The return that a mark's value stands for: in log mode a growth factor t
// stands for t − 1.
inline double markReturn(double value, bool log) { return log ? value - 1 : value; }

} // namespace ChartAxes
} // namespace kv
