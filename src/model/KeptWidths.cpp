#include "model/KeptWidths.h"

#include "model/StringMap.h"

#include <QFontMetricsF>
#include <QHash>

#include <unordered_map>
#include <utility>

namespace kv {

qreal keptAdvance(const QFont &font, const QString &text)
{
    struct Widths {
        QFontMetricsF metrics;
        StringMap<qreal> texts;
    };
    // Fonts that compare equal measure alike only at one resolution: the
    // font's own is part of the key.
    using Key = std::pair<QFont, qreal>;
    struct KeyHash {
        size_t operator()(const Key &key) const noexcept { return qHash(key.first, qHash(key.second)); }
    };
    thread_local std::unordered_map<Key, Widths, KeyHash> fonts;
    const QFontMetricsF metrics(font);
    Key key{font, metrics.fontDpi()};
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        if (fonts.size() >= 256)
            fonts.clear();
        found = fonts.emplace(std::move(key), Widths{metrics, {}}).first;
    }
    Widths *const widths = &found->second;
    if (const qreal *known = widths->texts.find(text))
        return *known;
    if (widths->texts.size() >= 20000)
        widths->texts.clear();
    const qreal width = widths->metrics.horizontalAdvance(text);
    widths->texts.insert(text, width);
    return width;
}

QString keptElided(const QFont &font, const QString &text, Qt::TextElideMode mode, qreal width)
{
    // The metrics answer with the whole text when it fits, measured as
    // keptAdvance measures it; U+009C separates variants, which they pick.
    if (!text.contains(QChar(0x9c)) && keptAdvance(font, text) <= width)
        return text;
    return QFontMetricsF(font).elidedText(text, mode, width);
}

} // namespace kv
