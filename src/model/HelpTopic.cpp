#include "model/HelpTopic.h"

#include "model/RawValues.h"

namespace kv {

namespace {
constexpr std::array<const char16_t *, 15> rawValues = {
    u"netReturn", u"vsBenchmark", u"cagr", u"volatility", u"sharpe", u"maxDrawdown",
    u"rankings", u"benchmark", u"periods", u"scenarios", u"logScale", u"lateStarters",
    u"highlighting", u"curatedLists", u"multiPeriod",
};
} // namespace

QString rawValue(HelpTopic topic)
{
    return rawValueIn(rawValues, topic);
}

std::optional<HelpTopic> helpTopicFromRaw(QStringView raw)
{
    return fromRawIn<HelpTopic>(rawValues, raw);
}

} // namespace kv
