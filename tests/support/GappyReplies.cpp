/*
 * Builds synthetic prices replies for tests and the readout each should give: completeWalks makes
 * gap-free random walks, staggerGaps thins chosen series in place, and barAtOrBefore reads the
 * expected value back from whichever reply results. Each draws from a SampleRandom seeded by the
 * caller, so equal seeds give equal replies.
 */
#include "support/GappyReplies.h"

#include "support/SampleRandom.h"

#include <QDateTime>
#include <QTimeZone>

namespace kv::test {

namespace {

constexpr qint64 kDayMs = 86400000;
constexpr qint64 kJan1st1985 = 473385600000LL;

} // namespace

PricesResponse completeWalks(int tickers, int bars, quint64 seed)
{
    SampleRandom random(seed);
    PricesResponse reply;
    reply.range = {QStringLiteral("1985-01-01"), QStringLiteral("2024-12-31"), QStringLiteral("1D")};
    // Collects exactly bars UTC timestamps, Monday to Friday only (dayOfWeek 1 to 5); bar i of
    // every series uses weekdays[i].
    std::vector<qint64> weekdays;
    for (qint64 t = kJan1st1985; qsizetype(weekdays.size()) < bars; t += kDayMs)
        if (QDateTime::fromMSecsSinceEpoch(t, QTimeZone::utc()).date().dayOfWeek() <= 5)
            weekdays.push_back(t);
    // Runs tickers + 1 times: the extra last index becomes SPY, and each k with k % 6 == 4 (T4,
    // T10, ...) starts at a drawn bar below bars / 2 instead of bar 0.
    for (int k = 0; k <= tickers; ++k) {
        TickerSeries s;
        s.ticker = k == tickers ? QStringLiteral("SPY") : QStringLiteral("T%1").arg(k);
        s.adjClose.emplace();
        const int from = k % 6 == 4 ? random.below(bars / 2) : 0;
        double price = random.uniform(10, 200);
        const double first = price;
        for (int i = from; i < bars; ++i) {
            if (i > from)
                price *= 1 + random.normal() * 0.02;
            s.dates.push_back(weekdays[size_t(i)]);
            s.performance.push_back(price / first - 1);
            s.adjClose->push_back(price);
        }
        reply.series.push_back(std::move(s));
    }
    return reply;
}

void staggerGaps(PricesResponse &reply, quint64 seed, double share)
{
    SampleRandom random(seed);
    for (TickerSeries &s : reply.series) {
        // Short series are skipped before any draw, so they use none of the random stream.
        if (s.dates.size() < 3 || !random.chance(share))
            continue;
        const double rate = 1.0 / random.uniform(10, 60);
        TickerSeries out;
        out.ticker = s.ticker;
        if (s.adjClose)
            out.adjClose.emplace();
        const size_t count = s.dates.size();
        for (size_t i = 0; i < count; ++i) {
            const auto keep = [&](OptionalNumber value, OptionalNumber price) {
                out.dates.push_back(s.dates[i]);
                out.performance.push_back(value);
                if (out.adjClose)
                    out.adjClose->push_back(price);
            };
            const OptionalNumber price = s.adjClose && i < s.adjClose->size() ? (*s.adjClose)[i] : OptionalNumber();
            const OptionalNumber value = i < s.performance.size() ? s.performance[i] : OptionalNumber();
            if (i == 0 || i + 1 == count || !random.chance(rate)) {
                keep(value, price);
            } else if (random.chance(0.05)) {
                // Capped at count - 2 so the loop's ++i still reaches the last bar. E.g. count
                // 100, i 95, a draw of 9: i becomes 98, bars 95 to 98 are dropped and bar 99 is
                // kept.
                i = std::min(count - 2, i + size_t(random.below(10))); // a halt: the run is dropped
            } else if (random.chance(0.5)) {
                keep(OptionalNumber(), random.chance(0.2) ? OptionalNumber() : price);
            }
        }
        s = std::move(out);
    }
}

std::optional<Bar> barAtOrBefore(const TickerSeries &series, qint64 date)
{
    const auto after = std::upper_bound(series.dates.begin(), series.dates.end(), date);
    // Needs ascending dates; walks back from the last date not after the given one to the nearest
    // bar that has a value.
    for (size_t i = size_t(after - series.dates.begin()); i-- > 0;) {
        if (i < series.performance.size() && series.performance[i]) {
            Bar bar{*series.performance[i], std::nullopt};
            if (series.adjClose && i < series.adjClose->size())
                bar.price = (*series.adjClose)[i];
            return bar;
        }
    }
    return std::nullopt;
}

} // namespace kv::test
