/*
 * Maps a list and the store's comparison, loading flag and error to what the page shows, and
 * derives the number of tickers a load fetches and the help text for an empty list.
 */
#include "ui/page/PageState.h"

#include "store/Store.h"
#include "ui/common/ShortcutText.h"

#include <QKeySequence>

namespace kv {

PageState pageState(const ComparisonList &list, const Store &store)
{
    if (list.tickers.isEmpty())
        return PageState::emptyList;
    if (!store.comparison() && store.isLoading())
        return PageState::loading;
    if (store.loadError() && !store.comparison())
        return PageState::loadFailed;
    if (store.comparison())
        return PageState::loaded;
    return PageState::nothing;
}

qsizetype loadingCount(const ComparisonList &list)
{
    // Tickers NVDA and AVGO with benchmark SPY give 3; with benchmark NVDA they give 2.
    return list.tickers.size() + (list.tickers.contains(list.benchmark) ? 0 : 1);
}

QString emptyListHint()
{
    return QStringLiteral("Type or paste symbols above, e.g. NVDA AVGO SMH. Press %1 from anywhere in the window.")
        .arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_K)));
}

} // namespace kv
