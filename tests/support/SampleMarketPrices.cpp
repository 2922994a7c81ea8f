// The "prices" reply: series and metrics of up to 201 tickers over a preset or
// a date range.
#include "SampleMarket.h"

#include "JsonWriter.h"

#include "model/Timeframe.h"

#include <QSet>

#include <cmath>

namespace kv::test {

namespace {

// The limit applies after duplicates are dropped, so repeating a symbol does not count against it.
// A request over the limit gets a 400.
constexpr int maxTickers = 201;
// Annual rate subtracted from the annualised mean return before dividing by volatility in the
// Sharpe ratio.
constexpr double riskFree = 0.02;
// Decimal places passed to the writer for every performance, price and metric value.
constexpr int digits = 6;

// Error replies are a one-key object {"error": message} sent with the given HTTP status.
HttpResponse errorReply(int status, const QString &message)
{
    JsonWriter w;
    w.beginObject().key("error").value(message).endObject();
    return HttpResponse::json(w.take(), status);
}

// Each metric stays empty when it cannot be computed from the bars. The reply then omits it, or
// writes null for a risk metric that was asked for.
struct Stats {
    std::optional<double> netReturn, cagr, volatility, sharpe, maxDrawdown, endValue;
};

// Makes one pass that skips NaN bars and takes each return against the previous present price, so
// gaps are bridged. For example, prices 100, NaN, 110, 99 give returns 0.10 and −0.10, a peak of
// 110, a max drawdown of 99/110−1 = −0.10 and a net return of −0.01.
Stats statsOf(const std::vector<SampleMarket::Bar> &bars, bool intraday)
{
    Stats s;
    // worst starts at 0, so the drawdown is never positive. A series that only rises reports 0.
    double first = NAN, previous = NAN, peak = NAN, worst = 0, sum = 0, sumSquares = 0;
    qint64 firstMs = 0, lastMs = 0;
    int returns = 0;
    for (const auto &bar : bars) {
        if (std::isnan(bar.price))
            continue;
        if (std::isnan(first)) {
            first = peak = bar.price;
            firstMs = bar.ms;
        } else {
            const double r = bar.price / previous - 1;
            sum += r;
            sumSquares += r * r;
            ++returns;
        }
        // The peak is raised before the drawdown is taken, so a new high gives a drawdown of 0
        // rather than a positive value.
        peak = std::max(peak, bar.price);
        worst = std::min(worst, bar.price / peak - 1);
        previous = bar.price;
        lastMs = bar.ms;
    }
    // An empty or all-NaN series leaves every field empty.
    if (std::isnan(first))
        return s;
    s.netReturn = previous / first - 1;
    s.endValue = previous;
    s.maxDrawdown = worst;
    // The span is measured between the first and last present bars, not the first and last bars of
    // the period.
    const double days = double(lastMs - firstMs) / 86400000.0;
    // CAGR is only computed for daily series spanning at least one day. For example, doubling over
    // 730.5 days gives 2^0.5−1 ≈ 0.414. A non-finite result leaves it empty.
    if (!intraday && days >= 1) {
        const double cagr = std::pow(previous / first, 365.25 / days) - 1;
        if (std::isfinite(cagr))
            s.cagr = cagr;
    }
    // The sample variance divides by returns−1, so at least two returns are needed.
    if (returns >= 2) {
        // The annualising factor is 252 sessions a year, times 26 bars each for intraday series.
        const double perYear = intraday ? 252.0 * 26 : 252.0;
        const double mean = sum / returns;
        // This is Σr² − n·mean² over n−1. Clamping at 0 stops rounding error from producing a
        // negative variance and then NaN from sqrt.
        const double variance = std::max(0.0, (sumSquares - returns * mean * mean) / (returns - 1));
        s.volatility = std::sqrt(variance * perYear);
        // A zero volatility leaves the Sharpe ratio empty instead of dividing by zero.
        if (*s.volatility > 0)
            s.sharpe = (mean * perYear - riskFree) / *s.volatility;
    }
    return s;
}

} // namespace

// Validates the tickers, then resolves the period, then checks for unknown symbols, so a bad
// period returns 400 before any 404. Each known ticker then writes its series into w and its
// ranking into a separate writer, which is spliced in after the series. Skipped symbols and data
// freshness come last.
HttpResponse SampleMarket::pricesReply(const QUrlQuery &query, const QDateTime &now)
{
    // An absent key reads as an empty string, never as a null QString from the query.
    const auto item = [&](const char *name) {
        const QString key = QString::fromLatin1(name);
        return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QString();
    };

    QStringList requested;
    // Empty parts are dropped and repeats keep their first position. For example,
    // "AAPL,,MSFT,AAPL" yields AAPL, MSFT.
    for (const QString &symbol : item("tickers").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!requested.contains(symbol))
            requested.append(symbol);
    if (requested.isEmpty())
        return errorReply(400, QStringLiteral("No tickers given"));
    if (requested.size() > maxTickers)
        return errorReply(400, QStringLiteral("At most %1 tickers per request").arg(maxTickers));
    // Only the exact text "true" turns this on. "1" or "TRUE" do not.
    const bool skipUnknown = item("skip_unknown") == QLatin1String("true");
    // Without SkipEmptyParts, a missing "metrics" parameter gives a single empty entry, so none of
    // the three risk metrics is asked for.
    const QStringList metrics = item("metrics").split(QLatin1Char(','));
    const bool wantVolatility = metrics.contains(QLatin1String("volatility"));
    const bool wantSharpe = metrics.contains(QLatin1String("sharpe"));
    const bool wantDrawdown = metrics.contains(QLatin1String("period_max_drawdown"));

    // The clock is taken once so the main period, the preset periods and every bar share the same
    // instant.
    const Clock now_ = clock(now);
    Period period;
    // Either key switches to range mode and ignores "preset" and "intraday". An end date without a
    // start is rejected.
    if (query.hasQueryItem(QStringLiteral("start")) || query.hasQueryItem(QStringLiteral("end"))) {
        if (!query.hasQueryItem(QStringLiteral("start")))
            return errorReply(400, QStringLiteral("A range needs a start date"));
        QString error;
        const auto range = rangePeriod(item("start"), item("end"), now_, error);
        if (!range)
            return errorReply(400, error);
        period = *range;
    } else {
        // A missing preset means "1Y". A present but empty value is passed on as the empty string.
        const QString raw = query.hasQueryItem(QStringLiteral("preset")) ? item("preset") : QStringLiteral("1Y");
        const auto preset = timeframeFromRaw(raw);
        if (!preset)
            return errorReply(400, QStringLiteral("Unknown preset: %1").arg(raw));
        period = presetPeriod(*preset, item("intraday") == QLatin1String("true"), now_);
    }

    QStringList unknown;
    for (const QString &symbol : requested)
        if (!find(symbol))
            unknown.append(symbol);
    if (!unknown.isEmpty() && !skipUnknown)
        return errorReply(404, QStringLiteral("Unknown ticker: %1").arg(unknown.join(QStringLiteral(", "))));

    // Every preset's period, for the returns per preset of each ranking.
    std::vector<Period> presets;
    // Every preset is resolved once with intraday requested and reused for all tickers. The vector
    // is indexed in step with timeframe::allCases.
    for (const Timeframe t : timeframe::allCases)
        presets.push_back(presetPeriod(t, true, now_));

    // Reserves about 40 bytes per bar: tickers × sessions × bars per session, plus 4096. The max
    // with 0 covers a period with no session (first > last).
    JsonWriter w(qsizetype(requested.size()) * std::max(0, period.last - period.first + 1)
                 * (period.intraday ? 26 : 1) * 40 + 4096);
    JsonWriter rankings(qsizetype(requested.size()) * 700);
    rankings.beginArray();
    QStringList skipped;
    std::vector<Bar> series;

    w.beginObject().key("range").beginObject()
        .key("actual_start").value(period.actualStart)
        .key("actual_end").value(period.actualEnd)
        .key("interval").value(period.intraday ? "15min" : "1D")
        .endObject();
    w.key("series").beginArray();
    for (const QString &symbol : requested) {
        const SampleTicker *ticker = find(symbol);
        if (!ticker) {
            skipped.append(symbol);
            continue;
        }
        // The series buffer is reused for each ticker.
        bars(*ticker, period, now_, series);
        if (series.empty()) { // listed after the period, or no session in it
            skipped.append(symbol);
            continue;
        }
        // The base is the first present price, and performance is price/base−1. For example, with
        // a base of 50, a price of 55 writes 0.1 and the first present bar writes 0.
        double base = NAN;
        for (const Bar &bar : series)
            if (!std::isnan(bar.price)) {
                base = bar.price;
                break;
            }
        w.beginObject().key("ticker").value(symbol).key("dates").beginArray();
        for (const Bar &bar : series)
            w.value(bar.ms);
        w.endArray().key("performance").beginArray();
        for (const Bar &bar : series)
            w.value(bar.price / base - 1, digits);
        w.endArray().key("adjClose").beginArray();
        for (const Bar &bar : series)
            w.value(bar.price, digits);
        w.endArray().endObject();

        const Stats s = statsOf(series, period.intraday);
        rankings.beginObject().key("ticker").value(symbol);
        // Absent metrics are left out, except asked-for risk metrics that
        // cannot be computed (too few bars), which come as null.
        const auto metric = [&](const char *key, const std::optional<double> &v, bool nullWhenAbsent = false) {
            if (v)
                rankings.key(key).value(*v, digits);
            else if (nullWhenAbsent)
                rankings.key(key).null();
        };
        metric("net_return", s.netReturn);
        metric("cagr", s.cagr);
        if (wantVolatility)
            metric("volatility", s.volatility, true);
        if (wantSharpe)
            metric("sharpe_ratio", s.sharpe, true);
        if (wantDrawdown)
            metric("period_max_drawdown", s.maxDrawdown, true);
        // The start date is the UTC date of the first bar of the series, even when that bar's
        // price is NaN.
        rankings.key("start_date").value(QDateTime::fromMSecsSinceEpoch(series.front().ms, QTimeZone::utc()).date().toString(Qt::ISODate));
        metric("end_value", s.endValue);
        metric("market_cap", ticker->marketCap);
        rankings.key("preset_returns").beginObject();
        const int listed = firstDay(*ticker);
        for (size_t i = 0; i < presets.size(); ++i) {
            rankings.key(rawValue(timeframe::allCases[i]).toStdString());
            const Period &p = presets[i];
            // A listing that began well after the preset's start has no return for it.
            const bool covered = listed <= p.first || calendar().day(p.first).daysTo(calendar().day(listed)) <= 4;
            // Uncovered presets, and presets with no present price, are written as null.
            const auto ends = covered ? endpoints(*ticker, p, now_) : std::nullopt;
            if (ends)
                rankings.value(ends->second / ends->first - 1, digits);
            else
                rankings.null();
        }
        rankings.endObject().endObject();
    }
    w.endArray();
    rankings.endArray();
    w.key("rankings").raw(rankings.take());

    // "skipped_tickers" appears whenever skip_unknown is true, even if empty. It also appears when
    // a known ticker had no bars, even without skip_unknown.
    if (skipUnknown || !skipped.isEmpty()) {
        w.key("skipped_tickers").beginArray();
        for (const QString &symbol : skipped)
            w.value(symbol);
        w.endArray();
    }
    // Freshness is only reported once some session has begun.
    if (now_.lastDay >= 0) {
        const qint64 open = TradingCalendar::sessionOpenMs(calendar().day(now_.lastDay));
        // The live time is the open plus the completed bars; for example, three completed bars
        // give the open plus three bar lengths.
        const qint64 live = open + qint64(now_.barsOnLastDay) * TradingCalendar::barMs;
        w.key("data_freshness").beginObject();
        // A finished session makes the historical time equal to the live one. Otherwise it is the
        // end of the previous session, and at calendar index 0 the key is left out.
        if (now_.barsOnLastDay == TradingCalendar::barsPerSession)
            w.key("latest_historical_timestamp").value(stamp(live));
        else if (now_.lastDay > 0)
            w.key("latest_historical_timestamp").value(stamp(
                TradingCalendar::sessionOpenMs(calendar().day(now_.lastDay - 1))
                + TradingCalendar::barsPerSession * TradingCalendar::barMs));
        w.key("latest_live_timestamp").value(stamp(live)).endObject();
    }
    w.endObject();
    // Without a status argument, HttpResponse::json sends the success reply built above; only
    // errorReply passes a status.
    return HttpResponse::json(w.take());
}

} // namespace kv::test
