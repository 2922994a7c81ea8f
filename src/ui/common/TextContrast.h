#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

#include <optional>

class QWidget;

namespace kv::style {

// `ink` as small text on `palette`'s page and on its cards, over `fill` (a
// tint under the text, if any): itself where it reads on both, else the
// least tint of its hue that does. Fixed colours keep their hue this way
// in both appearances.
QColor readableText(const QColor &ink, const QPalette &palette, const QColor &fill = Qt::transparent);

// `ink` as small text on `palette`'s page and on its cards under `layers`
// (tints laid in order: a line's tint, a cell's rank colour, a badge's
// fill), and under `veil` where one may be laid over text and ground alike:
// the tint of it that reads there.
QColor readableUnder(const QColor &ink, const QPalette &palette, const QList<QColor> &layers,
                     const QColor &veil = QColor(Qt::transparent));

// The system's placeholder grey as small text on `widget`'s page, its cards
// and the field colour (the settings' cards).
QColor placeholder(const QWidget *widget);
QColor placeholder(const QPalette &palette);

// The text colour of a signed value: positive above 0, negative below,
// `neutral` for 0 and values that are not numbers; made to read on `ground`.
QColor signText(std::optional<double> value, const QColor &neutral, const QColor &ground);
// The same on `palette`'s page and cards.
QColor signText(std::optional<double> value, const QColor &neutral, const QPalette &palette);

} // namespace kv::style
