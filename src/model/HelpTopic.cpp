/*
 * Maps each HelpTopic to its stable string name and builds the texts shown for it. rawValue and
 * helpTopicFromRaw share one table of names, so the two directions stay consistent. content
 * switches on the topic and builds a fresh HelpTopicContent from string literals on each call.
 * Only the log-scale topic asks the caller's keyText function to spell a shortcut.
 */
#include "model/HelpTopic.h"

#include "model/RawValues.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {
// Names in the enum's declaration order, each spelt as its case name. rawValueIn and fromRawIn are
// both handed this table, so a topic's string must sit at its enumerator's position. A new topic
// needs its string here at the matching index, and the size 15 raised along with
// helpTopic::allCases.
constexpr std::array<const char16_t *, 15> rawValues = {
    u"netReturn", u"vsBenchmark", u"cagr", u"volatility", u"sharpe", u"maxDrawdown",
    u"rankings", u"benchmark", u"periods", u"scenarios", u"logScale", u"lateStarters",
    u"highlighting", u"curatedLists", u"multiPeriod",
};
} // namespace

// Forward lookup through the shared table: rawValue(HelpTopic::cagr) gives "cagr", the third
// entry.
QString rawValue(HelpTopic topic)
{
    return rawValueIn(rawValues, topic);
}

// Reverse lookup through the same table: "CAGR" or " cagr" give std::nullopt rather than falling
// back to some topic.
std::optional<HelpTopic> helpTopicFromRaw(QStringView raw)
{
    return fromRawIn<HelpTopic>(rawValues, raw);
}

