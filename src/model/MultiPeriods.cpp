/*
 * Converts the compared periods between the stored comma-joined text and a preset list. decode
 * normalises order and drops duplicates. toggled goes through decode and encode, so the text it
 * returns is normalised, except when it refuses a change.
 */
#include "model/MultiPeriods.h"

#include <QStringList>

#include <algorithm>

namespace kv::MultiPeriods {

QList<Timeframe> defaults()
{
    return {Timeframe::oneDay,   Timeframe::oneWeek,   Timeframe::oneMonth,  Timeframe::sixMonth,
            Timeframe::oneYear,  Timeframe::threeYear, Timeframe::fiveYear,  Timeframe::tenYear};
}

QString defaultValue() { return encode(defaults()); }

QList<Timeframe> decode(const QString &value)
{
    QList<Timeframe> named;
    for (QStringView piece : QStringView(value).split(u',', Qt::SkipEmptyParts))
        if (const auto preset = timeframeFromRaw(piece))
            named.append(*preset);
    // Walking allCases rather than the named list fixes the order and removes repeats: "1Y,1Y"
    // gives just 1Y.
    QList<Timeframe> out;
    for (Timeframe t : timeframe::allCases)
        if (named.contains(t))
            out.append(t);
    return out.isEmpty() ? defaults() : out;
}

QString encode(const QList<Timeframe> &periods)
{
    QStringList raw;
    raw.reserve(periods.size());
    for (Timeframe t : periods)
        raw.append(rawValue(t));
    return raw.join(u',');
}

QString toggled(Timeframe period, const QString &value)
{
    QList<Timeframe> chosen = decode(value);
    // Removing the only chosen preset would leave a text that decodes to the defaults, so that
    // switch is refused.
    if (!chosen.contains(period))
        chosen.append(period);
    else if (chosen.size() < 2)
        return value;
    else
        chosen.removeAll(period);
    // Re-sorting puts an appended preset back in its allCases place before encoding.
    QList<Timeframe> ordered;
    std::ranges::copy_if(timeframe::allCases, std::back_inserter(ordered),
                         [&](Timeframe t) { return chosen.contains(t); });
    return encode(ordered);
}

} // namespace kv::MultiPeriods
