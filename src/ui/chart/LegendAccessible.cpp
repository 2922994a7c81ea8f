/*
 * Gives screen readers the legend's painted chips and the benchmark chip widget, and binds both
 * adapters in installLegendAccessibility. An item row maps through three indexes: a position in
 * keyboardChips, the ChipItem at that position in visible(), and the LegendEntry that chip names.
 * Pin state is read from and toggled on the legend's ChartFocus, so a reader and the mouse change
 * the same set; the menu action instead goes through the legend's hover and its chip overlay.
 */
#include "ui/chart/ChartAccessibility.h"

#include "model/ChartFocus.h"
#include "model/Format.h"
#include "ui/chart/LegendBenchmarkChip.h"
#include "ui/chart/LegendCanvas.h"
#include "ui/chart/LegendChipOverlay.h"
#include "ui/chart/LegendView.h"
#include "ui/common/PaintedAccessible.h"

namespace kv {

// Reads the chips of the legend: each ordinary chip a button named by its
// ticker, rank and return, checked while pinned; the benchmark's chip and
// the other controls are child widgets of their own.
class LegendAccessible : public a11y::PaintedViewAccessible {
public:
    explicit LegendAccessible(TickerLegend *legend) : PaintedViewAccessible(legend, QAccessible::List) {}

    TickerLegend *legend() const { return static_cast<TickerLegend *>(widget()); }

    // Positions in the legend's visible chips, the benchmark's left out.
    const QList<int> &chips() const { return legend()->keyboardChips(); }
    // Row to keyboardChips position to visible chip to entries index; the row must be below
    // itemCount.
    const LegendEntry &entryOf(int item) const
    {
        return legend()->entries().at(legend()->visible().at(chips().at(item)).entry);
    }

    int itemCount() const override { return int(chips().size()); }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::Button; }

    // The name reads like "AAPL, rank 3, " followed by the formatted return, or "no return" when
    // the entry has no value; the rank part is left out when there is none.
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        const LegendEntry &entry = entryOf(item.row);
        if (t == QAccessible::Name) {
            QString text = entry.ticker;
            if (entry.rank)
                text += QStringLiteral(", rank %1").arg(*entry.rank);
            text += QStringLiteral(", ") + (entry.value ? Format::percent(entry.value, true) : QStringLiteral("no return"));
            return text;
        }
        // Pinned wins over Faded; a chip neither pinned nor faded gets an empty description.
        if (t == QAccessible::Description) {
            const QSet<QString> &pinned = legend()->m_focus.pinned();
            if (pinned.contains(entry.ticker))
                return QStringLiteral("Pinned");
            if (legend::fades(entry.ticker, pinned, legend()->m_focus.hovered()))
                return QStringLiteral("Faded");
        }
        return {};
    }

    QAccessible::State itemState(a11y::Item item) const override
    {
        QAccessible::State s = PaintedViewAccessible::itemState(item);
        s.focusable = true;
        s.checkable = true;
        s.hasPopup = true;
        // Checked follows the same pinned set that press and toggle change in doItemAction.
        s.checked = legend()->m_focus.pinned().contains(entryOf(item.row).ticker);
        return s;
    }

    QRect itemRect(a11y::Item item) const override
    {
        const ChipItem &chip = legend()->visible().at(chips().at(item.row));
        // The chip frame is relative to the chip origin, so it is moved into the legend's
        // coordinates before clipping.
        const QRect frame = chip.frame.translated(legend()->chipOrigin()).toAlignedRect();
        // Chips beyond a collapsed legend's rows are not on screen.
        return frame & legend()->visibleRegion().boundingRect();
    }

    QStringList itemActions(a11y::Item) const override
    {
        return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction(),
                QAccessibleActionInterface::showMenuAction()};
    }

    void doItemAction(a11y::Item item, const QString &action) override
    {
        TickerLegend *l = legend();
        const QString ticker = entryOf(item.row).ticker;
        // Press and toggle both flip the pin; only the menu action goes on to the overlay.
        if (action != QAccessibleActionInterface::showMenuAction()) {
            l->m_focus.toggle(ticker);
            return;
        }
        // Hovering the chip first moves the overlay onto it; the menu opens only if the overlay
        // then holds this ticker, at its chip's bottom-left in global coordinates.
        l->setHover(chips().at(item.row));
        if (l->m_overlay->ticker() == ticker)
            l->m_overlay->showMenu(l->mapToGlobal(l->m_overlay->chipFrame().bottomLeft().toPoint()));
    }

    std::optional<a11y::Item> focusedItem() const override
    {
        const auto hover = legend()->hoverIndex();
        // A hover on the benchmark, or on no chip, is not among keyboardChips and gives -1, so no
        // item is reported focused.
        const qsizetype at = hover ? chips().indexOf(*hover) : -1;
        return at < 0 ? std::nullopt : std::optional(a11y::Item{int(at)});
    }
};

// The benchmark's chip: a button named as the other chips are, with what
// it is for as its description, checked while pinned.
class BenchmarkChipAccessible : public QAccessibleWidget {
public:
    explicit BenchmarkChipAccessible(LegendBenchmarkChip *chip) : QAccessibleWidget(chip, QAccessible::Button) {}

    LegendBenchmarkChip *chip() const { return static_cast<LegendBenchmarkChip *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const std::optional<double> value = chip()->value();
        return chip()->benchmark() + QStringLiteral(", benchmark, ")
               + (value ? Format::percent(value, true) : QStringLiteral("no return"));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = chip()->pinned();
        return s;
    }
    QStringList actionNames() const override
    {
        // The pin actions come first, ahead of the widget's own actions.
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Both pin actions go through togglePin, which does nothing without a benchmark.
        if (action == pressAction() || action == toggleAction())
            chip()->togglePin();
        else
            QAccessibleWidget::doAction(action);
    }
};

void installLegendAccessibility()
{
    // Each widget class is bound to its adapter by its qualified class name.
    a11y::registerViewOnce<TickerLegend, LegendAccessible>("kv::TickerLegend");
    a11y::registerViewOnce<LegendBenchmarkChip, BenchmarkChipAccessible>("kv::LegendBenchmarkChip");
}

} // namespace kv
