#include "model/HelpTopic.h"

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
    return QString::fromUtf16(rawValues[static_cast<size_t>(topic)]);
}

std::optional<HelpTopic> helpTopicFromRaw(QStringView raw)
{
    for (size_t i = 0; i < rawValues.size(); ++i)
        if (raw == QStringView(rawValues[i]))
            return static_cast<HelpTopic>(i);
    return std::nullopt;
}

} // namespace kv
