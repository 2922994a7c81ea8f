#pragma once

#include "model/MarketRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kv {

// Known tickers matching what was typed, best first, at most `limit`:
// - the symbol equal to the query (trimmed of spaces and tabs, upper-cased),
// - then symbols starting with it, shorter first, then by code point,
// - then, for queries of three or more characters, tickers whose name holds
//   the query in any case, by symbol.
// Symbols in `excluding` are never suggested. One pass over the universe
// per call (it runs on every keystroke); no index is kept.
QList<TickerInfo> tickerSuggestions(const QHash<QString, TickerInfo> &universe, const QString &query,
                                    const QSet<QString> &excluding, qsizetype limit);

} // namespace kv
