#pragma once

#include "model/RelatedResponse.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kv {

// Related-tickers replies kept for the life of the process, so that a ticker
// set that once had relations is never asked for again. Never cleared or
// trimmed. Main thread only.
namespace RelatedCache {

// Replies by key (see key()); only non-empty replies are stored.
QHash<QString, RelatedResponse> &responses();

// The tickers in code-point order joined with ","; the order of the list does
// not matter, letter case does. No tickers give the empty key.
QString key(const QStringList &tickers);

} // namespace RelatedCache
} // namespace kv
