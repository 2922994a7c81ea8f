/*
 * Builds the second line of sidebar rows: a ticker count that includes the benchmark, in singular
 * or plural, and for a list also its period label.
 */
#include "ui/shell/SidebarTexts.h"

#include "model/ListPeriod.h"

namespace kv::sidebar {

using namespace Qt::StringLiterals;

qsizetype comparedCount(const QStringList &tickers, const QString &benchmark)
{
    // Example: tickers {AAPL, MSFT} with benchmark SPY count 3; with benchmark MSFT they count 2.
    return tickers.size() + (tickers.contains(benchmark) ? 0 : 1);
}

QString tickerCountText(qsizetype count)
{
    return count == 1 ? u"1 ticker"_s : QString::number(count) + u" tickers"_s;
}

QString listDetail(const ComparisonList &list)
{
    if (list.tickers.isEmpty())
        return u"Empty"_s;
    const ListPeriod period{list.preset, list.scenario, list.rangeStart, list.rangeEnd};
    return tickerCountText(comparedCount(list.tickers, list.benchmark)) + u" · "_s + period.label();
}

QString collectionDetail(const FeaturedCatalog::Collection &collection)
{
    return tickerCountText(comparedCount(collection.tickers, u"SPY"_s));
}

} // namespace kv::sidebar
