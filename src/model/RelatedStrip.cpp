/*
 * Works out what the related-tickers strip shows: which reply entries, its title, the counting
 * pill's title, and how many pills fit on one line. shown and label take the optional reply and
 * fall back when it is absent. collapsedCount works only on widths the caller has measured.
 */
#include "model/RelatedStrip.h"
#include "model/StringMap.h"

#include <QCoreApplication>

namespace kv::RelatedStrip {

QList<RelatedTicker> shown(const std::optional<RelatedResponse> &response, const QStringList &tickers,
                           const QString &benchmark, const QHash<QString, TickerInfo> &universe)
{
    if (!response)
        return {};
    // The list's tickers and the benchmark go into one set, so each entry costs a single lookup.
    StringSet excluded(tickers.begin(), tickers.end());
    excluded.insert(benchmark);
    QList<RelatedTicker> out;
    for (const RelatedTicker &entry : response->related)
        if (!excluded.contains(entry.ticker) && (universe.isEmpty() || universe.contains(entry.ticker)))
            out.append(entry);
    return out;
}

QString label(const std::optional<RelatedResponse> &response)
{
    if (response && response->label)
        return *response->label;
    return QCoreApplication::translate("RelatedTickersBar", "Related");
}

QString moreTitle(qsizetype hidden)
{
    return QCoreApplication::translate("RelatedTickersBar", "+%1 more").arg(hidden);
}

qsizetype collapsedCount(qreal available, qreal titleWidth, const QList<qreal> &pillWidths,
                         const std::function<qreal(qsizetype hidden)> &morePillWidth)
{
    const qsizetype n = pillWidths.size();
    // Width of the title and the first k pills, grown once and read backwards.
    QList<qreal> widths{titleWidth};
    // widths[k] is the title plus k pills, each with its gap. Example: title 40, pills 30 and 50,
    // spacing 6 give 40, 76, 132.
    for (qreal w : pillWidths)
        widths.append(widths.last() + spacing + w);
    for (qsizetype k = n; k > 0; --k) {
        // Tries the most pills first; fewer than all adds a gap and the counting pill. In the
        // example with 100 available, k=2 needs 132, so k=1 is tried with 76+6+morePillWidth(1).
        const qreal width = widths[k] + (k < n ? spacing + morePillWidth(n - k) : 0);
        if (width <= available)
            return k;
    }
    return 0;
}

} // namespace kv::RelatedStrip
