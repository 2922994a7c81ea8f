#pragma once

#include "model/ComparisonList.h"
#include "ui/common/SymbolButton.h"

#include <QPointer>

#include <optional>

#include <QMenu>

namespace kv {

class Store;

// What can be done to one of the user's own lists as a whole: rename,
// duplicate, open on the web site, delete. No item asks for confirmation.
namespace ListActions {

// Adds the items for `list` to `menu`. Each acts on the list's id as it is
// now; the web address is taken now.
void addTo(QMenu &menu, Store &store, const ComparisonList &list);
// A new menu with those items, deleted once it closes.
QMenu *menu(Store &store, const ComparisonList &list);
// The name of the web site in "Open on <site>": the web origin's host.
QString siteName(const Store &store);

} // namespace ListActions

// The ellipsis button that opens the list actions menu (13 points in a
// sidebar row, 16 in the page header).
class ListActionsButton : public SymbolButton {
    Q_OBJECT
public:
    // `tint` none: the secondary foreground colour.
    ListActionsButton(Store &store, const ComparisonList &list, qreal size, std::optional<QColor> tint = std::nullopt,
                      QWidget *parent = nullptr);

    const ComparisonList &list() const { return m_list; }
    void setList(const ComparisonList &list) { m_list = list; }
    void setTintColour(std::optional<QColor> tint);

    // The menu the last click opened, while it is open.
    QMenu *openMenu() const { return m_menu; }

private:
    void showMenu();

    Store &m_store;
    ComparisonList m_list;
    QPointer<QMenu> m_menu;
};

} // namespace kv
