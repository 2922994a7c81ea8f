#include "store/SidebarItem.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {
constexpr QLatin1StringView listPrefix = "list:"_L1;
constexpr QLatin1StringView featuredPrefix = "featured:"_L1;

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Exactly the 36-character 8-4-4-4-12 form, hex digits of either case.
std::optional<QUuid> uuidFromText(QStringView text)
{
    // QUuid::fromString also takes braces and is lenient about the rest.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace

std::optional<SidebarItem> SidebarItem::fromKey(QStringView key)
{
    if (key.startsWith(listPrefix)) {
        if (const auto id = uuidFromText(key.sliced(listPrefix.size())))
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
    return isList() ? listPrefix + m_id.toString(QUuid::WithoutBraces).toUpper() : featuredPrefix + m_collectionId;
}

size_t qHash(const SidebarItem &item, size_t seed) noexcept
{
    return qHashMulti(seed, int(item.m_kind), item.m_id, item.m_collectionId);
}

} // namespace kv
