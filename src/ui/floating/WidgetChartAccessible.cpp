/*
 * Exposes the widget chart to assistive tools as a chart view. Its description sums up the latest
 * bar, and its items are that bar's readout rows. read() prefers the content last handed to the
 * readout and, when that has no rows, builds content for the latest bar. The items therefore
 * follow the hover and fall back to the latest values. installWidgetChartAccessibility registers
 * the interface for WidgetChart.
 */
#include "model/Format.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/floating/WidgetChart.h"

#include <cmath>

namespace kv {

namespace {

// The widget's chart in words: its description sums up the lines, and its
// texts are what the readout shows for the bar under the pointer, or the
// latest values while there is none.
class WidgetChartAccessible : public a11y::PaintedViewAccessible {
public:
    explicit WidgetChartAccessible(WidgetChart *chart)
        : PaintedViewAccessible(chart, QAccessible::Chart, QStringLiteral("Returns chart"))
    {
    }
    const WidgetChart *chart() const { return static_cast<const WidgetChart *>(widget()); }

    std::optional<WidgetReadout::Content> read() const
    {
        // Shown content without rows falls through to the latest bar, just as no content does.
        if (const auto &shown = chart()->shownContent(); shown && !shown->rows.isEmpty())
            return shown;
        if (const auto last = chart()->lastDate())
            return chart()->readoutContent(*last);
        return std::nullopt;
    }

    static QString valueText(const WidgetReadout::Row &row)
    {
        return row.ticker + u' '
               + Format::percent(std::isfinite(row.value) ? std::optional(row.value) : std::nullopt, true);
    }

    QString viewText(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return PaintedViewAccessible::viewText(t);
        const auto last = chart()->lastDate();
        if (!last)
            return QStringLiteral("No returns to show");
        const WidgetReadout::Content latest = chart()->readoutContent(*last);
        // The count covers rows, meaning only series with a point at the last date, and it
        // includes any benchmark.
        QString text = QStringLiteral("Returns of %1 tickers to %2").arg(latest.rows.size()).arg(latest.title);
        // Rows come best first; the benchmark is named on its own.
        for (const WidgetReadout::Row &row : latest.rows)
            if (!row.isBenchmark && std::isfinite(row.value)) {
                text += QStringLiteral(". Leader: ") + valueText(row);
                break;
            }
        // Each benchmark row is appended, one after another.
        for (const WidgetReadout::Row &row : latest.rows)
            if (row.isBenchmark)
                text += QStringLiteral(". Benchmark: ") + valueText(row);
        return text;
    }

    int itemCount() const override
    {
        const auto content = read();
        return content ? int(content->rows.size()) : 0;
    }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::StaticText; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        const auto content = read();
        // read() is computed anew on each call, so an index from an earlier item count can be out
        // of range. It then gets empty text.
        if (!content || item.row >= content->rows.size())
            return {};
        const WidgetReadout::Row &row = content->rows.at(item.row);
        if (t == QAccessible::Name)
            return valueText(row) + (row.isBenchmark ? QStringLiteral(", benchmark") : QString());
        if (t == QAccessible::Description)
            return content->title;
        return {};
    }
    // Rows have no painted area of their own, so each item reports the whole chart.
    QRect itemRect(a11y::Item) const override { return chart()->rect(); }
};

} // namespace

void installWidgetChartAccessibility()
{
    a11y::registerViewOnce<WidgetChart, WidgetChartAccessible>("kv::WidgetChart");
}

} // namespace kv
