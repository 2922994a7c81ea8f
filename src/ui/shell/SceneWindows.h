#pragma once

#include "ui/shell/SettingsView.h"

#include <QSize>
#include <QWidget>

namespace kv {

// The tour window: one at most, opened on request, found by its identifier
// "tour". Its page is the tour view's; until that exists, a placeholder.
class TourWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{820, 600};
    static constexpr QSize defaultSize{1180, 860};

    explicit TourWindow(QWidget *parent = nullptr);
};

// The settings window: one at most, opened from the menu.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 460;

    explicit SettingsWindow(Store &store, SettingsOptions options = {}, QWidget *parent = nullptr);
};

} // namespace kv
