/*
 * Maps each Timeframe preset to its raw string and back through one table listed in the enum's
 * order, and reads stored text case-insensitively, falling back to one year.
 */
#include "model/Timeframe.h"

#include "model/RawValues.h"

namespace kv {

namespace {
constexpr std::array<const char16_t *, 24> rawValues = {
    u"1D", u"2D", u"3D", u"1W", u"15D", u"1M", u"2M", u"3M", u"6M", u"9M", u"YTD", u"1Y",
    u"2Y", u"3Y", u"4Y", u"5Y", u"7Y", u"10Y", u"15Y", u"20Y", u"25Y", u"30Y", u"35Y", u"40Y",
};
} // namespace

QString rawValue(Timeframe t)
{
    return rawValueIn(rawValues, t);
}

std::optional<Timeframe> timeframeFromRaw(QStringView raw)
{
    return fromRawIn<Timeframe>(rawValues, raw);
}

Timeframe storedTimeframe(QStringView text)
{
    return timeframeFromRaw(text.toString().toUpper()).value_or(Timeframe::oneYear);
}

} // namespace kv
