/*
 * Reads and rewrites the comma-joined list of open curated categories and the expanded flag kept
 * in the user defaults. It also picks the notice and the Retry state shown while the curated
 * catalogue is empty. The string helpers do the parsing; the Defaults overloads only read or write
 * the keys around them.
 */
#include "ui/shell/CuratedSections.h"

#include "store/Defaults.h"
#include "store/Store.h"

namespace kv::curated {

QStringList openCategoryIds(QStringView stored)
{
    QStringList ids;
    for (QStringView piece : stored.split(u',', Qt::SkipEmptyParts))
        ids.append(piece.toString());
    return ids;
}

bool isCategoryOpen(QStringView stored, QStringView id)
{
    for (QStringView piece : stored.split(u',', Qt::SkipEmptyParts)) {
        if (piece == id)
            return true;
    }
    return false;
}

// Example: stored "a,,b,a" with id "a" and open true gives the pieces a, b, a, then b after
// removal, then "b,a"; with open false it gives "b".
QString withCategory(QStringView stored, const QString &id, bool open)
{
    QStringList ids = openCategoryIds(stored);
    ids.removeAll(id);
    if (open)
        ids.append(id);
    return ids.join(u',');
}

bool isExpanded(const Defaults &defaults) { return defaults.boolValue(QString(expandedKey), false); }

void setExpanded(Defaults &defaults, bool expanded) { defaults.setValue(QString(expandedKey), expanded); }

bool isCategoryOpen(const Defaults &defaults, QStringView id)
{
    return isCategoryOpen(defaults.stringValue(QString(openCategoriesKey)), id);
}

void setCategoryOpen(Defaults &defaults, const QString &id, bool open)
{
    const QString stored = defaults.stringValue(QString(openCategoriesKey));
    defaults.setValue(QString(openCategoriesKey), withCategory(stored, id, open));
}

std::optional<QString> unavailableNotice(const Store &store)
{
    // Groups already loaded mean no notice at all. Loading is checked before the error, so a
    // reload in progress shows the loading text instead of the earlier failure.
    if (!store.featuredGroups().isEmpty())
        return std::nullopt;
    if (store.isCatalogLoading())
        return QStringLiteral("Loading the curated lists…");
    if (const std::optional<QString> &error = store.catalogError())
        return QStringLiteral("Couldn't load the curated lists. ") + *error;
    return std::nullopt;
}

bool canRetry(const Store &store)
{
    return store.featuredGroups().isEmpty() && !store.isCatalogLoading() && store.catalogError().has_value();
}

} // namespace kv::curated
