#pragma once

#include "model/Scenario.h"
#include "model/Timeframe.h"
#include "store/Store.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace kv {

class PillButton;
class ScenarioMenu;

// The row of period controls: the "PERIOD" caption, the scenario menu with
// its help button and the 24 presets in four capsule groups, wrapping as
// the width runs short. Follows the store's selection: the preset in force
// is marked unless a scenario or custom range is, and clicks go to
// Store::setTimeframe / setScenario. The one selection capsule slides with
// a spring from the old preset to one chosen here (in any bar of the
// process), across groups and lines.
class PresetsBar : public QWidget {
    Q_OBJECT
public:
    // The slide: a spring of response 0.3 s and damping fraction 0.85.
    static constexpr double springResponse = 0.3;
    static constexpr double springDamping = 0.85;

    // The one grouping of the presets (also the floating widget's period menu).
    static const std::array<QList<Timeframe>, 4> &groups();

    explicit PresetsBar(Store &store, QWidget *parent = nullptr);

    std::optional<Timeframe> selected() const { return m_selected; }
    std::optional<QString> scenario() const;
    PillButton *presetButton(Timeframe t) const { return m_buttons.value(t); }
    ScenarioMenu *scenarioMenu() const { return m_scenarioMenu; }

    // Where the selection capsule is drawn now, in the bar's coordinates;
    // none while no preset is selected.
    std::optional<QRectF> selectionRect() const;
    // The rectangle of a preset's button in the bar's coordinates.
    QRectF buttonRect(Timeframe t) const;
    bool sliding() const;
    // A preset's label colour now (white on the capsule, blending while it slides).
    QColor labelColour(Timeframe t) const;

    static QString tooltip(Timeframe t);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void setSelected(std::optional<Timeframe> t, bool slide);
    // How white a preset's label is: 1 on the capsule, 0 off it.
    qreal whiteness(Timeframe t) const;
    void repaintPresets();

    Store &m_store;
    std::optional<Timeframe> m_selected;
    std::optional<Timeframe> m_previous;  // where the capsule slides from
    QRectF m_from;
    qreal m_progress = 1;                 // of the spring, may pass 1 a little
    QVariantAnimation *m_slide = nullptr;
    ScenarioMenu *m_scenarioMenu = nullptr;
    QList<QWidget *> m_tracks;
    QHash<Timeframe, PillButton *> m_buttons;
};

} // namespace kv
