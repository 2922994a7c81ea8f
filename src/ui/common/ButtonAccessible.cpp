/*
 * Gives buttons an accessible interface that can stand in as a choice, such as a tab, through two
 * dynamic properties set by setChoice. When present, the role property overrides the widget's role
 * and the chosen property overrides the checked state. Otherwise the button's own checkability is
 * used. The name falls back to the button's text without mnemonic ampersands, then to its tooltip.
 * A press action is offered only while the button is enabled.
 */
#include "ui/common/ButtonAccessible.h"

#include "ui/common/PaintedAccessible.h"

#include <QAbstractButton>

namespace kv::a11y {

namespace {
constexpr const char *choiceRoleKey = "kvAccessibleChoiceRole";
constexpr const char *chosenKey = "kvAccessibleChosen";
} // namespace

ButtonAccessible::ButtonAccessible(QAbstractButton *button, QAccessible::Role role)
    : QAccessibleWidget(button, role)
{
}

QAbstractButton *ButtonAccessible::button() const { return static_cast<QAbstractButton *>(widget()); }

QAccessible::Role ButtonAccessible::role() const
{
    const QVariant choice = button()->property(choiceRoleKey);
    return choice.isValid() ? QAccessible::Role(choice.toInt()) : QAccessibleWidget::role();
}

QString ButtonAccessible::text(QAccessible::Text t) const
{
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) {
        text = button()->text();
        // Doubled ampersands are parked as \x01 so that removing single mnemonic markers keeps
        // them; "Save && &Close" becomes "Save & Close".
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
        if (text.isEmpty())
            text = button()->toolTip();
    }
    return text;
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const QAbstractButton *b = button();
    s.pressed = b->isDown();
    const QVariant chosen = b->property(chosenKey);
    if (chosen.isValid() || b->isCheckable()) {
        s.checkable = true;
        s.checked = chosen.isValid() ? chosen.toBool() : b->isChecked();
        // A tab role also reports selected, equal to checked.
        if (role() == QAccessible::PageTab)
            s.selected = s.checked;
    }
    return s;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (button()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void ButtonAccessible::doAction(const QString &action)
{
    if (action != pressAction())
        QAccessibleWidget::doAction(action);
    else if (button()->isEnabled())
        button()->click();
}

// No key bindings are reported for any action.
QStringList ButtonAccessible::keyBindingsForAction(const QString &) const { return {}; }

void setChoice(QAbstractButton *button, QAccessible::Role role, bool chosen)
{
    const QVariant before = button->property(chosenKey);
    button->setProperty(choiceRoleKey, int(role));
    button->setProperty(chosenKey, chosen);
    // Noted the first time; then each change is told: checked, and a
    // tab's selected with it.
    if (!before.isValid() || before.toBool() != chosen)
        tellChanges(button);
}

} // namespace kv::a11y
