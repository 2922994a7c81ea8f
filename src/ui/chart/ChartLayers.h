#pragma once

#include "model/ChartFocus.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/chart/ChartRules.h"

#include <QPalette>
#include <QRectF>

#include <optional>

class QPainter;

namespace kv {

class ComparisonChart;

// Lays the highlight layer and the cursor layer over the page's chart.
void attachChartLayers(ComparisonChart &chart, Store &store);

// The returns chart drawn whole for export: axes, lines, end labels, the
// highlight of the pinned lines and the readout panel frozen at
// `exportDate`, without pager or cursor.
void paintExportChart(QPainter &painter, const QRectF &rect, const ChartInputs &inputs, const ChartFocus &focus,
                      const Store &store, std::optional<qint64> exportDate, const QPalette &palette);

} // namespace kv
