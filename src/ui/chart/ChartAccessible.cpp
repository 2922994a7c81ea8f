/*
 * Exposes the comparison chart to assistive technology: its description sums up the loaded
 * comparison, and its items are the highlighted tickers, each named with its return and whether it
 * is pinned. Pin and hover changes announce the item list as changed; a scene change announces
 * changed texts and description. Items and rows are recomputed from the chart's inputs and focus
 * on each call, so nothing is cached between announcements. installChartAccessibility registers
 * the interface once for the chart's class.
 */
#include "model/ChartFocus.h"
#include "model/Format.h"
#include "ui/chart/ChartAccessibility.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/common/PaintedAccessible.h"

#include <cmath>

namespace kv {

namespace {

std::optional<double> finite(std::optional<double> value)
{
    // Infinite and NaN returns become no value, so Format::percent is never handed them.
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// The chart in words: its description sums up the comparison, and each
// pinned or highlighted ticker is a text with its return.
class ChartAccessible : public a11y::PaintedViewAccessible {
public:
    explicit ChartAccessible(ComparisonChart *chart) : PaintedViewAccessible(chart, QAccessible::Chart)
    {
        // itemCount and itemText are rebuilt from the focus on each call, so announcing is all a
        // pin or hover change needs.
        QObject::connect(&chart->focus(), &ChartFocus::pinnedChanged, chart,
                         [chart] { a11y::announceItemsChanged(chart); });
        QObject::connect(&chart->focus(), &ChartFocus::hoveredChanged, chart,
                         [chart] { a11y::announceItemsChanged(chart); });
        QObject::connect(chart, &ComparisonChart::sceneChanged, chart,
                         [chart] {
                             a11y::tellChanges(chart); // the returns its texts give
                             a11y::announceText(chart, QAccessible::DescriptionChanged);
                         });
    }
    const ComparisonChart *chart() const { return static_cast<const ComparisonChart *>(widget()); }

    const RankRow *row(const QString &ticker) const
    {
        const auto &inputs = chart()->inputs();
        if (!inputs)
            return nullptr;
        // Comparison rows are searched first, then the benchmark row; null when nothing is loaded
        // or the ticker has no row.
        for (const RankRow &r : inputs->comparison.rows)
            if (r.ticker == ticker)
                return &r;
        const auto &bench = inputs->comparison.benchmarkRow;
        return bench && bench->ticker == ticker ? &*bench : nullptr;
    }

    // The highlighted tickers in list order.
    QStringList highlighted() const
    {
        const auto &inputs = chart()->inputs();
        if (!inputs)
            return {};
        const QSet<QString> on = chart()->focus().highlighted();
        QStringList out;
        // Order follows inputs->tickers with duplicates dropped; a highlighted benchmark not among
        // them comes last.
        for (const QString &ticker : inputs->tickers)
            if (on.contains(ticker) && !out.contains(ticker))
                out.append(ticker);
        if (on.contains(inputs->benchmark) && !out.contains(inputs->benchmark))
            out.append(inputs->benchmark);
        return out;
    }

    QString viewText(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return PaintedViewAccessible::viewText(t);
        const auto &inputs = chart()->inputs();
        if (!inputs)
            return QStringLiteral("No comparison loaded");
        const Comparison &c = inputs->comparison;
        // Built as "Returns from <start> to <end> of <count> tickers", then extended below.
        QString text = QStringLiteral("Returns from %1 to %2 of %3 tickers").arg(c.start, c.end).arg(c.tickerCount());
        const RankRow *leader = nullptr;
        // The strict comparison keeps the first of equal returns; rows without a finite return are
        // skipped, and with none the Leader part is left out.
        for (const RankRow &r : c.rows)
            if (finite(r.netReturn) && (!leader || *r.netReturn > *leader->netReturn))
                leader = &r;
        if (leader)
            text += QStringLiteral(". Leader: ") + leader->ticker + u' ' + Format::percent(leader->netReturn, true);
        if (!inputs->benchmark.isEmpty())
            text += QStringLiteral(". Benchmark: ") + inputs->benchmark + u' '
                    + Format::percent(finite(c.benchmarkReturn), true);
        if (inputs->logScale)
            text += QStringLiteral(". Log scale");
        return text;
    }

    int itemCount() const override { return int(highlighted().size()); }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::StaticText; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return {};
        // item.row must be below itemCount(); the list is rebuilt here the same way.
        const QString ticker = highlighted().at(item.row);
        const RankRow *r = row(ticker);
        // A ticker without a row still gets its name, with no value passed for its return.
        QString text = ticker + u' ' + Format::percent(r ? finite(r->netReturn) : std::nullopt, true);
        if (chart()->focus().pinned().contains(ticker))
            text += QStringLiteral(", pinned");
        return text;
    }
    // Every item reports the chart's whole rectangle.
    QRect itemRect(a11y::Item) const override { return chart()->rect(); }
};

} // namespace

void installChartAccessibility() { a11y::registerViewOnce<ComparisonChart, ChartAccessible>("kv::ComparisonChart"); }

} // namespace kv
