/*
 * Builds the menu of what can be done to one list, and the button that opens it. Every action
 * captures only the list's id and a guarded pointer to the store. So it acts on whatever list has
 * that id when chosen, and does nothing once the store is gone. ListActionsButton asks for a new
 * menu on each press and holds it in a guarded pointer, which clears when the menu deletes itself
 * on close. It then pops the menu up under itself.
 */
#include "ui/common/ListActions.h"

#include "store/Store.h"
#include "ui/common/MenuItems.h"
#include "ui/common/SidebarStyle.h"

#include <QDesktopServices>
#include <QMenu>
#include <QPointer>

namespace kv {

namespace ListActions {

QString siteName(const Store &store)
{
    // A web address with no host is named by the whole address.
    const QUrl web = store.account().endpoints().web;
    const QString host = web.host();
    return host.isEmpty() ? web.toString() : host;
}

void addTo(QMenu &menu, Store &store, const ComparisonList &list)
{
    const QUuid id = list.id;
    QPointer<Store> target(&store);
    QObject::connect(menu.addAction(QStringLiteral("Rename…")), &QAction::triggered, &store, [target, id] {
        if (target)
            target->setRenamingListID(id);
    });
    QObject::connect(menu.addAction(QStringLiteral("Duplicate")), &QAction::triggered, &store, [target, id] {
        if (target)
            target->duplicate(id);
    });
    // The item is shown only when the store has a web address for the list; that address is copied
    // into the action now.
    if (const std::optional<QUrl> url = store.webURL(list)) {
        QAction *web = menu.addAction(QStringLiteral("Open on %1").arg(menuText(siteName(store))));
        QObject::connect(web, &QAction::triggered, &store, [url = *url] { QDesktopServices::openUrl(url); });
    }
    menu.addSeparator();
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    markDestructive(menu, *remove);
    QObject::connect(remove, &QAction::triggered, &store, [target, id] {
        if (target)
            target->deleteList(id);
    });
}

QMenu *menu(Store &store, const ComparisonList &list)
{
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addTo(*menu, store, list);
    return menu;
}

} // namespace ListActions

namespace {

// With no tint, the colour is read from the palette at each paint, so it follows a change of look.
SymbolButton::Colour tintFor(std::optional<QColor> tint)
{
    if (tint)
        return [colour = *tint](const QPalette &) { return colour; };
    return [](const QPalette &palette) { return sidebar::primary(palette, 0.55); };
}

} // namespace

ListActionsButton::ListActionsButton(Store &store, const ComparisonList &list, qreal size, std::optional<QColor> tint,
                                     QWidget *parent)
    : SymbolButton(QStringLiteral("ellipsis.circle"), size, tintFor(tint), parent), m_store(store), m_list(list)
{
    setToolTip(QStringLiteral("List actions"));
    setAccessibleName(QStringLiteral("List actions"));
    connect(this, &QAbstractButton::pressed, this, &ListActionsButton::showMenu);
}

void ListActionsButton::setTintColour(std::optional<QColor> tint) { setTint(tintFor(tint)); }

void ListActionsButton::showMenu()
{
    // A second press while the menu is still open does nothing.
    if (m_menu)
        return;
    m_menu = ListActions::menu(m_store, m_list);
    // The press that opened the menu is over once it shows.
    setDown(false);
    sidebar::popUnder(m_menu, this);
}

} // namespace kv
