#include "ui/chart/ChartLayers.h"

namespace kv {

void paintExportChart(QPainter &, const QRectF &, const ChartInputs &, const ChartFocus &, const Store &,
                      std::optional<qint64>, const QPalette &)
{
}

} // namespace kv
