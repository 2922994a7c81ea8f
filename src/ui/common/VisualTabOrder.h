#pragma once

#include <QList>

class QWidget;

namespace kv {

// The controls under `root` that Tab can reach (shown, enabled, taking Tab
// focus), in reading order: row by row from the top, left to right within a
// row. A control joins a row when its vertical centre lies within the span
// of the row's first control; a control that holds others comes before them,
// in a row of its own.
QList<QWidget *> visualTabOrder(const QWidget &root);

// Chains `widgets` one after the other in the window's Tab order.
void chainTabOrder(const QList<QWidget *> &widgets);

} // namespace kv
