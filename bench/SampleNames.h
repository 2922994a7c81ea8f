#pragma once

#include "model/MarketRecords.h"
#include "support/SampleMarket.h"

#include <QHash>

#include <cstdlib>

// The sample market's universe as the store holds it: its "tickers" reply
// read and keyed by symbol.
inline QHash<QString, kv::TickerInfo> sampleNames(kv::test::SampleMarket &market)
{
    const auto reply = kv::TickersResponse::fromJson(market.tickersReply());
    if (!reply)
        std::abort();
    const QList<kv::TickerInfo> rows = reply->tickers.rows();
    QHash<QString, kv::TickerInfo> out;
    out.reserve(rows.size());
    for (const auto &info : rows)
        out.insert(info.symbol, info);
    return out;
}
