/*
 * Holds the tour's fixed texts as function-local static tables and filters them by feature flags.
 * Each table is built once, on the first call, and returned by reference. Bias and feature rows
 * get a fresh QUuid when their table is built, so their ids stay the same within a run but differ
 * between launches. details(), shortcuts() and shownFeatures() copy the tables and drop or reword
 * the entries tied to a feature that is off. countWord spells small counts as English words.
 */
#include "ui/tour/TourContent.h"

#include "platform/GlobalHotKey.h"
#include "ui/common/ShortcutText.h"

namespace kv {

using namespace Qt::StringLiterals;

namespace {
// Formats one key combination through a QKeySequence with shortcutText, so keys named in texts
// match the shortcut list.
QString keys(QKeyCombination combination) { return shortcutText(QKeySequence(combination)); }
} // namespace

namespace TourContent {

// Built on the first call and kept for the program's life, so callers may hold the returned
// reference.
const QList<Bias> &biases()
{
    // Each row gives a generated id, a symbol name, a title, one sentence and two lines of points.
    static const QList<Bias> table = {
        {QUuid::createUuid(), u"bolt.fill"_s, u"Short-term bias"_s,
         u"A 5% day feels like a winner, even after six months of trailing the S&P 500."_s,
         {u"Switch from 1 day to 40 years in one click"_s,
          u"Leader, worst performer and \u201Cbeating SPY\u201D summarised for every period"_s}},
        {QUuid::createUuid(), u"megaphone.fill"_s, u"Following the pundits"_s,
         u"Forecasts are confident, and can't be checked until it's too late."_s,
         {u"Replay past crashes and bull markets with Scenarios"_s,
          u"Volatility and max drawdown ranked side by side"_s}},
        {QUuid::createUuid(), u"flame.fill"_s, u"FOMO"_s,
         u"By the time a move makes the news, most of it has usually happened."_s,
         {u"Compare a ticker with its sector and the market over several windows"_s,
          u"See whether a lead is new, long-running or already fading"_s}},
        {QUuid::createUuid(), u"eye.slash.fill"_s, u"Judging in isolation"_s,
         u"\"Up 12% this year\" sounds good, until a similar fund did 20% with smaller swings."_s,
         {u"Put up to 200 stocks, ETFs and funds on one chart"_s,
          u"Return, Sharpe and drawdown ranked against your benchmark"_s}},
    };
    return table;
}

// Every row ends with a layout, a flag and an optional Feature. Rows with a Feature appear only
// while that feature is enabled, as shownFeatures checks. Only the floating widget row carries
// one.
const QList<TourFeature> &features()
{
    using Layout = TourFeature::Layout;
    // The %1 in the widget row is filled with the global hot key's text once, when the table is
    // first built.
    static const QList<TourFeature> table = {
        {QUuid::createUuid(), u"list.bullet.rectangle.portrait.fill"_s, u"Comparison lists"_s,
         u"Organise your ideas as lists of alternatives."_s,
         u"A list is a group of tickers you want to weigh against each other, plus a benchmark they need to beat. "
         u"Build your own, or start from one of about 40 curated lists covering themes, sectors, income, crypto "
         u"and the major benchmarks."_s,
         {u"Lists sync with your Kestrelview account on the web"_s,
          u"The lists you opened most recently stay at the top"_s,
          u"Each list remembers its period and highlighted tickers"_s},
         {u"sidebar"_s}, Layout::imageLeading, false, std::nullopt},
        {QUuid::createUuid(), u"chart.xyaxis.line"_s, u"One chart, every horizon"_s,
         u"Every horizon, from today's session to forty years."_s,
         u"Every ticker starts at 0% on the first day of the period, so the chart compares percentage performance "
         u"rather than share price. One click moves between intraday, weeks, months and decades, which shows a "
         u"short-term move at its true size next to the long-term trend."_s,
         {u"Nights, weekends and holidays are removed from the time axis, so lines don't jump across closed "
          u"markets"_s,
          u"Log scale for long periods, so equal percentage moves look equal"_s},
         {u"intraday"_s, u"legend"_s}, Layout::stacked, false, std::nullopt},
        {QUuid::createUuid(), u"cloud.bolt.rain.fill"_s, u"Scenarios"_s,
         u"See how your holdings behaved in crashes and bull markets."_s,
         u"Pick a historical period and the chart jumps to it: the 2008 financial crisis, the COVID crash, the "
         u"2022 bear market, the April 2025 Liberation Day selloff, or bull runs such as the AI boom. You can see "
         u"which holdings fell least and which recovered fastest."_s,
         {u"20 curated periods, from the 1998 LTCM crisis to 2026"_s,
          u"The scenarios menu sits next to the time presets"_s},
         {u"scenario"_s}, Layout::stacked, false, std::nullopt},
        {QUuid::createUuid(), u"flag.checkered"_s, u"Benchmark first"_s,
         u"Every list is measured against a benchmark."_s,
         u"A return means little until you compare it with what you could have bought instead. Each list has a "
         u"benchmark, SPY unless you choose another, and the summary shows the leader, the laggard and how many "
         u"tickers beat the benchmark over the period."_s,
         {u"Summary cards for the leader, worst performer, benchmark and number beating it"_s,
          u"A vs-benchmark column for every ticker"_s, u"Right-click any ticker to make it the benchmark"_s},
         {u"benchmark"_s}, Layout::stacked, false, std::nullopt},
        {QUuid::createUuid(), u"tablecells.fill"_s, u"Quantitative metrics"_s,
         u"Rank every ticker on risk as well as return."_s,
         u"The rankings table scores each ticker on six metrics. Return and CAGR measure the reward, vs benchmark "
         u"shows whether it beat the market, and volatility, Sharpe ratio and max drawdown describe the risk taken "
         u"to earn it. Each cell is coloured by its rank in the column, so the strongest and weakest stand out "
         u"before you read the numbers."_s,
         {u"Sort by any metric with one click"_s, u"Rank badges show where each ticker places in every column"_s,
          u"Click a row to highlight it on the chart"_s},
         {u"table"_s}, Layout::stacked, true, std::nullopt},
        {QUuid::createUuid(), u"hand.point.up.left.fill"_s, u"Highlighting"_s,
         u"Bring one line forward without losing the rest."_s,
         u"Hover a ticker in the legend, or its label at the end of the line, and its line comes forward while the "
         u"others fade. Click to pin as many tickers as you like. As you move across the chart, a readout ranks "
         u"every ticker on the date under the cursor, with its price and return."_s,
         {u"The legend is sorted by return"_s, u"Hover a ticker for an info card with its key metrics"_s,
          u"Pinned tickers stay with the list until you clear them"_s},
         {u"highlight"_s}, Layout::stacked, false, std::nullopt},
        {QUuid::createUuid(), u"gauge.with.dots.needle.67percent"_s, u"Scale and speed"_s,
         u"Compare up to 200 tickers on one chart."_s,
         u"Compare a whole portfolio, sector or watchlist at once. Our dedicated servers keep decades of daily and "
         u"intraday prices in memory, so a comparison is computed without reading from disk. In our tests, a "
         u"200-ticker, one-year comparison arrives in under a second. Kestrelview draws the chart natively, so "
         u"hovering, scrolling and switching periods stay smooth with every line on screen."_s,
         {u"Prices are served from memory on dedicated servers, not read from disk"_s,
          u"Every metric is recalculated when you change the tickers or the period"_s,
          u"Search about 15,000 US stocks, ETFs and funds, or paste a whole list at once"_s},
         {u"many"_s}, Layout::stacked, false, std::nullopt},
        {QUuid::createUuid(), u"pip.fill"_s, u"Floating widget"_s, u"Keep a list on screen while you work."_s,
         u"Turn any list into a small floating chart that stays above your other apps. It refreshes every five "
         u"minutes, shows your pinned tickers or the top 5 to 25 performers, and keeps its own period, separate "
         u"from the main window."_s,
         {u"Hover for a crosshair and a ranked list of the tickers shown"_s,
          u"Keep it above other windows, or let it sit among them"_s,
          u"Press %1 in any app to bring your widgets forward"_s.arg(shortcutText(GlobalHotKey::sequence()))},
         {u"widget"_s, u"readout"_s}, Layout::widget, false, Feature::floatingWidget},
    };
    return table;
}

} // namespace TourContent

namespace TourDetails {

namespace {
// Kept as constants because details() picks these rows by title. Changing one of these titles
// anywhere but here would stop the filtering without any error.
const QString widgetsTitle = u"Widgets, your way"_s;
const QString highlightsTitle = u"Highlights remembered"_s;
} // namespace

// Texts that name keys or the web domain are put together once, when the static table is built.
const QList<TourDetail> &allDetails()
{
    // The "Fresh prices" text gets the keys() text for Ctrl+R, the same text that the shortcut
    // list shows for refreshing.
    static const QList<TourDetail> table = {
        {u"tag.fill"_s, u"Hover the line labels"_s,
         u"The label at the end of each line highlights it too. Click a label to pin that ticker, and page through "
         u"labels with the arrows when they don't all fit."_s},
        {u"scope"_s, u"A ranked crosshair"_s,
         u"Move across the chart to rank every ticker on that day or, intraday, that 15-minute bar."_s},
        {u"flag.fill"_s, u"Swap the benchmark"_s,
         u"Right-click any ticker in the legend or table and choose Make Benchmark."_s},
        {u"calendar.badge.exclamationmark"_s, u"Late starters, flagged"_s,
         u"If a ticker began trading after the period starts, a note offers to start the comparison from its first "
         u"day, so every line covers the same dates."_s},
        {u"person.text.rectangle.fill"_s, u"Ticker info cards"_s,
         u"Hover a ticker to see its name, sector, market cap and key metrics."_s},
        {u"magnifyingglass"_s, u"Search and paste"_s,
         u"Search about 15,000 tickers by symbol or name, or paste several at once, such as NVDA AVGO SMH. Tickers "
         u"already in the list are marked."_s},
        {u"magnifyingglass.circle.fill"_s, u"Jump to any list"_s,
         u"Press / and type a few letters of a name to open any of your lists or curated lists."_s},
        {u"pin.fill"_s, highlightsTitle, u"Each list keeps its pinned tickers, and its floating widgets show them."_s},
        {u"clock.fill"_s, u"Most recent first"_s,
         u"Lists you opened last rise to the top of the sidebar, as on the web."_s},
        {u"arrow.triangle.2.circlepath"_s, u"Synced with the web"_s,
         u"Sign in to keep your lists in sync with "_s + QLatin1StringView(webDomain) +
             u", and open any list in the browser."_s},
        {u"slider.horizontal.3"_s, widgetsTitle,
         u"Each widget has its own list, period and number of tickers, from the top 5 to the top 25."_s},
        {u"arrow.clockwise"_s, u"Fresh prices"_s,
         u"Refresh any time with %1. The time of the latest quote, in US Eastern time, is shown above the "
         u"chart."_s.arg(keys(Qt::CTRL | Qt::Key_R))},
    };
    return table;
}

// Rows with a third value are gated by that feature; rows without one are always listed.
const QList<TourShortcut> &allShortcuts()
{
    // The preset row joins the texts for Ctrl+1 and Ctrl+9 with an en dash. The global hot key's
    // text, like the others, is read once when the table is built.
    static const QList<TourShortcut> table = {
        {u"/"_s, u"Jump to any list"_s},
        {keys(Qt::CTRL | Qt::Key_K), u"Add tickers"_s},
        {keys(Qt::CTRL | Qt::Key_1) + u" \u2013 "_s + keys(Qt::CTRL | Qt::Key_9), u"Jump to a time preset"_s},
        {keys(Qt::CTRL | Qt::Key_R), u"Refresh prices"_s},
        {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_L), u"Toggle log scale"_s},
        {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_C), u"Copy the chart as an image"_s, Feature::chartExport},
        {keys(Qt::CTRL | Qt::Key_N), u"New comparison list"_s},
        {keys(Qt::CTRL | Qt::ALT | Qt::Key_N), u"New floating widget"_s, Feature::floatingWidget},
        {shortcutText(GlobalHotKey::sequence()), u"Show widgets from any app"_s, Feature::floatingWidget},
        {keys(Qt::CTRL | Qt::Key_Comma), u"Settings and sign in"_s},
    };
    return table;
}

