#pragma once

#include <QColor>

// Text contrast by WCAG relative luminance.
namespace kv::Contrast {

// Small text must reach this against its background.
inline constexpr double smallText = 4.5;

// `top` with its alpha laid over the opaque `bottom`: the opaque colour seen.
QColor over(const QColor &top, const QColor &bottom);
// The contrast ratio of two opaque colours (1 to 21).
double ratio(const QColor &a, const QColor &b);
// Text in `text` (its alpha laid over `background`) as it must be drawn on
// `background` to reach `minimum`: unchanged (made opaque) when it does,
// else the least tint of its hue that does, towards white on a dark
// background and towards black on a light one. A `veil` is a tint laid over
// text and background alike (a hover band): the text reads under it too.
QColor readable(const QColor &text, const QColor &background, double minimum = smallText,
                const QColor &veil = QColor(Qt::transparent));

} // namespace kv::Contrast
