/*
 * Keeps one process-wide table of related-tickers replies and builds its keys, so a ticker set
 * maps to one entry whatever its order.
 */
#include "model/RelatedCache.h"

#include "model/TextOrder.h"

#include <algorithm>

namespace kv::RelatedCache {

QHash<QString, RelatedResponse> &responses()
{
    static QHash<QString, RelatedResponse> table;
    return table;
}

QString key(const QStringList &tickers)
{
    QStringList sorted = tickers;
    // Sorting makes ["B","A"] and ["A","B"] both give "A,B".
    std::ranges::sort(sorted, [](const QString &a, const QString &b) { return codePointLess(a, b); });
    return sorted.join(QLatin1Char(','));
}

} // namespace kv::RelatedCache
