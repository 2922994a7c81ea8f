#pragma once

namespace kv {

// Gives the ticker legend its accessible interface: each chip a button.
void installLegendAccessibility();
// Gives the returns chart its accessible interface: a description of the
// comparison and the highlighted tickers' values.
void installChartAccessibility();

} // namespace kv
