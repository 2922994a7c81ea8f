#pragma once

#include <QPalette>

class QApplication;
class QWidget;

namespace kv::Appearance {

// Whether a widget is drawn dark: its window colour's lightness is below
// one half. Views that pick colours by appearance ask this and redraw on
// QEvent::PaletteChange.
bool isDark(const QWidget &widget);

// The palette of the dark appearance.
QPalette darkPalette();

// Forces the dark appearance on the whole application: the Fusion style
// (which follows the palette everywhere) with darkPalette().
void forceDark(QApplication &app);

// Follows the desktop's choice: dark as forceDark(), otherwise the style
// and palette the application had before the first call (Qt's own).
void follow(QApplication &app, bool dark);

} // namespace kv::Appearance
