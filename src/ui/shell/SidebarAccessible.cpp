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

// A header that opens and closes a part of the sidebar. Whether it is open
// leads its description: Qt 6.4's bridge drops every change of the
// expanded and collapsed states, and a reader would keep the first it read.
template <class Header>
class ExpanderAccessible : public a11y::ButtonAccessible {
public:
    explicit ExpanderAccessible(Header *header) : ButtonAccessible(header) {}
    QString text(QAccessible::Text t) const override
    {
        const QString text = ButtonAccessible::text(t);
        if (t != QAccessible::Description)
            return text;
        const QString open = static_cast<const Header *>(widget())->isExpanded() ? QStringLiteral("Expanded")
                                                                                 : QStringLiteral("Collapsed");
        return text.isEmpty() ? open : open + QStringLiteral(" · ") + text;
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
