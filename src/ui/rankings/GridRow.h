#pragma once

#include "ui/rankings/MultiPeriodGridModel.h"

#include <QColor>
#include <QFont>
#include <QHash>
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
    // The text size of each period's cells, one for the whole column; the
    // usual size for the column width when absent.
    const QHash<Timeframe, qreal> *cellSizes = nullptr;

    static qreal pillOpacity(bool dark) { return dark ? 0.18 : 0.14; }
    static qreal cellTextSize(qreal periodWidth) { return periodWidth < 60 ? 11 : 12.5; }
    static QFont cellFont(qreal size);
    // Room for a value in a period cell: inside its pill, with a little air;
    // and the cell width a value of some width needs.
    static constexpr qreal cellPadding = 10;
    static qreal cellRoom(qreal periodWidth) { return periodWidth - cellPadding; }
    // Each period's text size: the usual one for the width, or smaller down
    // to 11 so that the widest value (measured at 11) fits.
    static QHash<Timeframe, qreal> cellSizesFor(const QHash<Timeframe, qreal> &widestAt11, qreal periodWidth);
    // Positive above half, primary at half, negative below.
    static QColor beatsColour(int count, int of, const QWidget *widget);
    static QString averageText(std::optional<double> average);

    void paint(QPainter &p, const QRectF &rect, const QWidget *widget) const;
};

} // namespace kv
