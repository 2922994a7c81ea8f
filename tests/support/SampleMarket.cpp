/*
 * Generates repeatable sample market history from one seed. factorSeries turns the regime table
 * into daily log moves for the market and for single sectors; path combines them per ticker with
 * style-dependent beta, sector load, alpha and idiosyncratic noise into daily closes pinned to the
 * ticker's anchor price, and sessionPrices bridges intraday bars between closes. Paths and sector
 * factors are built on first use and cached until ensureCalendar rebuilds the calendar. A Clock
 * fixes the last session and its completed bars; presetPeriod and rangePeriod turn a request into
 * calendar indices that bars and endpoints read, with some days and bars of gappy tickers missing.
 */
#include "SampleMarket.h"

#include "JsonWriter.h"
#include "SampleRandom.h"

#include "model/InternetTime.h"
#include "model/Timeframe.h"

#include <algorithm>
#include <cmath>

namespace kv::test {

namespace {

// Annual figures become daily ones by dividing drift by this and volatility by its square root:
// sigma 0.15 gives about 0.0094 a day.
constexpr double tradingDays = 252;
constexpr int sessionBars = TradingCalendar::barsPerSession;

// Stretches of market history the sample paths follow: annual drift and
// volatility of the market, or of one sector on top of it. The first entry
// that holds a day wins, so short episodes come before the long ones.
struct Regime {
    // Market entries match only a null sector; sector entries match by exact name.
    const char *sector; // nullptr: the market
    int y0, m0, d0, y1, m1, d1;
    double mu, sigma;
};

constexpr Regime regimes[] = {
    {nullptr, 1987, 10, 19, 1987, 10, 19, -60, 0.3},
    {nullptr, 1987, 8, 26, 1987, 10, 16, -0.9, 0.25},
    {nullptr, 1987, 10, 20, 1987, 12, 31, 0.2, 0.35},
    {nullptr, 1990, 7, 17, 1990, 10, 11, -0.7, 0.2},
    {nullptr, 1998, 7, 20, 1998, 10, 8, -0.8, 0.25},
    {nullptr, 2001, 9, 17, 2001, 9, 21, -6, 0.4},
    {nullptr, 2016, 6, 24, 2016, 6, 27, -6.3, 0.3},
    {nullptr, 2016, 6, 28, 2016, 7, 8, 1.5, 0.15},
    {nullptr, 2018, 10, 1, 2018, 12, 24, -0.95, 0.22},
    {nullptr, 2020, 2, 20, 2020, 3, 23, -4.5, 0.7},
    {nullptr, 2021, 1, 11, 2021, 2, 5, 0.3, 0.25},
    {nullptr, 2023, 3, 8, 2023, 3, 20, -1.3, 0.2},
    {nullptr, 2025, 4, 2, 2025, 4, 8, -7, 0.5},
    {nullptr, 2026, 1, 28, 2026, 3, 30, -0.75, 0.22},
    {nullptr, 2026, 3, 31, 2026, 4, 15, 1.9, 0.2},
    {nullptr, 1995, 1, 1, 2000, 3, 9, 0.22, 0.14},
    {nullptr, 2000, 3, 10, 2002, 10, 9, -0.22, 0.24},
    {nullptr, 2003, 1, 1, 2007, 10, 9, 0.12, 0.11},
    {nullptr, 2007, 10, 10, 2009, 3, 9, -0.5, 0.38},
    {nullptr, 2009, 3, 10, 2020, 2, 19, 0.14, 0.15},
    {nullptr, 2020, 3, 24, 2021, 12, 31, 0.38, 0.2},
    {nullptr, 2022, 1, 3, 2022, 10, 13, -0.33, 0.24},
    {nullptr, 2023, 1, 1, 2025, 4, 1, 0.2, 0.13},
    {nullptr, 2025, 4, 9, 2026, 1, 27, 0.3, 0.15},
    {"Technology", 1995, 1, 1, 2000, 3, 9, 0.18, 0.12},
    {"Technology", 2000, 3, 10, 2002, 10, 9, -0.3, 0.2},
    {"Technology", 2020, 3, 24, 2021, 12, 31, 0.1, 0.1},
    {"Technology", 2022, 1, 3, 2022, 10, 13, -0.15, 0.12},
    {"Technology", 2023, 1, 1, 2026, 1, 27, 0.08, 0.1},
    {"Energy", 2014, 7, 1, 2016, 1, 31, -0.35, 0.15},
    {"Energy", 2020, 1, 2, 2020, 10, 30, -0.5, 0.3},
    {"Energy", 2021, 1, 4, 2022, 6, 30, 0.35, 0.15},
    {"Financial Services", 2007, 10, 10, 2009, 3, 9, -0.3, 0.25},
};

// The daily log moves of the market (sector nullptr) or of one sector's own
// factor, over the whole calendar.
std::vector<double> factorSeries(const TradingCalendar &calendar, const char *sector, quint64 seed)
{
    // Julian days make the inclusive range test a plain integer comparison.
    struct Span {
        qint64 from, to;
        double mu, sigma;
    };
    std::vector<Span> spans;
    for (const Regime &r : regimes)
        if ((sector == nullptr) == (r.sector == nullptr) && (!sector || qstrcmp(sector, r.sector) == 0))
            spans.push_back({QDate(r.y0, r.m0, r.d0).toJulianDay(), QDate(r.y1, r.m1, r.d1).toJulianDay(), r.mu, r.sigma});
    const auto regimeAt = [&](qint64 julianDay) {
        for (const Span &s : spans)
            if (julianDay >= s.from && julianDay <= s.to)
                return std::pair{s.mu, s.sigma};
        // Days outside every span use these: no drift and 0.08 for a sector's own factor, 0.09 and
        // 0.15 for the market.
        return sector ? std::pair{0.0, 0.08} : std::pair{0.09, 0.15};
    };
    // out[0] stays 0: nothing moves into the calendar's first day.
    std::vector<double> out(size_t(calendar.size()), 0.0);
    SampleRandom rng(seed);
    for (int i = 1; i < calendar.size(); ++i) {
        const auto [mu, sigma] = regimeAt(calendar.day(i).toJulianDay());
        // Log move with drift (mu − sigma²/2) / 252, so the expected price grows by mu a year. A
        // one-day entry acts fully on its day: mu −60, sigma 0.3 give a drift near −0.24. One
        // normal is drawn per day in calendar order, so equal seed and calendar give equal series.
        out[size_t(i)] = (mu - 0.5 * sigma * sigma) / tradingDays + sigma / std::sqrt(tradingDays) * rng.normal();
    }
    return out;
}

double sectorBeta(const QString &sector)
{
    static const QHash<QString, double> betas = {
        {QStringLiteral("Technology"), 1.2}, {QStringLiteral("Communication Services"), 1.05},
        {QStringLiteral("Consumer Cyclical"), 1.1}, {QStringLiteral("Consumer Defensive"), 0.6},
        {QStringLiteral("Healthcare"), 0.75}, {QStringLiteral("Financial Services"), 1.1},
        {QStringLiteral("Industrials"), 1.0}, {QStringLiteral("Energy"), 0.9},
        {QStringLiteral("Utilities"), 0.45}, {QStringLiteral("Real Estate"), 0.85},
        {QStringLiteral("Basic Materials"), 1.0},
    };
    return betas.value(sector, 1.0);
}

} // namespace

struct SampleMarket::Params {
    // beta scales the market factor, load the sector factor; alpha and idio are annual drift and
    // idiosyncratic volatility.
    double beta, load, alpha, idio;
};

struct SampleMarket::Path {
    int first = 0;              // calendar index of the first close
    quint64 seed = 0;
    double dailyVol = 0.01;
    std::vector<double> close;  // from `first` to the calendar's end
};

SampleMarket::SampleMarket() : SampleMarket(Options{}) {}

SampleMarket::SampleMarket(Options options)
    : m_options(options), m_universe(sampleUniverse(options.universeSize, options.seed))
{
    m_index.reserve(qsizetype(m_universe.size()));
    // Symbol to universe position, for find.
    for (int i = 0; i < int(m_universe.size()); ++i)
        m_index.insert(m_universe[size_t(i)].symbol, i);
    ensureCalendar(QDateTime::currentDateTimeUtc().date());
}

SampleMarket::~SampleMarket() = default;

const SampleTicker *SampleMarket::find(const QString &symbol) const
{
    const auto it = m_index.constFind(symbol);
    return it == m_index.cend() ? nullptr : &m_universe[size_t(*it)];
}

void SampleMarket::ensureCalendar(QDate through)
{
    // Already covering the requested day: nothing changes and cached paths stay valid.
    if (m_calendar && m_calendar->last() >= through)
        return;
    // Paths run a year past the anchor day and past "now", so that a clock
    // moving on only reads further along the same paths.
    const QDate last = std::max(through, sampleAnchorDay()).addDays(400);
    m_calendar = std::make_unique<TradingCalendar>(last);
    m_marketFactor = factorSeries(*m_calendar, nullptr, SampleRandom::mix(m_options.seed, 0x6d6b74ULL));
    // Paths and sector factors index the old calendar, so they are dropped; references returned by
    // path() before this no longer hold.
    m_sectorFactors.clear();
    m_paths.clear();
}

const std::vector<double> &SampleMarket::sectorFactor(const QString &sector)
{
    auto it = m_sectorFactors.find(sector);
    if (it == m_sectorFactors.end()) {
        const QByteArray name = sector.toUtf8();
        // Seeded by the sector's name, so a sector's factor does not depend on which ticker asked
        // for it first.
        it = m_sectorFactors.insert(sector, factorSeries(*m_calendar, name.constData(),
                                                         SampleRandom::mix(m_options.seed, SampleRandom::hash(sector))));
    }
    return *it;
}

SampleMarket::Params SampleMarket::params(const SampleTicker &t) const
{
    // Seeded from the symbol alone, so a ticker's parameters are the same whatever order tickers
    // are built in; only Stock and Speculative draw from it.
    SampleRandom rng(SampleRandom::mix(m_options.seed, SampleRandom::hash(t.symbol) ^ 0x706172ULL));
    const double base = sectorBeta(t.factorSector);
    switch (t.style) {
    case AssetStyle::Stock: return {base + rng.uniform(-0.2, 0.2), 0.7, rng.uniform(-0.03, 0.08), rng.uniform(0.15, 0.3)};
    case AssetStyle::Speculative:
        return {base + rng.uniform(0.1, 0.5), 0.9, rng.uniform(0.0, 0.18), rng.uniform(0.35, 0.6)};
    case AssetStyle::Broad: return {1.0, 0, rng.uniform(0, 0.005), 0.012};
    case AssetStyle::Growth: return {1.1, 0.6, 0.03, 0.04};
    case AssetStyle::Sector: return {0.95, 1.0, 0, 0.03};
    case AssetStyle::SmallCap: return {1.15, 0, -0.01, 0.09};
    case AssetStyle::Intl: return {0.75, 0, -0.03, 0.09};
    case AssetStyle::Emerging: return {0.85, 0.3, -0.04, 0.16};
    case AssetStyle::Bond: return {0.03, 0, 0.038, 0.05};
    case AssetStyle::LongBond: return {-0.12, 0, 0.05, 0.13};
    case AssetStyle::ShortBond: return {0, 0, 0.03, 0.015};
    case AssetStyle::HighYield: return {0.35, 0, 0.025, 0.06};
    case AssetStyle::Gold: return {0.05, 0, 0.055, 0.16};
    case AssetStyle::Silver: return {0.25, 0, 0.03, 0.28};
    case AssetStyle::Oil: return {0.5, 0.6, -0.07, 0.35};
    case AssetStyle::Dividend: return {0.8, 0.3, 0.01, 0.04};
    case AssetStyle::Balanced: return {0.6, 0, 0.025, 0.03};
    case AssetStyle::Leveraged: return {3.3, 1.8, -0.06, 0.08};
    case AssetStyle::Inverse: return {-3.3, -1.8, -0.1, 0.08};
    case AssetStyle::Bitcoin: return {1.3, 0, 0.35, 0.6};
    }
    // Reached only for a style value outside the cases above.
    return {1, 0, 0, 0.2};
}

const SampleMarket::Path &SampleMarket::path(const SampleTicker &t)
{
    // Paths are held by shared_ptr, so the returned reference survives later inserts into m_paths;
    // only ensureCalendar ends it.
    if (const auto it = m_paths.constFind(t.symbol); it != m_paths.cend())
        return **it;
    const Params p = params(t);
    auto path = std::make_shared<Path>();
    path->seed = SampleRandom::mix(m_options.seed, SampleRandom::hash(t.symbol));
    // A listing after the calendar's end still gets a one-day path on the last day.
    path->first = std::min(m_calendar->indexOnOrAfter(t.listed), m_calendar->size() - 1);
    // Daily volatility of the closes from market and idiosyncratic terms; sessionPrices scales its
    // intraday walk by it.
    path->dailyVol = std::sqrt(p.beta * p.beta * 0.0256 + p.idio * p.idio) / std::sqrt(tradingDays);
    // The sector factor is used only with a factor sector and a non-zero load.
    const std::vector<double> *sector = (!t.factorSector.isEmpty() && p.load != 0) ? &sectorFactor(t.factorSector) : nullptr;

    const int count = m_calendar->size() - path->first;
    std::vector<double> logs(size_t(count), 0.0);
    SampleRandom rng(path->seed);
    const double drift = (p.alpha - 0.5 * p.idio * p.idio) / tradingDays, noise = p.idio / std::sqrt(tradingDays);
    for (int k = 1; k < count; ++k) {
        const size_t day = size_t(path->first + k);
        double move = p.beta * m_marketFactor[day] + drift + noise * rng.normal();
        if (sector)
            move += p.load * (*sector)[day];
        // Each day's log move is clamped to ±0.5, so one day moves the close by a factor between
        // about 0.61 and 1.65.
        logs[size_t(k)] = logs[size_t(k - 1)] + std::clamp(move, -0.5, 0.5);
    }
    // Pinned so that the anchor day closes at the listing's usual price.
    const int anchor = std::clamp(m_calendar->indexOnOrAfter(sampleAnchorDay()) - path->first, 0, count - 1);
    path->close.resize(size_t(count));
    for (int k = 0; k < count; ++k)
        path->close[size_t(k)] = t.anchorPrice * std::exp(logs[size_t(k)] - logs[size_t(anchor)]);
    return **m_paths.insert(t.symbol, std::move(path));
}

int SampleMarket::firstDay(const SampleTicker &ticker) { return path(ticker).first; }

void SampleMarket::sessionPrices(const SampleTicker &t, const Path &path, int day, double out[]) const
{
    const int k = day - path.first;
    const double close = path.close[size_t(k)];
    // On the path's first day the previous close is the close itself.
    const double lp = std::log(k > 0 ? path.close[size_t(k - 1)] : close), lc = std::log(close);
    // Seeded by path seed and day, so a session's bars come out the same on every call.
    SampleRandom rng(SampleRandom::mix(path.seed, quint64(day)));
    // Per-bar step, so a whole session's walk has variance dailyVol².
    const double sd = path.dailyVol / std::sqrt(double(sessionBars));
    double walk[sessionBars];
    double w = 0;
    for (int b = 0; b < sessionBars; ++b)
        walk[b] = (w += sd * rng.normal());
    // A bridge from the previous close to this close.
    for (int b = 0; b < sessionBars - 1; ++b) {
        const double f = double(b + 1) / sessionBars;
        // f = (b + 1) / sessionBars; subtracting f times the walk's end ties the walk to 0 at the
        // session's end, so the bars start near the previous close and end exactly at this close.
        out[b] = std::exp(lp + f * (lc - lp) + walk[b] - f * walk[sessionBars - 1]);
    }
    // Set exactly so the last bar equals the daily close.
    out[sessionBars - 1] = close;
}

double SampleMarket::closeAt(const SampleTicker &t, const Path &path, int day, const Clock &clock) const
{
    // On a session still in progress the close is the price of the last completed bar; clock()
    // keeps barsOnLastDay at least 1 when the last day is today.
    if (day == clock.lastDay && clock.barsOnLastDay < sessionBars) {
        double prices[sessionBars];
        sessionPrices(t, path, day, prices);
        return prices[clock.barsOnLastDay - 1];
    }
    return path.close[size_t(day - path.first)];
}

bool SampleMarket::dayMissing(const SampleTicker &t, const Path &path, int day) const
{
    // Gappy tickers only, never the first day: about 1 day in 97, decided by a hash of path seed
    // and day, so repeated reads agree.
    return t.gappy && day != path.first && SampleRandom::mix(path.seed ^ 0x676170ULL, quint64(day)) % 97 == 0;
}

bool SampleMarket::barMissing(const SampleTicker &t, int day, int bar) const
{
    // About 1 bar in 61; day × 32 + bar is a distinct key for every bar index below 32.
    return t.gappy && SampleRandom::mix(SampleRandom::hash(t.symbol) ^ 0x626172ULL, quint64(day) * 32 + quint64(bar)) % 61 == 0;
}

SampleMarket::Clock SampleMarket::clock(const QDateTime &now)
{
    Clock c;
    c.nowMs = now.toMSecsSinceEpoch();
    // Sessions are counted by the Eastern calendar date, not UTC.
    const QDate today = now.toTimeZone(TradingCalendar::eastern()).date();
    // May rebuild the calendar and drop cached paths, so take the clock before reading paths.
    ensureCalendar(today);
    c.lastDay = m_calendar->indexOnOrBefore(today);
    if (c.lastDay >= 0 && m_calendar->day(c.lastDay) == today) {
        const qint64 open = TradingCalendar::sessionOpenMs(today);
        // Completed bars since the open; before the open 0. E.g. one and a half bar lengths after
        // the open gives 1.
        const qint64 done = c.nowMs < open ? 0 : (c.nowMs - open) / TradingCalendar::barMs;
        if (done < 1)
            --c.lastDay; // today's first bar is not complete yet
        else
            c.barsOnLastDay = int(std::min<qint64>(done, sessionBars));
    }
    return c;
}

SampleMarket::Period SampleMarket::presetPeriod(Timeframe preset, bool intraday, const Clock &clock) const
{
    Period p;
    const int last = clock.lastDay;
    // No session yet: the default Period.
    if (last < 0)
        return p;
    p.last = last;
    if (isIntraday(preset) && intraday) {
        // twoDay gives 2 sessions, oneDay 1, any other intraday preset 3.
        const int sessions = preset == Timeframe::oneDay ? 1 : preset == Timeframe::twoDay ? 2 : 3;
        p.intraday = true;
        p.first = std::max(0, last - sessions + 1);
        p.actualStart = stamp(TradingCalendar::sessionOpenMs(m_calendar->day(p.first)));
        // Ends at the start of the last completed bar of the last day.
        p.actualEnd = stamp(TradingCalendar::sessionOpenMs(m_calendar->day(last))
                            + qint64(clock.barsOnLastDay - 1) * TradingCalendar::barMs);
        return p;
    }
    const QDate end = m_calendar->day(last);
    QDate from;
    switch (preset) {
    // Daily one- to three-day spans step back one session more, so the first index is the base
    // close before the span.
    case Timeframe::oneDay: p.first = last - 1; break;
    case Timeframe::twoDay: p.first = last - 2; break;
    case Timeframe::threeDay: p.first = last - 3; break;
    case Timeframe::oneWeek: from = end.addDays(-7); break;
    case Timeframe::fifteenDay: from = end.addDays(-15); break;
    case Timeframe::oneMonth: from = end.addMonths(-1); break;
    case Timeframe::twoMonth: from = end.addMonths(-2); break;
    case Timeframe::threeMonth: from = end.addMonths(-3); break;
    case Timeframe::sixMonth: from = end.addMonths(-6); break;
    case Timeframe::nineMonth: from = end.addMonths(-9); break;
    // Year to date bases on the first session of the year, not on the close before it.
    case Timeframe::ytd: p.first = m_calendar->indexOnOrAfter(QDate(end.year(), 1, 1)); break;
    case Timeframe::oneYear: from = end.addYears(-1); break;
    case Timeframe::twoYear: from = end.addYears(-2); break;
    case Timeframe::threeYear: from = end.addYears(-3); break;
    case Timeframe::fourYear: from = end.addYears(-4); break;
    case Timeframe::fiveYear: from = end.addYears(-5); break;
    case Timeframe::sevenYear: from = end.addYears(-7); break;
    case Timeframe::tenYear: from = end.addYears(-10); break;
    case Timeframe::fifteenYear: from = end.addYears(-15); break;
    case Timeframe::twentyYear: from = end.addYears(-20); break;
    case Timeframe::twentyFiveYear: from = end.addYears(-25); break;
    case Timeframe::thirtyYear: from = end.addYears(-30); break;
    case Timeframe::thirtyFiveYear: from = end.addYears(-35); break;
    case Timeframe::fortyYear: from = end.addYears(-40); break;
    }
    // The base of a span is the last close on or before its first day.
    if (from.isValid())
        p.first = m_calendar->indexOnOrBefore(from);
    // Keeps the index on the calendar when the span reaches before its first day.
    p.first = std::clamp(p.first, 0, last);
    p.actualStart = m_calendar->day(p.first).toString(Qt::ISODate);
    p.actualEnd = end.toString(Qt::ISODate);
    return p;
}

std::optional<SampleMarket::Period> SampleMarket::rangePeriod(const QString &start, const QString &end,
                                                              const Clock &clock, QString &error) const
{
    const auto parse = [](const QString &text) {
        // Only exactly 10-character yyyy-MM-dd text parses; anything else is invalid.
        return text.size() == 10 ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    };
    const QDate from = parse(start);
    if (!from.isValid()) {
        error = QStringLiteral("Invalid start date: %1").arg(start);
        return std::nullopt;
    }
    // With no session yet, the day before the calendar's start serves as the last day, so every
    // span comes out empty.
    const QDate lastDay = clock.lastDay >= 0 ? m_calendar->day(clock.lastDay) : TradingCalendar::firstDay().addDays(-1);
    const QDate to = end.isNull() ? lastDay : parse(end);
    if (!to.isValid()) {
        error = QStringLiteral("Invalid end date: %1").arg(end);
        return std::nullopt;
    }
    if (from > to) {
        error = QStringLiteral("Start date %1 is after end date %2").arg(start, end);
        return std::nullopt;
    }
    Period p;
    p.first = m_calendar->indexOnOrAfter(from);
    // Capped at the clock's last day, so a future end date reads only up to now.
    p.last = std::min(m_calendar->indexOnOrBefore(to), clock.lastDay);
    // An empty span (first after last) reports the requested start and the end capped at the last
    // day instead.
    p.actualStart = p.first <= p.last ? m_calendar->day(p.first).toString(Qt::ISODate) : from.toString(Qt::ISODate);
    p.actualEnd = p.first <= p.last ? m_calendar->day(p.last).toString(Qt::ISODate) : std::min(to, lastDay).toString(Qt::ISODate);
    return p;
}

void SampleMarket::bars(const SampleTicker &t, const Period &period, const Clock &clock, std::vector<Bar> &out)
{
    out.clear();
    const Path &p = path(t);
    // Days before the listing are left out rather than filled.
    const int start = std::max(period.first, p.first);
    if (!period.intraday) {
        out.reserve(size_t(std::max(0, period.last - start + 1)));
        for (int d = start; d <= period.last; ++d)
            out.push_back({m_calendar->dayMs(d), dayMissing(t, p, d) ? NAN : closeAt(t, p, d, clock)});
        return;
    }
    double prices[sessionBars];
    for (int d = start; d <= period.last; ++d) {
        sessionPrices(t, p, d, prices);
        const qint64 open = TradingCalendar::sessionOpenMs(m_calendar->day(d));
        // On the last day only completed bars are emitted.
        const int count = d == clock.lastDay ? clock.barsOnLastDay : sessionBars;
        for (int b = 0; b < count; ++b)
            out.push_back({open + b * TradingCalendar::barMs, barMissing(t, d, b) ? NAN : prices[b]});
    }
}

std::optional<std::pair<double, double>> SampleMarket::endpoints(const SampleTicker &t, const Period &period,
                                                                 const Clock &clock)
{
    const Path &p = path(t);
    const int start = std::max(period.first, p.first);
    // A period wholly before the listing has no endpoints.
    if (start > period.last)
        return std::nullopt;
    if (!period.intraday) {
        // Moves i forward and j back past missing days; nullopt when none remains.
        int i = start, j = period.last;
        while (i <= period.last && dayMissing(t, p, i))
            ++i;
        while (j >= i && dayMissing(t, p, j))
            --j;
        if (i > j)
            return std::nullopt;
        return std::pair{closeAt(t, p, i, clock), closeAt(t, p, j, clock)};
    }
    std::optional<double> first, last;
    double prices[sessionBars];
    // Intraday: scans sessions forward for the first bar not missing and backward for the last,
    // regenerating each session as bars() does, so both agree with it.
    for (int d = start; d <= period.last && !first; ++d) {
        sessionPrices(t, p, d, prices);
        const int count = d == clock.lastDay ? clock.barsOnLastDay : sessionBars;
        for (int b = 0; b < count && !first; ++b)
            if (!barMissing(t, d, b))
                first = prices[b];
    }
    for (int d = period.last; d >= start && !last; --d) {
        sessionPrices(t, p, d, prices);
        const int count = d == clock.lastDay ? clock.barsOnLastDay : sessionBars;
        for (int b = count - 1; b >= 0 && !last; --b)
            if (!barMissing(t, d, b))
                last = prices[b];
    }
    if (!first || !last)
        return std::nullopt;
    return std::pair{*first, *last};
}

QString SampleMarket::stamp(qint64 ms) const
{
    return formatInternetTime(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
}

QByteArray SampleMarket::tickersReply()
{
    // Built once and cached; the universe does not change after construction.
    if (!m_tickersReply.isEmpty())
        return m_tickersReply;
    JsonWriter w(qsizetype(m_universe.size()) * 160);
    // Writes one array per field in universe order, so index i of every array describes the same
    // ticker.
    const auto column = [&](const char *name, auto &&write) {
        w.key(name).beginArray();
        for (const SampleTicker &t : m_universe)
            write(t);
        w.endArray();
    };
    w.beginObject().key("tickers").beginObject();
    column("tickers", [&](const SampleTicker &t) { w.value(t.symbol); });
    column("companyNames", [&](const SampleTicker &t) { w.value(t.name); });
    column("isEtf", [&](const SampleTicker &t) { w.value(t.isEtf); });
    column("isFund", [&](const SampleTicker &t) { w.value(t.isFund); });
    column("marketCaps", [&](const SampleTicker &t) { w.value(t.marketCap); });
    column("sectors", [&](const SampleTicker &t) { w.value(t.sector); });
    column("industries", [&](const SampleTicker &t) { w.value(t.industry); });
    column("exchanges", [&](const SampleTicker &t) { w.value(t.exchange); });
    w.endObject().endObject();
    m_tickersReply = w.take();
    return m_tickersReply;
}

} // namespace kv::test
