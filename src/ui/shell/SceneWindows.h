#pragma once

#include "ui/shell/SettingsView.h"

#include <QSize>
#include <QWidget>

#include <functional>

namespace kv {

class FeatureFlags;
class TourView;

// The tour window: one at most, opened on request, found by its identifier
// "tour". Its page is the tour view, which follows the feature switches;
// "Start Comparing" calls `showComparison`.
class TourWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{820, 600};
    static constexpr QSize defaultSize{1180, 860};

    TourWindow(const FeatureFlags &flags, std::function<void()> showComparison, QWidget *parent = nullptr);

    TourView *view() const { return m_view; }

private:
    TourView *m_view;
};

// The settings window: one at most, opened from the menu.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int formWidth = 460;

    explicit SettingsWindow(Store &store, SettingsOptions options = {}, QWidget *parent = nullptr);
};

} // namespace kv
