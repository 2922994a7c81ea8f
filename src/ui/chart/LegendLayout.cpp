#include "ui/chart/LegendLayout.h"

#include "model/Format.h"
#include "ui/common/HalfOpenRect.h"
#include "ui/page/PageStyle.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>

namespace kv {

QFont chipfont::ticker() { return style::monospaced(12, QFont::Bold); }
QFont chipfont::value() { return style::monoDigits(12, QFont::DemiBold); }

ChipLayout::Measure ChipLayout::fontMeasure()
{
    // Every layout pass, and every width a layout asks about, measures all
    // the chips' texts again: the widths are kept, per pair of fonts.
    struct Widths {
        QString fonts;
        QHash<QString, qreal> ticker, value;
    };
    static thread_local Widths widths;
    const QFont tickerFont = chipfont::ticker(), valueFont = chipfont::value();
    const QString fonts = tickerFont.key() + u'|' + valueFont.key();
    if (widths.fonts != fonts || widths.ticker.size() + widths.value.size() > 20000)
        widths = Widths{fonts, {}, {}};
    return [ticker = QFontMetricsF(tickerFont), value = QFontMetricsF(valueFont)](const QString &text, Text kind) {
        QHash<QString, qreal> &known = kind == Text::ticker ? widths.ticker : widths.value;
        if (const auto found = known.constFind(text); found != known.cend())
            return *found;
        const qreal width = (kind == Text::ticker ? ticker : value).horizontalAdvance(text);
        known.insert(text, width);
        return width;
    };
}

ChipLayout::ChipLayout(const QList<LegendEntry> &entries, qreal width, bool editable, const Measure &measure)
{
    qreal x = 0;
    int row = 0;
    items.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LegendEntry &entry = entries[i];
        const qreal tickerWidth = std::ceil(measure(entry.ticker, Text::ticker));
        qreal content = tickerWidth;
        if (entry.value)
            content += std::ceil(measure(Format::percent(entry.value, true), Text::value)) + textGap;
        const qreal extra = !entry.isBenchmark ? chipExtra : editable ? editableBenchmarkExtra : benchmarkExtra;
        const qreal w = content + extra;
        if (x > 0 && x + w > width) {
            ++row;
            x = 0;
        }
        items.append(ChipItem{int(i), QRectF(x, row * rowPitch, w, chipHeight), row, tickerWidth});
        x += w + spacing;
    }
    rows = entries.isEmpty() ? 0 : row + 1;
}

QRectF removebutton::square(const QRectF &chip)
{
    return QRectF(chip.right() + overhang - size, chip.top() - overhang, size, size);
}

namespace legend {

std::optional<int> chipIndex(const QPointF &point, const QList<LegendEntry> &entries, const QList<ChipItem> &visible,
                             std::optional<int> hovered, bool editable)
{
    const std::optional<int> h = hovered && *hovered >= 0 && *hovered < visible.size() ? hovered : std::nullopt;
    const auto isBenchmark = [&](const ChipItem &item) { return entries.value(item.entry).isBenchmark; };
    if (editable && h && containsHalfOpen(removebutton::square(visible[*h].frame).adjusted(-4, -4, 4, 4), point))
        return h;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (containsHalfOpen(visible[i].frame, point))
            return isBenchmark(visible[i]) ? std::nullopt : std::optional(int(i));
    }
    if (h && containsHalfOpen(visible[*h].frame.adjusted(-8, -8, 8, 8), point) && !isBenchmark(visible[*h]))
        return h;
    return std::nullopt;
}

bool collapsed(const ChipLayout &layout, bool expanded)
{
    return layout.rows >= collapseFrom && !expanded;
}

QList<ChipItem> visibleItems(const ChipLayout &layout, bool expanded)
{
    if (!collapsed(layout, expanded))
        return layout.items;
    QList<ChipItem> out;
    for (const ChipItem &item : layout.items)
        if (item.row < collapsedRows)
            out.append(item);
    return out;
}

qreal areaHeight(int rows)
{
    return rows <= 0 ? 0 : rows * ChipLayout::chipHeight + (rows - 1) * ChipLayout::spacing;
}

bool expandsFor(const ChipLayout &layout, const QList<LegendEntry> &entries, const QSet<QString> &justAdded,
                bool expanded)
{
    if (expanded || justAdded.isEmpty())
        return false;
    for (const ChipItem &item : layout.items)
        if (item.row >= collapsedRows && justAdded.contains(entries.value(item.entry).ticker))
            return true;
    return false;
}

} // namespace legend
} // namespace kv
