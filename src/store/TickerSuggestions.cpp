#include "store/TickerSuggestions.h"

#include "model/TextOrder.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace kv {

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// User-perceived characters.
qsizetype characterCount(const QString &text)
{
    if (isAscii(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QStringView trimmedOfBlanks(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

// Inline and exact: symbols are short, and this runs for every entry.
bool startsWith(QStringView text, QStringView prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Whether the lower-cased `name` contains `lower` (already lower case).
// Names are almost always ASCII: those are searched in place instead of
// through a lower-cased copy. A match within the ASCII text before the first
// other character stands as it is, since lower-casing works per character
// there.
bool nameContains(const QString &name, const QString &lower, bool lowerIsAscii)
{
    const qsizetype n = name.size(), m = lower.size();
    const char16_t *h = QStringView(name).utf16();
    const char16_t *needle = QStringView(lower).utf16();
    if (lowerIsAscii) {
        qsizetype i = 0;
        for (; i < n; ++i) {
            if (h[i] >= 0x80)
                break;
            if (asciiLower(h[i]) != needle[0] || i + m > n)
                continue;
            qsizetype k = 1;
            while (k < m && h[i + k] < 0x80 && asciiLower(h[i + k]) == needle[k])
                ++k;
            if (k == m)
                return true;
        }
        if (i == n)
            return false;
    }
    return name.toLower().contains(lower);
}

struct PrefixMatch {
    qsizetype length;
    const TickerInfo *info;
};

// Sorts only as far as `count` elements will be taken.
template <class T, class Less>
void sortFront(std::vector<T> &items, qsizetype count, Less less)
{
    const auto middle = items.begin() + std::clamp<qsizetype>(count, 0, qsizetype(items.size()));
    std::partial_sort(items.begin(), middle, items.end(), less);
}

} // namespace

QList<TickerInfo> tickerSuggestions(const QHash<QString, TickerInfo> &universe, const QString &query,
                                    const QSet<QString> &excluding, qsizetype limit)
{
    const QString upper = trimmedOfBlanks(query).toString().toUpper();
    if (upper.isEmpty() || limit <= 0)
        return {};
    const QString lower = upper.toLower();
    const bool lowerIsAscii = isAscii(lower);
    const bool searchNames = characterCount(upper) >= 3;

    const TickerInfo *exact = nullptr;
    std::vector<PrefixMatch> prefixed;
    std::vector<const TickerInfo *> named;
    // The pass is bound by memory latency (every entry's texts lie apart on
    // the heap): the texts of entries a few steps ahead are fetched early.
    std::vector<const TickerInfo *> entries;
    entries.reserve(size_t(universe.size()));
    for (const TickerInfo &info : universe)
        entries.push_back(&info);
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size()) {
            const TickerInfo *later = entries[i + kAhead];
            __builtin_prefetch(later->symbol.constData());
            if (searchNames)
                __builtin_prefetch(later->name.constData());
        }
        const TickerInfo &info = *entries[i];
        if (!excluding.isEmpty() && excluding.contains(info.symbol))
            continue;
        if (startsWith(info.symbol, upper)) {
            if (info.symbol.size() == upper.size())
                exact = &info;
            else
                prefixed.push_back({characterCount(info.symbol), &info});
        } else if (searchNames && nameContains(info.name, lower, lowerIsAscii))
            named.push_back(&info);
    }

    qsizetype room = limit - (exact ? 1 : 0);
    sortFront(prefixed, room, [](const PrefixMatch &a, const PrefixMatch &b) {
        if (a.length != b.length)
            return a.length < b.length;
        return codePointLess(a.info->symbol, b.info->symbol);
    });
    room -= qsizetype(prefixed.size());
    sortFront(named, room, [](const TickerInfo *a, const TickerInfo *b) {
        return codePointLess(a->symbol, b->symbol);
    });

    QList<TickerInfo> out;
    out.reserve(std::min<qsizetype>(limit, (exact ? 1 : 0) + qsizetype(prefixed.size() + named.size())));
    if (exact)
        out.append(*exact);
    for (const auto &match : prefixed) {
        if (out.size() == limit)
            return out;
        out.append(*match.info);
    }
    for (const TickerInfo *info : named) {
        if (out.size() == limit)
            break;
        out.append(*info);
    }
    return out;
}

} // namespace kv