// Each case fills HelpTopicContent in member order: title, symbol name, summary, detail
// paragraphs, optional example, optional why. Nothing is cached, so the result reflects keyText at
// call time. Two calls with different keyText functions can compare unequal only for the log-scale
// topic.
HelpTopicContent content(HelpTopic topic, KeyText keyText)
{
    // Every enumerator has a case and there is no default, so a compiler's unhandled-enumerator
    // warning can flag a topic added to the enum but not here.
    switch (topic) {
    // Example check: $50 to $65 is (65 − 50) / 50 = 0.30, the +30% stated. The two braced strings
    // become the two detail paragraphs.
    case HelpTopic::netReturn:
        return {u"Return"_s, u"chart.line.uptrend.xyaxis"_s, u"The total gain or loss over the selected period."_s,
                {u"Every ticker starts at 0% on the first day of the period, so returns compare percentage "
                 u"performance rather than share price."_s,
                 u"Returns include reinvested dividends, so a high-yield fund is measured on the same footing as a "
                 u"growth stock that pays nothing."_s},
                u"A ticker that goes from $50 to $65 over the period, with no dividends, shows +30%."_s,
                u"The starting point for every comparison."_s};
    // Subtracting the returns gives 18 − 12 = 6 percentage points, the +6% in the example.
    case HelpTopic::vsBenchmark:
        return {u"vs Benchmark"_s, u"flag.checkered"_s,
                u"The ticker's return minus the benchmark's return over the same period."_s,
                {u"The column is named after the list's benchmark, such as vs SPY. In a list you can edit, "
                 u"right-click a ticker in the legend or the table to make it the benchmark."_s},
                u"If a ticker returned +18% while SPY returned +12%, vs SPY shows +6%."_s,
                u"A positive number means it beat the alternative you could have bought instead."_s};
    case HelpTopic::cagr:
        return {u"CAGR"_s, u"calendar"_s,
                u"The average yearly growth rate. It lets you compare a 3-year result with a 10-year result on "
                u"equal terms."_s,
                {u"How it's calculated: the constant yearly return that, compounded, turns the starting value into "
                 u"the ending value. Return is the total over the period; CAGR spreads that total evenly across "
                 u"the years."_s},
                u"+50% over 3 years is a CAGR of about 14.5%, because 1.145 \u00D7 1.145 \u00D7 1.145 \u2248 1.50."_s,
                u"Puts results from periods of different lengths on a per-year basis."_s};
    // There is no worked example here, so example is std::nullopt. The calculation is described
    // only in words; nothing is computed in this file.
    case HelpTopic::volatility:
        return {u"Volatility"_s, u"waveform.path.ecg"_s,
                u"A measure of risk: how much the price swings up and down. Higher volatility means a bumpier ride "
                u"and bigger possible drops along the way."_s,
                {u"Two tickers can end the period with the same return while one took a much bumpier path to get "
                 u"there."_s,
                 u"How it's calculated: the annualised standard deviation of returns, using daily returns for "
                 u"periods under 5 years, weekly up to 10, and monthly beyond."_s,
                 u"Lower is calmer, so the table ranks the lowest volatility first."_s},
                std::nullopt, u"Larger swings are harder to hold through and usually mean more risk."_s};
    // Example arithmetic: 20% / 20% = 1.0 and 20% / 40% = 0.5. This matches the stated formula of
    // annualised return over volatility with no risk-free rate.
    case HelpTopic::sharpe:
        return {u"Sharpe ratio"_s, u"scalemass"_s,
                u"Performance versus risk: how much return a ticker earned for each unit of risk it took. Higher "
                u"is better."_s,
                {u"Two tickers with the same return can have very different Sharpe ratios: the one that got there "
                 u"with smaller swings scores higher."_s,
                 u"How it's calculated: annualised return divided by volatility. No risk-free rate is subtracted, "
                 u"so values run a little higher than the textbook Sharpe ratio."_s},
                u"An annualised return of 20% with 20% volatility gives a Sharpe ratio of 1.0. The same return "
                u"with 40% volatility gives 0.5."_s,
                u"Shows how much return each unit of volatility bought. Over several years, above 1 is generally "
                u"considered good."_s};
    case HelpTopic::maxDrawdown:
        return {u"Max drawdown"_s, u"arrow.down.right"_s,
                u"The worst loss along the way: the biggest drop from a high point to a later low within the "
                u"period."_s,
                {u"Losses take larger gains to recover from, so a deep drawdown costs more than its size "
                 u"suggests."_s},
                u"A fall from $100 to $60 is a max drawdown of \u221240%. Getting back to $100 then takes a gain of "
                u"about 67%."_s,
                u"The worst loss you would have had to sit through to earn the period's return."_s};
    // The six metrics described are the same six as helpTopic::metrics, so changing the ranking
    // metrics means changing this text too.
    case HelpTopic::rankings:
        return {u"Reading the rankings table"_s, u"tablecells"_s,
                u"The table scores every ticker on six metrics. Return and CAGR measure the reward, vs benchmark "
                u"shows whether it beat the market, and volatility, Sharpe ratio and max drawdown describe the "
                u"risk taken to earn it."_s,
                {u"Each cell is coloured by its rank in that column, from green for the best to red for the worst, "
                 u"and the small badge shows the rank itself. A ticker that is green across the row did well on "
                 u"reward and risk."_s,
                 u"Click a column heading to sort by it, and click it again to reverse the order. Click a row to "
                 u"highlight that ticker on the chart, and right-click for more options."_s,
                 u"Click the question mark next to any column heading to learn what it measures."_s},
                std::nullopt,
                u"A high return alone can hide a lot of risk. Reading across the row shows what the return cost."_s};
    // Uses the same symbol name as vsBenchmark.
    case HelpTopic::benchmark:
        return {u"The benchmark"_s, u"flag.checkered"_s,
                u"The ticker every other ticker in the list is measured against. It's SPY unless you choose "
                u"another."_s,
                {u"The benchmark appears as a dashed line on the chart, and the summary cards show the leader, the "
                 u"worst performer and how many tickers beat the benchmark over the period."_s,
                 u"In a list you can edit, right-click any ticker in the legend or the table to make it the "
                 u"benchmark. A sector ETF or a bond fund can be a better yardstick than SPY, depending on what "
                 u"you're comparing."_s},
                std::nullopt,
                u"A return means little until you compare it with what you could have bought instead."_s};
    // The 1D to 40Y range and the intraday bar size are fixed text, so a change to the presets has
    // to be written here by hand.
    case HelpTopic::periods:
        return {u"Periods"_s, u"clock"_s,
                u"The period sets the window every ticker is compared over. Every ticker starts at 0% on the first "
                u"day, so the chart shows percentage performance rather than share price."_s,
                {u"Presets run from 1D to 40Y. 1D, 2D and 3D use 15-minute intraday bars."_s,
                 u"Nights, weekends and holidays are removed from the time axis, so lines don't jump across closed "
                 u"markets."_s,
                 u"Switching between short and long periods shows a short-term move at its true size next to the "
                 u"long-term trend."_s},
                std::nullopt,
                u"A ticker that leads over one month can trail over five years. Checking several periods guards "
                u"against short-term bias."_s};
    // The count and the year range in the details are literal text and change only when edited
    // here.
    case HelpTopic::scenarios:
        return {u"Scenarios"_s, u"cloud.bolt.rain"_s,
                u"A scenario jumps the chart to a historical period, such as the 2008 financial crisis, the COVID "
                u"crash, the 2022 bear market or the AI boom."_s,
                {u"There are 20 curated periods, from the 1998 LTCM crisis to 2026. Pick one from the Scenarios "
                 u"menu next to the time presets, and pick a preset to leave it."_s,
                 u"Tickers that didn't exist yet start partway through, or don't appear."_s},
                std::nullopt,
                u"You can see which holdings fell least in a selloff and which recovered fastest, before you need "
                u"to know."_s};
    // The only topic that calls keyText, and so the only path on which the pointer is
    // dereferenced. Qt::CTRL | Qt::SHIFT | Qt::Key_L builds the combination, keyText turns it into
    // display text, and arg fills %1. In the example, 100→200 adds 100 and 200→400 adds 200, twice
    // the linear height, while each is one doubling and so gets equal height on a log scale.
    case HelpTopic::logScale:
        return {u"Linear and log scale"_s, u"chart.xyaxis.line"_s,
                u"On a log scale, equal percentage moves take up equal height on the chart."_s,
                {u"On a linear scale, a big winner can stretch the chart so far that every other line looks flat. "
                 u"Log scale keeps them readable."_s,
                 u"Log scale is most useful over long periods, where compounding makes later moves look much "
                 u"larger than earlier ones on a linear scale."_s,
                 u"Press %1 to switch."_s.arg(keyText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)))},
                u"A doubling from $100 to $200 and a doubling from $200 to $400 look the same size on a log scale. "
                u"On a linear scale the second looks twice as big."_s,
                u"Shows whether a ticker's growth rate held up, rather than just how large its recent dollar moves "
                u"were."_s};
    // There is no example; the why text carries the illustrative case instead.
    case HelpTopic::lateStarters:
        return {u"Tickers that start late"_s, u"calendar.badge.clock"_s,
                u"Some tickers began trading after the period starts. They join the chart at 0% on their first "
                u"day, partway through the period."_s,
                {u"Because they cover a shorter stretch, their returns aren't directly comparable with tickers "
                 u"that were there from the start."_s,
                 u"Click a ticker in the note to start every ticker on that ticker's first day. Picking the latest "
                 u"starter puts every ticker on the same footing."_s},
                std::nullopt,
                u"A fund launched near a market bottom can look like the leader just because it missed the "
                u"fall."_s};
    case HelpTopic::highlighting:
        return {u"Highlighting tickers"_s, u"hand.point.up.left"_s,
                u"Hover a ticker in the legend, or its label at the end of its line, and that line comes forward "
                u"while the others fade."_s,
                {u"Click to pin as many tickers as you like. Pinned tickers stay with the list until you clear "
                 u"them with Reset or Esc."_s,
                 u"The legend is sorted by return. Hover a ticker for an info card with its key metrics."_s,
                 u"As you move across the chart, a readout ranks every ticker on the date under the cursor, with "
                 u"its price and return."_s},
                std::nullopt,
                u"With dozens of lines on one chart, highlighting lets you follow a few without losing the context "
                u"of the rest."_s};
    case HelpTopic::curatedLists:
        return {u"Curated lists"_s, u"sparkles"_s,
                u"About 40 ready-made lists from Kestrelview, covering themes, sectors, income, crypto and the "
                u"major benchmarks."_s,
                {u"Open any curated list to compare it straight away. Curated lists are read-only; click Save as "
                 u"My List to copy one into My Lists and edit it."_s},
                std::nullopt,
                u"They're a quick way to see how a group of similar investments compare before building your own "
                u"list."_s};
    // In the example, 8/8 reads as beating the benchmark in 8 of 8 periods. An avg rank of 1.5
    // could come from ranking first in half the periods and second in the rest: (1 + 2) / 2 = 1.5.
    case HelpTopic::multiPeriod:
        return {u"Multi-period"_s, u"square.grid.3x3"_s,
                u"Every ticker's return over several periods at once, each cell coloured by its rank in that "
                u"period, from green for the best to red for the worst."_s,
                {u"Avg rank is the ticker's average rank across the periods shown, so lower is better. Beat shows "
                 u"in how many of those periods it returned more than the benchmark."_s,
                 u"NA means the ticker doesn't have that much history. Choose the periods from the menu above the "
                 u"grid or in Settings."_s},
                u"A ticker with an avg rank of 1.5 and 8/8 led the list in almost every period and beat the "
                u"benchmark in all of them."_s,
                u"A ticker that only leads over one period may have had a lucky run. One that ranks well across "
                u"short and long periods is more consistent."_s};
    }
    // Reached only when topic holds a value outside the enumerators, such as a cast integer, so
    // callers must pass a declared HelpTopic. The return after it keeps the function well-formed
    // where the macro does not end control flow.
    Q_UNREACHABLE();
    return {};
}

} // namespace kv
