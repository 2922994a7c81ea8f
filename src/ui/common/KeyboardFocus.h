#pragma once

#include <Qt>

namespace kv {

// Whether focus given for `reason` came from the keyboard (Tab, Backtab, a
// shortcut), not from a click or a window opening: only then do views draw
// their focus ring or move a keyboard cursor.
constexpr bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace kv
