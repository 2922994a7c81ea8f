#pragma once

#include "ui/shell/placeholder/PlaceholderView.h"

namespace kv {

class Store;

// Stands in for the comparison page: the selected list's name and whether
// its comparison is loading, loaded or failed. Follows the selection itself.
class ComparisonPagePlaceholder : public PlaceholderView {
    Q_OBJECT
public:
    explicit ComparisonPagePlaceholder(Store &store, QWidget *parent = nullptr);

private:
    void refresh();

    Store &m_store;
};

} // namespace kv
