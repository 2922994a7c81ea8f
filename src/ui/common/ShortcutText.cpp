#include "ui/common/ShortcutText.h"

namespace kv {

QString shortcutText(const QKeySequence &keys) { return keys.toString(QKeySequence::NativeText); }

} // namespace kv
