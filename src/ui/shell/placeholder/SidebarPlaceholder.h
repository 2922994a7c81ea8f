#pragma once

#include "ui/shell/placeholder/PlaceholderView.h"

class QListWidget;

namespace kv {

class Store;

// Stands in for the sidebar: the user's lists and the curated collections
// by name; clicking one selects it.
class SidebarPlaceholder : public PlaceholderView {
    Q_OBJECT
public:
    explicit SidebarPlaceholder(Store &store, QWidget *parent = nullptr);

    QListWidget *items() const { return m_items; }

private:
    void rebuild();
    void showSelection();

    Store &m_store;
    QListWidget *m_items;
};

} // namespace kv
