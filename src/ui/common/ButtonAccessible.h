#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace kv::a11y {

// A button drawn by this application, read as Qt reads its own buttons
// (its accessible name, else its text; pressing clicks it), with two more
// things a painted control may say: the role it plays (a tab, a radio
// button) and whether it is the chosen one of its group.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton *button, QAccessible::Role role = QAccessible::Button);

    QAbstractButton *button() const;
    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &action) const override;
};

// Marks `button` as one choice of a group, read in `role` (a page tab, a
// radio button), checked (a tab also selected) while `chosen`; tells
// screen readers of a change.
void setChoice(QAbstractButton *button, QAccessible::Role role, bool chosen);

} // namespace kv::a11y
