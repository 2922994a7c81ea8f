/*
 * Measures chip texts, wraps the chips into rows of fixed height, and answers the legend's
 * questions about that wrapping: which chip lies under a point, which rows show while collapsed,
 * how tall the chip area is, and whether new tickers sit in hidden rows. sizes turns entries into
 * widths once through a Measure. The constructor that takes sizes wraps them for one width, so a
 * new width reuses the same sizes. Every hit test and row query reads the ChipItem frames that the
 * wrapping produced.
 */
#include "ui/chart/LegendLayout.h"

#include "model/Format.h"
#include "model/StringMap.h"
#include "ui/common/HalfOpenRect.h"
#include "ui/common/PageStyle.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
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
        StringMap<qreal> ticker, value;
    };
    // The cache is per thread and is emptied whole when either font key changes or it holds more
    // than 20000 texts; the returned closure reads and fills the cache of the thread it runs on.
    static thread_local Widths widths;
    const QFont tickerFont = chipfont::ticker(), valueFont = chipfont::value();
    const QString fonts = tickerFont.key() + u'|' + valueFont.key();
    if (widths.fonts != fonts || widths.ticker.size() + widths.value.size() > 20000)
        widths = Widths{fonts, {}, {}};
    // Tickers are plain ASCII in a fixed-pitch face: every letter is as wide
    // as the next, and a list seen for the first time needs no shaping.
    const QFontMetricsF tickerMetrics(tickerFont);
    // Zero when the ticker face is not fixed-pitch, which turns off the shortcut below.
    const qreal pitch = QFontInfo(tickerFont).fixedPitch() ? tickerMetrics.horizontalAdvance(QLatin1Char('M')) : 0;
    return [ticker = tickerMetrics, value = QFontMetricsF(valueFont), pitch](const QString &text, Text kind) {
        StringMap<qreal> &known = kind == Text::ticker ? widths.ticker : widths.value;
        if (const qreal *found = known.find(text))
            return *found;
        const auto plain = [&text] {
            return std::all_of(text.begin(), text.end(),
                               [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
        };
        // A plain ticker of four characters costs four times the width of an M; a value, or a
        // ticker with a space or a non-ASCII letter, is measured in full.
        const qreal width = kind == Text::ticker && pitch > 0 && plain()
            ? pitch * qreal(text.size())
            : (kind == Text::ticker ? ticker : value).horizontalAdvance(text);
        known.insert(text, width);
        return width;
    };
}

QList<ChipLayout::Size> ChipLayout::sizes(const QList<LegendEntry> &entries, bool editable, const Measure &measure)
{
    QList<Size> out;
    out.reserve(entries.size());
    for (const LegendEntry &entry : entries) {
        const qreal tickerWidth = std::ceil(measure(entry.ticker, Text::ticker));
        qreal content = tickerWidth;
        if (entry.value)
            content += std::ceil(measure(Format::percent(entry.value, true), Text::value)) + textGap;
        // Example: a chip that is not the benchmark, with a ticker 30 wide and a value 40 wide, is
        // 30 + 40 + 6 + 38 = 114 wide.
        const qreal extra = !entry.isBenchmark ? chipExtra : editable ? editableBenchmarkExtra : benchmarkExtra;
        out.append(Size{tickerWidth, content + extra});
    }
    return out;
}

ChipLayout::ChipLayout(const QList<Size> &sizes, qreal width)
{
    qreal x = 0;
    int row = 0;
    items.reserve(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const qreal w = sizes[i].width;
        // A chip starts a new row only when the row already holds one, so a chip wider than the
        // width still gets a row of its own. At width 250 with widths 100, 120 and 90, the first
        // two share row 0 at x 0 and 106, and the third starts row 1.
        if (x > 0 && x + w > width) {
            ++row;
            x = 0;
        }
        items.append(ChipItem{int(i), QRectF(x, row * rowPitch, w, chipHeight), row, sizes[i].ticker});
        x += w + spacing;
    }
    rows = sizes.isEmpty() ? 0 : row + 1;
}

QRectF removebutton::square(const QRectF &chip)
{
    // For a chip at (0, 0) that is 100 wide, the square is 20 by 20 at (87, -7).
    return QRectF(chip.right() + overhang - size, chip.top() - overhang, size, size);
}

namespace legend {

std::optional<int> chipIndex(const QPointF &point, const QList<LegendEntry> &entries, const QList<ChipItem> &visible,
                             std::optional<int> hovered, bool editable)
{
    const std::optional<int> h = hovered && *hovered >= 0 && *hovered < visible.size() ? hovered : std::nullopt;
    const auto isBenchmark = [&](const ChipItem &item) { return entries.value(item.entry).isBenchmark; };
    // The remove button, grown by 4 on each side, is tested before any frame because it sticks out
    // past its chip.
    if (editable && h && containsHalfOpen(removebutton::square(visible[*h].frame).adjusted(-4, -4, 4, 4), point))
        return h;
    // A benchmark frame under the point ends the search with no chip rather than falling through
    // to the hovered one.
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (containsHalfOpen(visible[i].frame, point))
            return isBenchmark(visible[i]) ? std::nullopt : std::optional(int(i));
    }
    // Last, the hovered chip grown by 8 keeps the hover over the spacing around it.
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
    // Three rows: 3 × 27 + 2 × 6 = 93.
    return rows <= 0 ? 0 : rows * ChipLayout::chipHeight + (rows - 1) * ChipLayout::spacing;
}

bool expandsFor(const ChipLayout &layout, const QList<LegendEntry> &entries, const QSet<QString> &justAdded,
                bool expanded)
{
    if (expanded || justAdded.isEmpty())
        return false;
    // Only items on rows 3 and up are hidden while collapsed.
    for (const ChipItem &item : layout.items)
        if (item.row >= collapsedRows && justAdded.contains(entries.value(item.entry).ticker))
            return true;
    return false;
}

} // namespace legend
} // namespace kv
