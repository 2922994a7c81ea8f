/*
 * Checks whether a font shows an emoji by laying it out and looking for the missing glyph, and
 * remembers each answer per family and text. displayed tries the emoji, then the fallback emoji;
 * paint draws the chosen text centred, or a chart symbol when neither can be shown.
 */
#include "ui/common/Emoji.h"

#include "ui/common/PageStyle.h"
#include "ui/common/SymbolIcon.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace kv::Emoji {

bool canRender(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return false;
    // Asked on every paint of a row: remember the answer per text and family.
    static QHash<QString, bool> known;
    // The U+001F separator keeps the family "ab" with text "c" apart from the family "a" with text
    // "bc".
    const QString key = font.family() + u'\x1f' + text;
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool found = true;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0) // the font's "missing" glyph: a box on screen
                found = false;
    }
    // A layout that yields no glyph runs at all also counts as not drawable.
    if (layout.glyphRuns().isEmpty())
        found = false;
    known.insert(key, found);
    return found;
}

QString displayed(const QString &emoji, const QFont &font)
{
    if (canRender(emoji, font))
        return emoji;
    if (canRender(fallback, font))
        return fallback;
    return {};
}

void paint(QPainter &painter, const QRectF &rect, const QString &emoji, const QFont &font, const QColor &symbolColour)
{
    const QString text = displayed(emoji, font);
    if (!text.isEmpty()) {
        painter.save();
        painter.setFont(font);
        painter.drawText(rect, Qt::AlignCenter, text);
        painter.restore();
        return;
    }
    // The symbol is a square of the smallest of the rect's width, its height and style::pixelSize
    // of the font, centred in the rect.
    const qreal side = std::min<qreal>({rect.width(), rect.height(), style::pixelSize(font)});
    QRectF symbol(0, 0, side, side);
    symbol.moveCenter(rect.center());
    Symbol::paint(painter, u"chart.xyaxis.line", symbol, symbolColour);
}

} // namespace kv::Emoji
