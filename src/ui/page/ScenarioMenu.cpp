/*
 * Builds the scenario pull-down: one pill button whose text and look follow the selected id, and a
 * new QMenu made on each click from Scenario::groups(). The menu's actions report the chosen
 * scenario through onSelect. setSelected, palette changes and style changes all end in restyle().
 * An id that Scenario::find does not resolve is titled and styled as if nothing were selected.
 */
#include "ui/page/ScenarioMenu.h"

#include "model/Palette.h"
#include "ui/common/PageStyle.h"
#include "ui/page/PillButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>

namespace kv {

ScenarioMenu::ScenarioMenu(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_button = new PillButton(QString(), this);
    m_button->setToolTip(tr("Compare during a historical market scenario"));
    m_button->setLeading(QStringLiteral("clock.arrow.circlepath"), style::font(11, QFont::DemiBold));
    m_button->setTrailing(QStringLiteral("chevron.down"), style::font(8, QFont::Bold));
    row->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &PillButton::clicked, this, [this] {
        QMenu *menu = buildMenu(this);
        // Each click makes a menu that is deleted when it closes; it pops up 2 px below the
        // button's bottom-left corner.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height() + 2)));
    });
    restyle();
}

void ScenarioMenu::setSelected(const std::optional<QString> &id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    restyle();
}

QString ScenarioMenu::shortLabel(const QString &label)
{
    // Matches one final parenthesised group and the whitespace around it, so "Rate shock (spring)"
    // becomes "Rate shock"; a parenthesis earlier in the label stays.
    static const QRegularExpression trailingDates(QStringLiteral("\\s*\\([^)]*\\)\\s*$"));
    // The label is copied first because replace() edits the string in place.
    return QString(label).replace(trailingDates, QString());
}

QString ScenarioMenu::title() const
{
    // "Scenarios" shows both when no id is selected and when the id names no scenario.
    const auto current = m_selected ? Scenario::find(*m_selected) : std::nullopt;
    return current ? shortLabel(current->label) : tr("Scenarios");
}

QList<Scenario> ScenarioMenu::ordered(const Scenario::Group &group)
{
    QList<Scenario> out = group.scenarios;
    std::stable_sort(out.begin(), out.end(), [](const Scenario &a, const Scenario &b) {
        // This is plain text order, descending, so later starts come first as long as the start
        // strings sort by date as text.
        return QStringView(a.start).compare(QStringView(b.start), Qt::CaseSensitive) > 0;
    });
    return out;
}

QMenu *ScenarioMenu::buildMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    menu->setToolTipsVisible(false);
    for (const Scenario::Group &group : Scenario::groups()) {
        menu->addSection(group.label);
        for (const Scenario &scenario : ordered(group)) {
            QAction *action = menu->addAction(scenario.label);
            action->setObjectName(scenario.id);
            const bool checked = m_selected && *m_selected == scenario.id;
            // Only the entry in force is checkable, so the other entries carry no check state at
            // all.
            action->setCheckable(checked);
            action->setChecked(checked);
            // Each action holds a copy of the callback taken at build time, so a later setOnSelect
            // does not reach a menu that is already open.
            connect(action, &QAction::triggered, menu, [onSelect = m_onSelect, scenario] {
                if (onSelect)
                    onSelect(scenario);
            });
        }
    }
    return menu;
}

void ScenarioMenu::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void ScenarioMenu::restyle()
{
    // A scenario counts as in force only when an id is set and Scenario::find resolves it.
    const bool current = m_selected && Scenario::find(*m_selected);
    PillButton::Look look = m_button->look();
    look.font = style::font(12, QFont::DemiBold);
    look.padding = QMargins(12, 9, 12, 9);
    // In force, the button shows white text on the brand gradient with no stroke and no shadow;
    // otherwise it shows window-background fill, a faint stroke and a shadow.
    look.text = current ? QColor(Qt::white) : style::primary(this, 0.88);
    look.fill = current ? style::brandGradient(QRectF(0, 0, 1, 34)) : QBrush(style::windowBackground(this));
    look.stroke = current ? QColor() : style::primary(this, 0.13);
    look.shadow = !current;
    m_button->setText(title());
    m_button->setLook(look);
}

} // namespace kv
