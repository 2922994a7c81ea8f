#pragma once

#include "ui/shell/placeholder/PlaceholderView.h"

namespace kv {

// Stands in for the tour page, the content of the tour window.
class TourPlaceholder : public PlaceholderView {
    Q_OBJECT
public:
    explicit TourPlaceholder(QWidget *parent = nullptr);
};

} // namespace kv
