#pragma once

#include "ui/chart/ChartRules.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace kv {

// Placing end labels in the label column without overlap. Rows are
// ChartScale::labelHeight apart and their centres stay half a row inside
// the plot's height.
namespace HighlightLabels {

// The labels in stacking order, each moved as little as the column allows
// so that neighbours are a row apart; a block near the bottom is pushed up.
// With more labels than rows, the first ones rise above the top limit.
QList<EndLabel> stacked(QList<EndLabel> labels, const QRectF &plot);

// The free row centre nearest to `y` (below wins a tie) that is at least a
// row from every taken centre (exactly a row is free); none when there is
// no such place inside the limits.
std::optional<double> freeSlot(double y, const QList<double> &taken, const QRectF &plot);

} // namespace HighlightLabels
} // namespace kv
