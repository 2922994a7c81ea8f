#include "ui/common/ButtonAccessible.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/shell/SidebarRows.h"

namespace kv {

namespace {

// A list or collection row: a list item, selected with the sidebar's
// selection; pressing it selects it as a click does.
class RowAccessible : public QAccessibleWidget {
public:
    explicit RowAccessible(SelectableRow *row) : QAccessibleWidget(row, QAccessible::ListItem) {}
    SelectableRow *row() const { return static_cast<SelectableRow *>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = row()->isSelected();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            emit row()->activated();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A header that opens and closes a part of the sidebar.
template <class Header>
class ExpanderAccessible : public a11y::ButtonAccessible {
public:
    explicit ExpanderAccessible(Header *header) : ButtonAccessible(header) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = ButtonAccessible::state();
        s.expandable = true;
        s.expanded = static_cast<const Header *>(widget())->isExpanded();
        s.collapsed = !s.expanded;
        return s;
    }
};

} // namespace

void installSidebarAccessibility()
{
    a11y::registerViewOnce<SelectableRow, RowAccessible>("kv::SelectableRow");
    a11y::registerViewOnce<CategoryRow, ExpanderAccessible<CategoryRow>>("kv::CategoryRow");
    a11y::registerViewOnce<CuratedHeader, ExpanderAccessible<CuratedHeader>>("kv::CuratedHeader");
}

} // namespace kv
