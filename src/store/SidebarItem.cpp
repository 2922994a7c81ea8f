/*
 * Turns a sidebar item into its text key, turns a key back into an item, and hashes items. fromKey
 * checks the same two prefixes that key() writes.
 */
#include "store/SidebarItem.h"

#include "model/ComparisonList.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
constexpr QLatin1StringView listPrefix = "list:"_L1;
constexpr QLatin1StringView featuredPrefix = "featured:"_L1;

} // namespace

std::optional<SidebarItem> SidebarItem::fromKey(QStringView key)
{
    if (key.startsWith(listPrefix)) {
        // A "list:" key whose rest is not a UUID gives nothing; it is not tried as a featured key.
        if (const auto id = parseUuid(key.sliced(listPrefix.size())))
            return list(*id);
        return std::nullopt;
    }
    if (key.startsWith(featuredPrefix))
        return featured(key.sliced(featuredPrefix.size()).toString());
    return std::nullopt;
}

std::optional<QUuid> SidebarItem::listId() const
{
    return isList() ? std::optional(m_id) : std::nullopt;
}

std::optional<QString> SidebarItem::featuredId() const
{
    return isFeatured() ? std::optional(m_collectionId) : std::nullopt;
}

QString SidebarItem::key() const
{
    return isList() ? listPrefix + uuidText(m_id) : featuredPrefix + m_collectionId;
}

size_t qHash(const SidebarItem &item, size_t seed) noexcept
{
    // Hashes all three fields, as the defaulted == compares them, so equal items hash alike.
    return qHashMulti(seed, int(item.m_kind), item.m_id, item.m_collectionId);
}

} // namespace kv
