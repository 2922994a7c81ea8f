#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <functional>
#include <optional>

namespace kv {

// What can be opened in the main window: one of the user's own lists (by id)
// or a curated collection of the catalogue (by collection id). Its text key
// is how widgets store it and how pinned tickers are keyed.
class SidebarItem {
public:
    enum class Kind { list, featured };

    static SidebarItem list(const QUuid &id) { return SidebarItem(Kind::list, id, {}); }
    static SidebarItem featured(const QString &collectionId) { return SidebarItem(Kind::featured, {}, collectionId); }

    // Rebuilds an item from its key: "list:" with exactly one 36-character
    // UUID text (either case), or "featured:" with any collection id.
    // Anything else gives nothing.
    static std::optional<SidebarItem> fromKey(QStringView key);

    Kind kind() const { return m_kind; }
    bool isList() const { return m_kind == Kind::list; }
    bool isFeatured() const { return m_kind == Kind::featured; }
    // The payload of the matching case, nothing for the other one.
    std::optional<QUuid> listId() const;
    std::optional<QString> featuredId() const;

    // "list:" + upper-case UUID text, or "featured:" + the collection id unchanged.
    QString key() const;

    bool operator==(const SidebarItem &) const = default;
    friend size_t qHash(const SidebarItem &item, size_t seed) noexcept;

private:
    SidebarItem(Kind kind, const QUuid &id, const QString &collectionId)
        : m_kind(kind), m_id(id), m_collectionId(collectionId) {}

    Kind m_kind;
    QUuid m_id;              // list only
    QString m_collectionId;  // featured only
};

size_t qHash(const SidebarItem &item, size_t seed = 0) noexcept;

} // namespace kv

template <>
struct std::hash<kv::SidebarItem> {
    size_t operator()(const kv::SidebarItem &item) const noexcept { return kv::qHash(item); }
};
