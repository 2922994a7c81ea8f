/*
 * Reads the curated catalogue from JSON bytes or from an object already parsed. Both fromJson
 * overloads hand the same readCatalog to the json reader. readCatalog fills categories first and
 * then collections from their arrays. Each loop stops once the reader has recorded a failure, so
 * the rest of a failing document is not read.
 */
#include "model/FeaturedCatalog.h"

#include "model/Json.h"

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QStringList readStrings(const json::Array &array)
{
    QStringList out;
    out.reserve(array.size());
    // Stops at the first failure, as the loops in readCatalog do through the root reader.
    for (qsizetype i = 0; i < array.size() && array.ok(); ++i)
        out.append(array.string(i));
    return out;
}

FeaturedCatalog readCatalog(const json::Object &root)
{
    FeaturedCatalog catalog;
    const json::Array categories = root.array("categories"_L1);
    for (qsizetype i = 0; i < categories.size() && root.ok(); ++i) {
        const json::Object o = categories.object(i);
        // id and label are read as required strings and order as an optional integer.
        catalog.categories.append({o.string("id"_L1), o.string("label"_L1), o.optInteger("order"_L1)});
    }
    const json::Array collections = root.array("collections"_L1);
    for (qsizetype i = 0; i < collections.size() && root.ok(); ++i) {
        const json::Object o = collections.object(i);
        FeaturedCatalog::Collection c;
        c.id = o.string("id"_L1);
        c.name = o.string("name"_L1);
        c.description = o.optString("description"_L1);
        c.category = o.optString("category"_L1);
        c.emoji = o.optString("emoji"_L1);
        // A collection's tickers are read in the document's order.
        c.tickers = readStrings(o.array("tickers"_L1));
        c.displayOrder = o.optInteger("displayOrder"_L1);
        catalog.collections.append(std::move(c));
    }
    return catalog;
}

} // namespace

Result<FeaturedCatalog> FeaturedCatalog::fromJson(QByteArray bytes)
{
    return json::read<FeaturedCatalog>(std::move(bytes), readCatalog);
}

Result<FeaturedCatalog> FeaturedCatalog::fromJson(const QJsonObject &object)
{
    return json::readObject<FeaturedCatalog>(object, readCatalog);
}

} // namespace kv
