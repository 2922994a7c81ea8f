#pragma once

#include <QString>

class QAction;
class QMenu;

namespace kv {

// Menus treat "&" as the mark of a shortcut letter: outside text (a ticker,
// a list name, a catalogue text) goes through menuText so that "A&B" shows
// as A&B and not as AB with B underlined.
QString menuText(const QString &text);

// Marks an item that deletes or removes something: drawn in the negative
// colour, its highlight too. Every menu marks such items this one way.
void markDestructive(QMenu &menu, QAction &action);
bool isDestructive(const QAction &action);

} // namespace kv
