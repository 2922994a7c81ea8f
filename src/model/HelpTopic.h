#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace kv {

// The help topics, in order; a topic's raw value is its case name.
enum class HelpTopic {
    netReturn, vsBenchmark, cagr, volatility, sharpe, maxDrawdown, rankings, benchmark,
    periods, scenarios, logScale, lateStarters, highlighting, curatedLists, multiPeriod,
};

// What the help sheet of a topic shows; also the tour's metrics glossary.
struct HelpTopicContent {
    QString title;
    QString symbol; // a symbol name (see ui/common/SymbolIcon.h)
    QString summary;
    QStringList details;
    std::optional<QString> example;
    std::optional<QString> why;
    bool operator==(const HelpTopicContent &) const = default;
};

namespace helpTopic {
inline constexpr std::array<HelpTopic, 15> allCases = {
    HelpTopic::netReturn, HelpTopic::vsBenchmark, HelpTopic::cagr, HelpTopic::volatility,
    HelpTopic::sharpe, HelpTopic::maxDrawdown, HelpTopic::rankings, HelpTopic::benchmark,
    HelpTopic::periods, HelpTopic::scenarios, HelpTopic::logScale, HelpTopic::lateStarters,
    HelpTopic::highlighting, HelpTopic::curatedLists, HelpTopic::multiPeriod,
};
// The six ranking metrics, in the table's order.
inline constexpr std::array<HelpTopic, 6> metrics = {
    HelpTopic::netReturn, HelpTopic::vsBenchmark, HelpTopic::cagr,
    HelpTopic::volatility, HelpTopic::sharpe, HelpTopic::maxDrawdown,
};
} // namespace helpTopic

QString rawValue(HelpTopic topic);
// Exact, case-sensitive, untrimmed.
std::optional<HelpTopic> helpTopicFromRaw(QStringView raw);

// How a text writes a key combination for the reader. The views pass the
// application's one shortcut-text helper, so help texts name keys as menus do.
using KeyText = QString (*)(const QKeySequence &keys);

// The topic's texts, built from constants on every call.
HelpTopicContent content(HelpTopic topic, KeyText keyText);

} // namespace kv
