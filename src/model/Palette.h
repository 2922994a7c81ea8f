#pragma once

#include <QColor>
#include <QPalette>

#include <array>

namespace kv {

// The interface colours every view shares. All colours are opaque sRGB.
namespace Palette {

QColor brand();    // 3B5BDB, also the first series colour
QColor positive(); // 0E966C
QColor negative(); // F0506E
QColor mixed();    // D97706

// Whether `palette` is a dark appearance (its window colour is dark).
bool isDark(const QPalette &palette);
// Sidebar texts, resolved for the appearance `palette` is in.
QColor sidebarText(const QPalette &palette);
QColor sidebarSecondary(const QPalette &palette);

// The 28 colours that tell tickers apart.
const std::array<QColor, 28> &series();
// The colour of the ticker at `position` (from 0) in its list; cycles after 28.
QColor seriesColor(qsizetype position);

// Green (best, rank 1) through amber and orange to red (worst, rank n);
// grey when fewer than two items are ranked.
QColor rank(int r, int n);

} // namespace Palette
} // namespace kv
