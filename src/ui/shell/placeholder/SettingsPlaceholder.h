#pragma once

#include "ui/shell/placeholder/PlaceholderView.h"

namespace kv {

// Stands in for the settings form, the content of the settings window.
class SettingsPlaceholder : public PlaceholderView {
    Q_OBJECT
public:
    explicit SettingsPlaceholder(QWidget *parent = nullptr);
};

} // namespace kv
