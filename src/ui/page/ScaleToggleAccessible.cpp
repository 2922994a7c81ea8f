/*
 * Exposes the painted scale toggle to assistive technology as a grouping of two radio-button
 * items, where row 0 stands for the linear scale and row 1 for the log scale. Names, states,
 * rectangles and the press action are all read from the toggle itself, and
 * installScaleToggleAccessibility ties the interface to kv::ScaleToggle widgets.
 */
#include "store/Store.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/page/PeriodBar.h"

namespace kv {

// "Linear" and "Log" as two radio buttons, the one in use checked; the
// arrow keys move between them, so the chosen one has the keyboard.
class ScaleToggleAccessible : public a11y::PaintedViewAccessible {
public:
    explicit ScaleToggleAccessible(ScaleToggle *toggle) : PaintedViewAccessible(toggle, QAccessible::Grouping) {}
    ScaleToggle *toggle() const { return static_cast<ScaleToggle *>(widget()); }

    int itemCount() const override { return 2; }
    QAccessible::Role itemRole(a11y::Item) const override { return QAccessible::RadioButton; }
    QString itemText(a11y::Item item, QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? ScaleToggle::title(item.row == 1) : QString();
    }
    QAccessible::State itemState(a11y::Item item) const override
    {
        QAccessible::State s = PaintedViewAccessible::itemState(item);
        s.checkable = true;
        // A row is checked when it matches the scale: row 1 while isLog() is true, row 0
        // otherwise.
        s.checked = toggle()->isLog() == (item.row == 1);
        s.focusable = true;
        return s;
    }
    QRect itemRect(a11y::Item item) const override { return toggle()->segmentRect(item.row == 1); }
    QStringList itemActions(a11y::Item) const override { return {QAccessibleActionInterface::pressAction()}; }
    // Pressing row 1 chooses log and pressing row 0 chooses linear, whatever the action name.
    void doItemAction(a11y::Item item, const QString &) override { toggle()->choose(item.row == 1); }
    // The focused item is always the checked row.
    std::optional<a11y::Item> focusedItem() const override { return a11y::Item{toggle()->isLog() ? 1 : 0}; }
};

void installScaleToggleAccessibility()
{
    a11y::registerViewOnce<ScaleToggle, ScaleToggleAccessible>("kv::ScaleToggle");
}

} // namespace kv
