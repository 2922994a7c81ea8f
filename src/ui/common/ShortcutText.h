#pragma once

#include <QKeySequence>
#include <QString>

namespace kv {

// A shortcut as this desktop writes it ("Ctrl+Shift+L", "Ctrl+Alt+Super+E"):
// every text that names a key uses this, so menus, tooltips and tips agree.
QString shortcutText(const QKeySequence &keys);

} // namespace kv
