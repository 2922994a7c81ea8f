#pragma once

#include <Qt>

class QAbstractButton;
class QPainter;
class QWidget;

namespace kv {

// Whether focus given for `reason` came from the keyboard (Tab, Backtab, a
// shortcut), not from a click or a window opening: only then do views draw
// their focus ring or move a keyboard cursor.
constexpr bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Lets `widget` know whether its focus came from the keyboard (see
// isKeyboardFocusReason), not from the window opening or a click.
void trackKeyboardFocus(QWidget *widget);
// Whether `widget` has the focus and it came from the keyboard.
bool hasKeyboardFocus(const QWidget &widget);

// The keyboard focus ring of a custom-drawn control (see trackKeyboardFocus):
// a line in the highlight colour just inside its edge.
void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius = 6);

// Return and Enter without modifiers press `button` as Space does (a plain
// push button outside a dialog takes only Space).
void clickOnReturn(QAbstractButton *button);

} // namespace kv
