#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QRectF;

namespace kv::Emoji {

// The emoji shown for a curated collection that names none.
inline const QString fallback = QStringLiteral("\U0001F4C8");

// Whether some installed font has a glyph for every character of `text`
// (with the font's fallbacks), so that drawing it shows no empty box.
bool canRender(const QString &text, const QFont &font);

// What to draw for a collection's emoji: the emoji itself when a font has
// it, else the fallback emoji when a font has that, else nothing (the
// caller draws a symbol).
QString displayed(const QString &emoji, const QFont &font);

// Draws the emoji centred in `rect`; where no font has it nor the fallback,
// a drawn chart symbol in `symbolColour` takes its place.
void paint(QPainter &painter, const QRectF &rect, const QString &emoji, const QFont &font, const QColor &symbolColour);

} // namespace kv::Emoji
