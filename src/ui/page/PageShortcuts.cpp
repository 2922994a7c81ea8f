/*
 * Gives the add-tickers shortcut in the platform's native key notation.
 */
#include "ui/page/PageShortcuts.h"

namespace kv {

QString addTickersShortcutText()
{
    return addTickersShortcut.toString(QKeySequence::NativeText);
}

} // namespace kv
