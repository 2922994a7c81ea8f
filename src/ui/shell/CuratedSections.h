#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kv {

class Defaults;
class Store;

// Which parts of the sidebar's curated section are open. Both live in the
// user defaults, so every window (and the quick-jump palette) shares them.
namespace curated {

inline constexpr QLatin1StringView expandedKey{"curatedExpanded"};
inline constexpr QLatin1StringView openCategoriesKey{"curatedOpenCategories"};

// The open categories are kept as their ids joined by "," with nothing else.
// Reading drops empty pieces; an id matches a piece exactly (no trimming).
QStringList openCategoryIds(QStringView stored);
bool isCategoryOpen(QStringView stored, QStringView id);
// The stored text after opening or closing `id`: empty pieces and every copy
// of `id` are dropped, the other pieces keep their order, and an opened id
// goes to the end.
QString withCategory(QStringView stored, const QString &id, bool open);

// The same rules applied to the user defaults.
bool isExpanded(const Defaults &defaults);
void setExpanded(Defaults &defaults, bool expanded);
bool isCategoryOpen(const Defaults &defaults, QStringView id);
void setCategoryOpen(Defaults &defaults, const QString &id, bool open);

// While there is no catalogue to show: that it is loading, or why it could
// not be loaded. The start view and the sidebar say the same.
std::optional<QString> unavailableNotice(const Store &store);
// A failed load, which Retry may mend.
bool canRetry(const Store &store);

} // namespace curated
} // namespace kv
