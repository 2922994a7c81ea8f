#pragma once

#include "ui/rankings/MultiPeriodGridModel.h"

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace kv {

// One line of the multi-period grid, drawn in one go: dot, ticker (a flag
// on the benchmark's), average rank, beats, and one cell per period with
// the return over a pill in its rank colour.
struct GridRow {
    const MultiPeriodGridModel::DrawnLine &line;
    const MultiPeriodGridModel::GridLayout &layout;
    QColor color;
    bool isPinned = false;
    bool isBenchmark = false;
    bool isLast = false;

    static qreal pillOpacity(bool dark) { return dark ? 0.18 : 0.14; }
    static qreal cellTextSize(qreal periodWidth) { return periodWidth < 60 ? 11 : 12.5; }
    // Positive above half, primary at half, negative below.
    static QColor beatsColour(int count, int of, const QWidget *widget);
    static QString averageText(std::optional<double> average);

    void paint(QPainter &p, const QRectF &rect, const QWidget *widget) const;
};

} // namespace kv