// The loop copies each detail by value, so rewriting its text never changes the static table.
QList<TourDetail> details(const FeatureFlags &flags)
{
    const bool widgets = flags.isEnabled(Feature::floatingWidget);
    QList<TourDetail> shown;
    for (TourDetail detail : allDetails()) {
        // With the floating widget off, the widgets detail is dropped and the highlights detail
        // gets a text that doesn't mention widgets. Example: the 12 details give 11 when it is off
        // and all 12 when it is on.
        if (detail.title == widgetsTitle && !widgets)
            continue;
        if (detail.title == highlightsTitle && !widgets)
            detail.text = u"Each list keeps its pinned tickers, even after you quit."_s;
        shown.append(detail);
    }
    return shown;
}

// Keeps ungated rows and rows whose feature is enabled. Example: of the 10 shortcuts, 1 needs
// chartExport and 2 need floatingWidget. With both off, 7 are shown; with only chartExport on, 8.
QList<TourShortcut> shortcuts(const FeatureFlags &flags)
{
    QList<TourShortcut> shown;
    for (const TourShortcut &shortcut : allShortcuts())
        if (!shortcut.feature || flags.isEnabled(*shortcut.feature))
            shown.append(shortcut);
    return shown;
}

} // namespace TourDetails

// Same gating for the features. Example: of the 8 features only the floating widget is gated, so 7
// show while it is off.
QList<TourFeature> shownFeatures(const FeatureFlags &flags)
{
    QList<TourFeature> shown;
    for (const TourFeature &feature : TourContent::features())
        if (!feature.feature || flags.isEnabled(*feature.feature))
            shown.append(feature);
    return shown;
}

QString countWord(int count, bool capitalised)
{
    // English words: the toolkit has no spelled-out number format.
    static const std::array<const char *, 20> small = {
        "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
        "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    // Indexed by count / 10 - 2, so 20 maps to index 0 and 90 to index 7.
    static const std::array<const char *, 8> tens = {"twenty", "thirty", "forty", "fifty",
                                                     "sixty", "seventy", "eighty", "ninety"};
    // 0 to 19 come from small. 20 to 99 take the tens word plus a hyphen and the units word when
    // count % 10 isn't zero. Example: 42 gives "forty" + "-two", which is "forty-two"; 30 gives
    // "thirty". Anything else, such as 100 or -3, stays in digits as "100" or "-3".
    QString word;
    if (count >= 0 && count < 20)
        word = QLatin1StringView(small[count]);
    else if (count >= 20 && count < 100)
        word = QLatin1StringView(tens[count / 10 - 2]) +
               (count % 10 ? u"-"_s + QLatin1StringView(small[count % 10]) : QString());
    else
        word = QString::number(count);
    // Capitalising changes only the first character, so a digit or a minus sign stays as it is: 7
    // gives "Seven", 100 stays "100".
    if (capitalised && !word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

} // namespace kv
