#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace kv {

// A control's own use of a key comes before any shortcut of its window (the
// legend's Escape, a menu key): Qt asks the focused control first through a
// shortcut override, and a plain line edit or custom control does not claim
// Escape, Return or the arrows there. With this, while `uses` says a key
// means something to `control` now, its override is accepted, so no shortcut
// takes the key, and the press goes to `act` before the control itself sees
// it. The same holds for keys that reach `control` from a focused child.
// Keys it does not use pass on to the window as before.
void claimKeys(QWidget *control, std::function<bool(const QKeyEvent &)> uses,
               std::function<void(const QKeyEvent &)> act);

// Escape with no modifier but the keypad's.
bool isPlainEscape(const QKeyEvent &key);

} // namespace kv
