#pragma once

#include "model/Scenario.h"
#include "model/Timeframe.h"
#include "store/Store.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace kv {

class PillButton;
class ScenarioMenu;

// The row of period controls: the "PERIOD" caption, the scenario menu with
// its help button and the 24 presets in four capsule groups, wrapping as
// the width runs short. Follows the store's selection: the preset in force
// is marked unless a scenario or custom range is, and clicks go to
// Store::setTimeframe / setScenario.
class PresetsBar : public QWidget {
    Q_OBJECT
public:
    // The one grouping of the presets (also the floating widget's period menu).
    static const std::array<QList<Timeframe>, 4> &groups();

    explicit PresetsBar(Store &store, QWidget *parent = nullptr);

    std::optional<Timeframe> selected() const { return m_selected; }
    std::optional<QString> scenario() const;
    PillButton *presetButton(Timeframe t) const { return m_buttons.value(t); }
    ScenarioMenu *scenarioMenu() const { return m_scenarioMenu; }

    static QString tooltip(Timeframe t);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void follow();
    void setSelected(std::optional<Timeframe> t);

    Store &m_store;
    std::optional<Timeframe> m_selected;
    ScenarioMenu *m_scenarioMenu = nullptr;
    QHash<Timeframe, PillButton *> m_buttons;
};

} // namespace kv
