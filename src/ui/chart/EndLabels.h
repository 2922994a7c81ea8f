#pragma once

#include "ui/chart/ChartRules.h"

#include <QList>
#include <QRectF>
#include <QSet>

namespace kv {

// Choosing which end labels the label column shows and where.
namespace EndLabels {

// How many label rows the plot's height holds: whole rows, at least one.
int capacity(double plotHeight);

struct Placement {
    QList<EndLabel> labels; // stacked, top to bottom
    int page = 0;           // the page shown
    int pages = 1;
};

// The default mode: the benchmark and pinned lines first, the others by
// return, paged when they do not all fit (the bottom row then stays free
// for the pager). `page` is clamped to the pages there are.
Placement placed(const QList<EndLabel> &candidates, const QSet<QString> &pinned, int page, const QRectF &plot);

// The chart zoomed to its pinned lines: the benchmark and pins stacked,
// then each other line, best return first, in the free row nearest its end
// when one lies within three rows of it; no paging.
QList<EndLabel> spread(const QList<EndLabel> &candidates, const QSet<QString> &pinned, const QRectF &plot);

} // namespace EndLabels
} // namespace kv
