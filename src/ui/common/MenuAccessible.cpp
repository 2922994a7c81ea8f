/*
 * Gives screen readers menu items named by their text alone, with the key apart. A factory,
 * installed once, makes a MenuItemAccessible for any QAction that a menu or menu bar holds. The
 * interface keeps only a guarded pointer to the action and looks up the owning menu again on every
 * call. So its parent, window, geometry and state follow whichever menu shows the item now.
 * menuItemName and menuItemKey split the item's text at its tab and read its "&" marks; the key is
 * given both as the Accelerator text and as the binding of the item's one action.
 */
#include "ui/common/MenuAccessible.h"

#include "ui/common/ShortcutText.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWindow>

namespace kv::a11y {

namespace {

// The menu or menu bar that shows `action`: an open menu first, as that is
// the one a screen reader is in.
QWidget *ownerOf(const QAction &action)
{
    // The first hidden owner is kept in case no owner is visible.
    QWidget *first = nullptr;
    for (QObject *object : action.associatedObjects()) {
        auto *widget = qobject_cast<QWidget *>(object);
        // Actions also sit in toolbars and other widgets; only menus and menu bars count.
        if (!qobject_cast<QMenu *>(widget) && !qobject_cast<QMenuBar *>(widget))
            continue;
        if (widget->isVisible())
            return widget;
        if (!first)
            first = widget;
    }
    return first;
}

// Qt's own item reads the whole text, key and all, as its name; this one
// says the same things with the key apart.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuItemAccessible(QAction *action) : m_action(action) {}

    bool isValid() const override { return m_action && owner(); }
    QObject *object() const override { return m_action; }

    QWindow *window() const override
    {
        QWidget *own = owner();
        if (!own)
            return nullptr;
        // A menu without a native window of its own draws into its nearest native parent's.
        if (QWindow *handle = own->windowHandle())
            return handle;
        const QWidget *native = own->nativeParentWidget();
        return native ? native->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    int childCount() const override { return submenu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && submenu() && child->object() == submenu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *menu = child(0);
        return menu && menu->rect().contains(x, y) ? menu : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        switch (t) {
        case QAccessible::Name:
            // "&Open\tCtrl+O" is named "Open".
            return menuItemName(m_action->text());
        case QAccessible::Accelerator:
            return menuItemKey(*m_action);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QWidget *own = owner();
        QRect area;
        if (auto *menu = qobject_cast<QMenu *>(own))
            area = menu->actionGeometry(m_action);
        else if (auto *bar = qobject_cast<QMenuBar *>(own))
            area = bar->actionGeometry(m_action);
        // Action geometry is in the owner's coordinates, and accessibility wants screen
        // coordinates. With no owner the rectangle stays empty.
        return own ? area.translated(own->mapToGlobal(QPoint(0, 0))) : area;
    }

    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        QWidget *own = owner();
        if (!m_action || !own)
            return s;
        s.invisible = !own->isVisible() || !m_action->isVisible();
        if (auto *menu = qobject_cast<QMenu *>(own))
            s.focused = menu->activeAction() == m_action;
        else if (auto *bar = qobject_cast<QMenuBar *>(own))
            s.focused = bar->activeAction() == m_action;
        s.hotTracked = own->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, own);
        s.disabled = m_action->isSeparator() || !m_action->isEnabled();
        s.checkable = m_action->isCheckable();
        s.checked = m_action->isChecked();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        // There is one action: a submenu item opens its menu, and any other item is pressed.
        return {submenu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString &name) override
    {
        if (!m_action || !m_action->isEnabled())
            return;
        if (name == pressAction()) {
            m_action->trigger();
            return;
        }
        if (name != showMenuAction())
            return;
        // Show menu toggles: an open submenu closes, else the item becomes the active one in its
        // menu or bar.
        if (QMenu *menu = submenu(); menu && menu->isVisible()) {
            menu->hide();
        } else if (auto *owning = qobject_cast<QMenu *>(owner())) {
            owning->setActiveAction(m_action);
        } else if (auto *bar = qobject_cast<QMenuBar *>(owner())) {
            bar->setActiveAction(m_action);
        }
    }

    // The key goes with the item's one action, where a screen reader reads it.
    QStringList keyBindingsForAction(const QString &) const override
    {
        const QString key = m_action ? menuItemKey(*m_action) : QString();
        return key.isEmpty() ? QStringList() : QStringList{key};
    }

private:
    QWidget *owner() const { return m_action ? ownerOf(*m_action) : nullptr; }
    QMenu *submenu() const { return m_action ? m_action->menu<QMenu *>() : nullptr; }

    QPointer<QAction> m_action;
};

QAccessibleInterface *menuItemFactory(const QString &className, QObject *object)
{
    // Menu items reach the factory as plain QActions; anything else gets no interface from here.
    if (className != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    // An action in no menu or menu bar gets none either.
    return action && ownerOf(*action) ? new MenuItemAccessible(action) : nullptr;
}

} // namespace

QString menuItemName(const QString &text)
{
    // With no tab, indexOf gives -1 and left(-1) keeps the whole text. For "Save
    // &As…\tCtrl+Shift+S", shown is "Save &As…"; the loop skips the "&" and appends "A", giving
    // "Save As…". A "&" at the very end is kept.
    const QString shown = text.left(text.indexOf(QLatin1Char('\t')));
    QString out;
    out.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // "&&" reads as "&", "&x" as "x".
        if (shown.at(i) == QLatin1Char('&') && i + 1 < shown.size())
            ++i;
        out.append(shown.at(i));
    }
    return out;
}

QString menuItemKey(const QAction &action)
{
    const QString text = action.text();
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0)
        return text.mid(tab + 1).trimmed();
    if (!action.shortcut().isEmpty())
        return shortcutText(action.shortcut());
    // The first "&" before anything but another "&" marks the letter. In "Fish && &Chips" the "&&"
    // is stepped over and "&C" gives Alt+C. A lone "&" at the end marks nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return shortcutText(QKeySequence(QStringLiteral("Alt+") + text.at(i + 1).toUpper()));
        ++i;
    }
    return {};
}

void installMenuAccessibility()
{
    // A function-local static is initialised once, even with several threads calling, so the
    // factory is installed only once.
    static const bool installed = (QAccessible::installFactory(menuItemFactory), true);
    Q_UNUSED(installed);
}

} // namespace kv::a11y
