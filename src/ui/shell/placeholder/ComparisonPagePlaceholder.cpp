/*
 * Shows under the placeholder title the selected list's name and the state of its comparison,
 * rebuilt from the store whenever any of six store signals fires.
 */
#include "ui/shell/placeholder/ComparisonPagePlaceholder.h"

#include "store/Store.h"

namespace kv {

ComparisonPagePlaceholder::ComparisonPagePlaceholder(Store &store, QWidget *parent)
    : PlaceholderView(QStringLiteral("Comparison page"), parent), m_store(store)
{
    for (auto signal : {&Store::selectionChanged, &Store::listsChanged, &Store::catalogChanged,
                        &Store::comparisonChanged, &Store::isLoadingChanged, &Store::loadErrorChanged})
        connect(&m_store, signal, this, &ComparisonPagePlaceholder::refresh);
    // Fills the detail before any signal arrives.
    refresh();
}

void ComparisonPagePlaceholder::refresh()
{
    // No selection, or a selection with no matching list, clears and hides the detail.
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    if (!list) {
        setDetail({});
        return;
    }
    QString state;
    // Order decides: loading hides an error or an old comparison, and the plain ticker count
    // appears only when none of the three applies.
    if (m_store.isLoading())
        state = QStringLiteral("Loading…");
    else if (m_store.loadError())
        state = QStringLiteral("Couldn't load prices: ") + *m_store.loadError();
    else if (m_store.comparison())
        state = QStringLiteral("%1 tickers compared").arg(m_store.comparison()->tickerCount());
    else
        state = QStringLiteral("%1 tickers").arg(list->tickers.size());
    setDetail(list->name + QStringLiteral(" — ") + state);
}

} // namespace kv
