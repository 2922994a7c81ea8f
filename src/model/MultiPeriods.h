#pragma once

#include "model/Timeframe.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

namespace kv::MultiPeriods {

// The user-defaults key holding the periods the multi-period grid compares:
// raw values joined by "," in allCases order.
inline constexpr QLatin1StringView key{"multiPeriods"};

// 1D, 1W, 1M, 6M, 1Y, 3Y, 5Y and 10Y.
QList<Timeframe> defaults();
// defaults() encoded: "1D,1W,1M,6M,1Y,3Y,5Y,10Y".
QString defaultValue();

// The presets a stored text names, in allCases order, each once; names that
// are not exact raw values are skipped. Never empty: a text naming nothing
// known gives the defaults.
QList<Timeframe> decode(const QString &value);
// Raw values joined by "," in the order given.
QString encode(const QList<Timeframe> &periods);
// The stored text after switching `period` on or off. The last chosen preset
// stays: switching it off gives back `value` itself, unknown names and all.
QString toggled(Timeframe period, const QString &value);

} // namespace kv::MultiPeriods
