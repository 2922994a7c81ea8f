#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kv {

// The 24 period presets, in declaration order (the order of allCases).
enum class Timeframe {
    oneDay, twoDay, threeDay, oneWeek, fifteenDay, oneMonth, twoMonth, threeMonth, sixMonth,
    nineMonth, ytd, oneYear, twoYear, threeYear, fourYear, fiveYear, sevenYear, tenYear,
    fifteenYear, twentyYear, twentyFiveYear, thirtyYear, thirtyFiveYear, fortyYear,
};

namespace timeframe {

inline constexpr std::array<Timeframe, 24> allCases = {
    Timeframe::oneDay, Timeframe::twoDay, Timeframe::threeDay, Timeframe::oneWeek,
    Timeframe::fifteenDay, Timeframe::oneMonth, Timeframe::twoMonth, Timeframe::threeMonth,
    Timeframe::sixMonth, Timeframe::nineMonth, Timeframe::ytd, Timeframe::oneYear,
    Timeframe::twoYear, Timeframe::threeYear, Timeframe::fourYear, Timeframe::fiveYear,
    Timeframe::sevenYear, Timeframe::tenYear, Timeframe::fifteenYear, Timeframe::twentyYear,
    Timeframe::twentyFiveYear, Timeframe::thirtyYear, Timeframe::thirtyFiveYear, Timeframe::fortyYear,
};

// The short row of twelve presets.
inline constexpr std::array<Timeframe, 12> primary = {
    Timeframe::oneDay, Timeframe::threeDay, Timeframe::oneWeek, Timeframe::oneMonth,
    Timeframe::threeMonth, Timeframe::sixMonth, Timeframe::ytd, Timeframe::oneYear,
    Timeframe::threeYear, Timeframe::fiveYear, Timeframe::tenYear, Timeframe::twentyYear,
};

} // namespace timeframe

// The preset's raw value, its only identity ("1D" … "40Y").
QString rawValue(Timeframe t);
// Exact, case-sensitive match against the 24 raw values.
std::optional<Timeframe> timeframeFromRaw(QStringView raw);
// A preset as stored in lists and the account document: matched after
// upper-casing, so "ytd" reads as "YTD"; anything else reads as "1Y".
Timeframe storedTimeframe(QStringView text);
// "1D", "2D" and "3D" are asked for in 15-minute bars.
constexpr bool isIntraday(Timeframe t)
{
    return t == Timeframe::oneDay || t == Timeframe::twoDay || t == Timeframe::threeDay;
}

} // namespace kv
