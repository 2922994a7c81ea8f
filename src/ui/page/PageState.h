#pragma once

#include "model/ComparisonList.h"

#include <QString>

#include <optional>

namespace kv {

class Store;

// What the page shows below its period presets, decided in this order: a
// list without tickers is empty; a load without a comparison shows the
// placeholder (before an old error); an error without a comparison shows
// the failure; a comparison is shown while it reloads and after a failed
// reload; otherwise nothing.
enum class PageState { emptyList, loading, loadFailed, loaded, nothing };

PageState pageState(const ComparisonList &list, const Store &store);

// How many tickers a load of the list fetches: its own, plus the benchmark
// when it is not one of them.
qsizetype loadingCount(const ComparisonList &list);

// The help text of an own list without tickers, naming the add-tickers shortcut.
QString emptyListHint();

} // namespace kv
