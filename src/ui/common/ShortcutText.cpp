#include "ui/common/ShortcutText.h"

namespace kv {

namespace {

// Qt names the Super key "Meta" and writes it first ("Meta+Ctrl+Alt+E");
// Linux keyboards and desktops say Super, after Ctrl and Alt.
QString withSuperKey(QKeyCombination key)
{
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    QString text;
    for (const auto &[modifier, name] : {std::pair{Qt::ControlModifier, "Ctrl+"}, std::pair{Qt::AltModifier, "Alt+"},
                                         std::pair{Qt::MetaModifier, "Super+"}, std::pair{Qt::ShiftModifier, "Shift+"}})
        if (modifiers.testFlag(modifier))
            text += QLatin1String(name);
    return text + QKeySequence(key.key()).toString(QKeySequence::NativeText);
}

} // namespace

QString shortcutText(const QKeySequence &keys)
{
    if (keys.count() == 1 && keys[0].keyboardModifiers().testFlag(Qt::MetaModifier))
        return withSuperKey(keys[0]);
    return keys.toString(QKeySequence::NativeText);
}

} // namespace kv
