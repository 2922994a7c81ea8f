/*
 * Presents the painted chips to assistive tools as a group of check boxes, one per preset in
 * allCases order. An item's row, the chip's index and current() all share that one numbering.
 * Names, checked states, rectangles and the toggle action are each read from or passed to the
 * widget, so the interface holds no state of its own.
 */
#include "model/Timeframe.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/rankings/MultiPeriodChips.h"

namespace kv {

namespace {

// Each preset a check box, checked when the grid compares it; the arrow
// keys move the keyboard from one to the next.
class MultiPeriodChipsAccessible : public a11y::PaintedViewAccessible {
public:
    explicit MultiPeriodChipsAccessible(MultiPeriodChips *chips) : PaintedViewAccessible(chips, QAccessible::Grouping) {}
    MultiPeriodChips *chips() const { return static_cast<MultiPeriodChips *>(widget()); }
    // An item's row indexes allCases directly; itemCount() keeps rows within its size.
    static Timeframe period(a11y::Item item) { return timeframe::allCases[size_t(item.row)]; }

    int itemCount() const override { return int(timeframe::allCases.size()); }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::CheckBox; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? rawValue(period(item)) : QString();
    }
    QAccessible::State itemState(a11y::Item item) const override
    {
        QAccessible::State s = PaintedViewAccessible::itemState(item);
        s.checkable = true;
        // Read live from the defaults on each query, so it agrees with what paintEvent draws.
        s.checked = chips()->chosen().contains(period(item));
        s.focusable = true;
        return s;
    }
    QRect itemRect(a11y::Item item) const override { return chips()->chipRect(period(item)).toAlignedRect(); }
    QStringList itemActions(a11y::Item) const override { return {QAccessibleActionInterface::toggleAction()}; }
    void doItemAction(a11y::Item item, const QString &) override { chips()->toggle(period(item)); }
    // Always reports the keyboard's chip, whether or not the widget has focus.
    std::optional<a11y::Item> focusedItem() const override { return a11y::Item{chips()->current()}; }
};

} // namespace

void installMultiPeriodChipsAccessibility()
{
    a11y::registerViewOnce<MultiPeriodChips, MultiPeriodChipsAccessible>("kv::MultiPeriodChips");
}

} // namespace kv
