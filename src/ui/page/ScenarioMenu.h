#pragma once

#include "model/Scenario.h"

#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace kv {

class PillButton;

// The pull-down of curated historical scenarios. Its button names the
// scenario in force (without the dates in parentheses) or reads "Scenarios";
// the menu lists each group with the newest start first and checks the one
// in force. Choosing reports the scenario through onSelect.
class ScenarioMenu : public QWidget {
    Q_OBJECT
public:
    explicit ScenarioMenu(QWidget *parent = nullptr);

    std::optional<QString> selected() const { return m_selected; }
    void setSelected(const std::optional<QString> &id);
    void setOnSelect(std::function<void(const Scenario &)> onSelect) { m_onSelect = std::move(onSelect); }

    // The button's title.
    QString title() const;
    PillButton *button() const { return m_button; }
    // A new menu with the current entries (the button opens one of these).
    QMenu *buildMenu(QWidget *parent) const;

    // A group's scenarios, later starts first, equal starts in table order.
    static QList<Scenario> ordered(const Scenario::Group &group);
    // The label without a parenthesised part at its very end.
    static QString shortLabel(const QString &label);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    PillButton *m_button = nullptr;
    std::optional<QString> m_selected;
    std::function<void(const Scenario &)> m_onSelect;
};

} // namespace kv
