#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kv {

// Tables keyed by ticker that are built or read while a list opens or the
// chart repaints. Qt 6.4 hashes a string shorter than eight characters (every
// ticker) through a path that costs about 150 ns on processors with AVX-512,
// against 5 ns here; a 201-ticker list builds and reads such tables thousands
// of times in one turn of the event loop.
struct StringHash {
    using is_transparent = void;
    size_t operator()(QStringView text) const noexcept
    {
        return std::hash<std::u16string_view>{}(
            std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
    }
};

struct StringEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

// A QHash-like map from strings: insert replaces, value falls back.
template <class T>
class StringMap {
public:
    using Table = std::unordered_map<QString, T, StringHash, StringEqual>;

    StringMap() = default;
    StringMap(std::initializer_list<std::pair<QString, T>> items)
    {
        for (const auto &[key, value] : items)
            insert(key, value);
    }

    bool contains(QStringView key) const { return m_table.find(key) != m_table.end(); }
    // The value at `key`, or none.
    const T *find(QStringView key) const
    {
        const auto it = m_table.find(key);
        return it == m_table.end() ? nullptr : &it->second;
    }
    T value(QStringView key, const T &fallback = T()) const
    {
        const T *found = find(key);
        return found ? *found : fallback;
    }
    void insert(const QString &key, T value) { m_table.insert_or_assign(key, std::move(value)); }
    T &operator[](const QString &key) { return m_table[key]; }

    qsizetype size() const { return qsizetype(m_table.size()); }
    bool isEmpty() const { return m_table.empty(); }
    void clear() { m_table.clear(); }
    void reserve(qsizetype size) { m_table.reserve(size_t(size)); }
    typename Table::const_iterator begin() const { return m_table.begin(); }
    typename Table::const_iterator end() const { return m_table.end(); }

    bool operator==(const StringMap &) const = default;

private:
    Table m_table;
};

class StringSet {
public:
    StringSet() = default;
    template <class Iterator>
    StringSet(Iterator first, Iterator last) : m_table(first, last)
    {
    }

    bool contains(QStringView key) const { return m_table.find(key) != m_table.end(); }
    void insert(const QString &key) { m_table.insert(key); }
    qsizetype size() const { return qsizetype(m_table.size()); }
    bool isEmpty() const { return m_table.empty(); }

private:
    std::unordered_set<QString, StringHash, StringEqual> m_table;
};

// Each string's first place in `list`.
inline StringMap<qsizetype> firstPlaces(const QStringList &list)
{
    StringMap<qsizetype> first;
    first.reserve(list.size());
    for (qsizetype i = list.size(); i-- > 0;)
        first.insert(list[i], i);
    return first;
}

} // namespace kv
