#include "model/KeptWidths.h"

#include "model/StringMap.h"

#include <QFontMetricsF>
#include <QHash>

#include <unordered_map>
#include <utility>

namespace kv {

struct KeptAdvances::Widths {
    QFontMetricsF metrics;
    StringMap<qreal> texts;
};

KeptAdvances::KeptAdvances(const QFont &font)
{
    // Fonts that compare equal measure alike only at one resolution: the
    // font's own is part of the key.
    using Key = std::pair<QFont, qreal>;
    struct KeyHash {
        size_t operator()(const Key &key) const noexcept { return qHash(key.first, qHash(key.second)); }
    };
    thread_local std::unordered_map<Key, std::shared_ptr<Widths>, KeyHash> fonts;
    const QFontMetricsF metrics(font);
    Key key{font, metrics.fontDpi()};
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        if (fonts.size() >= 256)
            fonts.clear();
        found = fonts.emplace(std::move(key), std::make_shared<Widths>(Widths{metrics, {}})).first;
    }
    m_widths = found->second;
}

qreal KeptAdvances::operator()(const QString &text)
{
    if (const qreal *known = m_widths->texts.find(text))
        return *known;
    // A table's values over many lists and sorts stay within this.
    if (m_widths->texts.size() >= 50000)
        m_widths->texts.clear();
    const qreal width = m_widths->metrics.horizontalAdvance(text);
    m_widths->texts.insert(text, width);
    return width;
}

qreal keptAdvance(const QFont &font, const QString &text) { return KeptAdvances(font)(text); }

QString keptElided(const QFont &font, const QString &text, Qt::TextElideMode mode, qreal width)
{
    // The metrics answer with the whole text when it fits, measured as
    // keptAdvance measures it; U+009C separates variants, which they pick.
    if (!text.contains(QChar(0x9c)) && keptAdvance(font, text) <= width)
        return text;
    return QFontMetricsF(font).elidedText(text, mode, width);
}

} // namespace kv
