#pragma once

#include <QKeySequence>
#include <QString>

namespace kv {

// The add-tickers command's shortcut.
inline const QKeySequence addTickersShortcut{Qt::CTRL | Qt::Key_K};

// That shortcut as this desktop writes it ("Ctrl+K").
QString addTickersShortcutText();

} // namespace kv
