#pragma once

#include "store/SidebarItem.h"
#include "ui/shell/placeholder/PlaceholderView.h"

namespace kv {

// Stands in for a floating widget panel: a small frameless window above the
// others that names its list. Registers itself as a "widget" window.
class WidgetPanelPlaceholder : public PlaceholderView {
    Q_OBJECT
public:
    WidgetPanelPlaceholder(const SidebarItem &item, const QString &name, QWidget *parent = nullptr);

    const SidebarItem &item() const { return m_item; }

    QSize sizeHint() const override { return {300, 180}; }

private:
    SidebarItem m_item;
};

} // namespace kv
