#pragma once

#include "ui/chart/LegendEntries.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

// The fonts a chip's texts are measured and drawn in; one place, so that
// the layout's widths agree with what the canvas draws.
namespace chipfont {
QFont ticker(); // monospaced, 12, bold
QFont value();  // tabular digits, 12, semibold
} // namespace chipfont

// One placed chip.
struct ChipItem {
    int entry = 0;          // index into the entries
    QRectF frame;           // in the chip area, origin at its top-left
    int row = 0;
    qreal tickerWidth = 0;  // the ticker text's width, rounded up

    bool operator==(const ChipItem &) const = default;
};

// The chips of one render wrapped into rows of fixed height.
struct ChipLayout {
    static constexpr qreal chipHeight = 27;
    static constexpr qreal spacing = 6;
    static constexpr qreal rowPitch = chipHeight + spacing;
    // Gap between the ticker and the value text.
    static constexpr qreal textGap = 6;
    // What a chip adds to its texts.
    static constexpr qreal chipExtra = 38;
    static constexpr qreal benchmarkExtra = 34;
    static constexpr qreal editableBenchmarkExtra = 54;

    enum class Text { ticker, value };
    // The width of a text set in the ticker or the value font.
    using Measure = std::function<qreal(const QString &, Text)>;
    static Measure fontMeasure();

    // A chip's ticker text width, rounded up, and its whole width: the same
    // at every width the chips wrap to.
    struct Size {
        qreal ticker = 0;
        qreal width = 0;
    };
    static QList<Size> sizes(const QList<LegendEntry> &entries, bool editable, const Measure &measure = fontMeasure());

    ChipLayout() = default;
    ChipLayout(const QList<Size> &sizes, qreal width);
    ChipLayout(const QList<LegendEntry> &entries, qreal width, bool editable, const Measure &measure = fontMeasure())
        : ChipLayout(sizes(entries, editable, measure), width)
    {
    }

    QList<ChipItem> items;
    int rows = 0;
};

// The remove button sticking out of a hovered chip's top-right corner.
namespace removebutton {
constexpr qreal size = 20;
constexpr qreal overhang = 7;
// Its square for a chip's frame.
QRectF square(const QRectF &chip);
} // namespace removebutton

namespace legend {

// Rows shown while collapsed, and from how many rows a legend collapses.
constexpr int collapsedRows = 3;
constexpr int collapseFrom = 4;

// The chip under `point` as a position in `visible`, or none. A stale
// `hovered` position (outside `visible`) counts as no hover. The hovered
// chip keeps the pointer over its remove button (editable lists) and over
// the gaps around it; the benchmark chip is never reported.
std::optional<int> chipIndex(const QPointF &point, const QList<LegendEntry> &entries, const QList<ChipItem> &visible,
                             std::optional<int> hovered, bool editable);

bool collapsed(const ChipLayout &layout, bool expanded);
// All items, or those of the first rows when collapsed.
QList<ChipItem> visibleItems(const ChipLayout &layout, bool expanded);
// The chip area's height for `rows` rows (0 for none).
qreal areaHeight(int rows);
// Whether tickers just added would be hidden in the collapsed rows, so
// that the legend should expand to show them.
bool expandsFor(const ChipLayout &layout, const QList<LegendEntry> &entries, const QSet<QString> &justAdded,
                bool expanded);

} // namespace legend
} // namespace kv
