#pragma once

#include <QString>

class QAction;

namespace kv::a11y {

// A menu item's text holds what the menu shows after a tab (its key, as
// this desktop writes it) and "&" marks: its name is the text before the
// tab without the marks, "Show Widgets from Any App".
QString menuItemName(const QString &text);
// The key of a menu item, as this desktop writes it: what its text shows
// after a tab, else its shortcut, else its marked letter with Alt.
QString menuItemKey(const QAction &action);

// Makes the items of every menu and menu bar read as their name alone,
// their key given as the item's key binding. Once, before menus are read.
void installMenuAccessibility();

} // namespace kv::a11y
