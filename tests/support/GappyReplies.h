#pragma once

#include "model/MarketRecords.h"

#include <optional>

namespace kv::test {

// Prices replies with bars missing the way real services leave them out: on
// days of each ticker's own, some absent, some null, some in runs (a halted
// stock), with late starters among them.

// `tickers` random walks T0, T1, ... and SPY over `bars` weekdays from 1985,
// every bar present; every sixth ticker starts at a day of its own.
PricesResponse completeWalks(int tickers, int bars, quint64 seed);

// Takes bars out of about `share` of the reply's series, each at a rate of
// its own between 1 in 10 and 1 in 60 on days drawn for it alone: half of
// them dropped, half kept with a null value (and now and then a null price
// too), and now and then a run of up to two weeks dropped. A series keeps at
// least its first and last bar.
void staggerGaps(PricesResponse &reply, quint64 seed, double share = 0.5);

// What a readout at `date` must show for `series`, read from the reply: its
// last bar at or before the date that has a value, with that bar's price.
struct Bar {
    double value = 0;
    std::optional<double> price;
};
std::optional<Bar> barAtOrBefore(const TickerSeries &series, qint64 date);

} // namespace kv::test
