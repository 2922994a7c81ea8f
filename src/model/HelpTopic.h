#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kv {

// The help topics, in order; a topic's raw value is its case name.
enum class HelpTopic {
    netReturn, vsBenchmark, cagr, volatility, sharpe, maxDrawdown, rankings, benchmark,
    periods, scenarios, logScale, lateStarters, highlighting, curatedLists, multiPeriod,
};

namespace helpTopic {
inline constexpr std::array<HelpTopic, 15> allCases = {
    HelpTopic::netReturn, HelpTopic::vsBenchmark, HelpTopic::cagr, HelpTopic::volatility,
    HelpTopic::sharpe, HelpTopic::maxDrawdown, HelpTopic::rankings, HelpTopic::benchmark,
    HelpTopic::periods, HelpTopic::scenarios, HelpTopic::logScale, HelpTopic::lateStarters,
    HelpTopic::highlighting, HelpTopic::curatedLists, HelpTopic::multiPeriod,
};
} // namespace helpTopic

QString rawValue(HelpTopic topic);
std::optional<HelpTopic> helpTopicFromRaw(QStringView raw);

} // namespace kv
