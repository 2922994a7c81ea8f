#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>
#include <optional>

namespace kv::style {

// `ink` as small text on `palette`'s page and on its cards, over `fill` (a
// tint under the text, if any): itself where it reads on both, else the
// least tint of its hue that does. Fixed colours keep their hue this way
// in both appearances.
QColor readableText(const QColor &ink, const QPalette &palette, const QColor &fill = Qt::transparent);

// `ink` as small text on a card of `palette` under `layers` (tints laid in
// order: a cell's rank colour, then a badge's fill): the tint of it that
// reads there.
QColor readableOnCard(const QColor &ink, const QPalette &palette, std::initializer_list<QColor> layers);

// The text colour of a signed value: positive above 0, negative below,
// `neutral` for 0 and values that are not numbers; made to read on `ground`.
QColor signText(std::optional<double> value, const QColor &neutral, const QColor &ground);
// The same on `palette`'s page and cards.
QColor signText(std::optional<double> value, const QColor &neutral, const QPalette &palette);

} // namespace kv::style
