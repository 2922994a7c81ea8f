#pragma once

namespace kv {

// What the user may do with the page shown.
enum class ListAccess {
    editable, // an own list (local or in the account): name, tickers, benchmark and period
    featured, // a curated collection: fixed; only a period to view it over may be chosen
};

} // namespace kv
