/*
 * Reads the market-data service's replies from json::Object wrappers into records. Read loops
 * check the reading context's ok() and stop once it has failed. The tickers reply arrives as
 * parallel columns, which rows() turns into one TickerInfo per symbol. The prices reply goes first
 * to the streaming reader, and only bytes it declines go through a parsed QJsonDocument.
 */
#include "model/MarketRecords.h"

#include "model/Hashing.h"
#include "model/InternetTime.h"
#include "model/PricesReader.h"

using namespace Qt::StringLiterals;

namespace kv {

// Folds all eight fields in declaration order, so records equal under the defaulted == hash alike.
size_t qHash(const TickerInfo &info, size_t seed) noexcept
{
    seed = hashCombine(seed, info.symbol);
    seed = hashCombine(seed, info.name);
    seed = hashCombine(seed, info.isEtf);
    seed = hashCombine(seed, info.isFund);
    seed = hashCombine(seed, info.marketCap);
    for (const auto *text : {&info.sector, &info.industry, &info.exchange})
        seed = hashCombine(seed, *text);
    return seed;
}

namespace {

// Reads each element through the given optional accessor, such as &json::Array::optString. Once
// the array's context has failed, reading stops, so a broken column comes out shorter.
template <class T, class Element>
QList<std::optional<T>> readColumn(const json::Array &array, Element element)
{
    QList<std::optional<T>> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size() && array.ok(); ++i)
        out.append((array.*element)(i));
    return out;
}

// An absent key gives an absent column, which is distinct from a present but empty one.
template <class T, class Element>
std::optional<QList<std::optional<T>>> readOptColumn(const json::Object &object, QLatin1StringView key, Element element)
{
    const auto array = object.optArray(key);
    if (!array)
        return std::nullopt;
    return readColumn<T>(*array, element);
}

// The i-th entry of a column; a missing position reads like a null.
template <class T>
std::optional<T> entry(const QList<std::optional<T>> &column, qsizetype i)
{
    // Columns may be shorter than tickers: index 5 of a 3-entry column reads as null rather than
    // out of range.
    return i < column.size() ? column[i] : std::nullopt;
}

template <class T>
std::optional<T> entry(const std::optional<QList<std::optional<T>>> &column, qsizetype i)
{
    // An absent column reads as null at every index.
    return column ? entry(*column, i) : std::nullopt;
}

// Treats an empty string as no value, which keeps TickerInfo's sector, industry and exchange never
// empty.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// Reads into OptionalNumber, where absent costs no extra flag, for the long per-bar series.
std::vector<OptionalNumber> readOptNumbers(const json::Array &array)
{
    std::vector<OptionalNumber> out;
    out.reserve(size_t(array.size()));
    for (qsizetype i = 0; i < array.size() && array.ok(); ++i)
        out.emplace_back(array.optNumber(i));
    return out;
}

} // namespace

TickersResponse::Columns TickersResponse::Columns::read(const json::Object &o)
{
    Columns c;
    // tickers is required, and each element must be a string; companyNames and isEtf are required
    // arrays whose entries may be null.
    const auto tickers = o.array("tickers"_L1);
    for (qsizetype i = 0; i < tickers.size() && o.ok(); ++i)
        c.tickers.append(tickers.string(i));
    c.companyNames = readColumn<QString>(o.array("companyNames"_L1), &json::Array::optString);
    c.isEtf = readColumn<bool>(o.array("isEtf"_L1), &json::Array::optBoolean);
    // These five keys may be missing altogether; rows() then treats each of them as null at every
    // index.
    c.isFund = readOptColumn<bool>(o, "isFund"_L1, &json::Array::optBoolean);
    c.marketCaps = readOptColumn<double>(o, "marketCaps"_L1, &json::Array::optNumber);
    c.sectors = readOptColumn<QString>(o, "sectors"_L1, &json::Array::optString);
    c.industries = readOptColumn<QString>(o, "industries"_L1, &json::Array::optString);
    c.exchanges = readOptColumn<QString>(o, "exchanges"_L1, &json::Array::optString);
    return c;
}

QList<TickerInfo> TickersResponse::Columns::rows() const
{
    QList<TickerInfo> out;
    out.reserve(tickers.size());
    for (qsizetype i = 0; i < tickers.size(); ++i) {
        const QString &symbol = tickers[i];
        // Gaps fall back field by field. With tickers [A, B] and companyNames [null], row 0 is
        // named A (null entry) and row 1 is named B (past the column's end).
        out.append(TickerInfo{
            .symbol = symbol,
            .name = entry(companyNames, i).value_or(symbol),
            .isEtf = entry(isEtf, i).value_or(false),
            .isFund = entry(isFund, i).value_or(false),
            .marketCap = entry(marketCaps, i),
            .sector = nonEmpty(entry(sectors, i)),
            .industry = nonEmpty(entry(industries, i)),
            .exchange = nonEmpty(entry(exchanges, i)),
        });
    }
    return out;
}

TickersResponse TickersResponse::read(const json::Object &o)
{
    // The columns sit under the reply's "tickers" object, not at its top level.
    return {Columns::read(o.object("tickers"_L1))};
}

Result<TickersResponse> TickersResponse::fromJson(QByteArray bytes)
{
    return json::read<TickersResponse>(std::move(bytes), &TickersResponse::read);
}

RangeSummary RangeSummary::read(const json::Object &o)
{
    RangeSummary r;
    // All three are required strings, so a missing or null one makes the reply unreadable.
    r.actualStart = o.string("actual_start"_L1);
    r.actualEnd = o.string("actual_end"_L1);
    r.interval = o.string("interval"_L1);
    return r;
}

TickerSeries TickerSeries::read(const json::Object &o)
{
    TickerSeries s;
    s.ticker = o.string("ticker"_L1);
    const auto dates = o.array("dates"_L1);
    s.dates.reserve(size_t(dates.size()));
    // Dates must be integers; the loop stops as soon as the array's context fails.
    for (qsizetype i = 0; i < dates.size() && dates.ok(); ++i)
        s.dates.push_back(dates.integer(i));
    s.performance = readOptNumbers(o.array("performance"_L1));
    // adjClose stays absent when the key is missing, while performance is required.
    if (const auto adjClose = o.optArray("adjClose"_L1))
        s.adjClose = readOptNumbers(*adjClose);
    return s;
}

TickerRanking TickerRanking::read(const json::Object &o)
{
    TickerRanking r;
    r.ticker = o.string("ticker"_L1);
    r.netReturn = o.optNumber("net_return"_L1);
    r.cagr = o.optNumber("cagr"_L1);
    r.volatility = o.optNumber("volatility"_L1);
    r.sharpeRatio = o.optNumber("sharpe_ratio"_L1);
    r.periodMaxDrawdown = o.optNumber("period_max_drawdown"_L1);
    r.startDate = o.optString("start_date"_L1);
    r.endValue = o.optNumber("end_value"_L1);
    r.marketCap = o.optNumber("market_cap"_L1);
    if (const auto presets = o.optObject("preset_returns"_L1)) {
        // Keys are whatever the service sent, so the object is walked
        // directly (in the document object's key order).
        QMap<QString, std::optional<double>> map;
        const QJsonObject &raw = presets->raw();
        for (auto it = raw.begin(); it != raw.end() && o.ok(); ++it) {
            const QJsonValue v = it.value();
            // A null value is kept as an absent entry. Any other non-number is reported through
            // the shared context at that key's path, and the loop's o.ok() check then ends the
            // walk.
            if (v.isNull())
                map.insert(it.key(), std::nullopt);
            else if (v.isDouble())
                map.insert(it.key(), v.toDouble());
            else
                o.context().fail(presets->keyPath(it.key()), json::typeMismatchText("a number"_L1, v.type()));
        }
        r.presetReturns = std::move(map);
    }
    return r;
}

// Skips a stamp that is missing, does not parse, or lies after now, and keeps the later of those
// that remain. Example: historical 16:00, live 16:05, now 16:03. The live stamp is in the future,
// so 16:00 is returned.
std::optional<QDateTime> DataFreshness::lastQuote(const QDateTime &now) const
{
    std::optional<QDateTime> latest;
    for (const auto *stamp : {&latestHistoricalTimestamp, &latestLiveTimestamp}) {
        if (!*stamp)
            continue;
        const auto time = parseInternetTime(**stamp);
        if (!time || *time > now)
            continue;
        if (!latest || *time > *latest)
            latest = time;
    }
    return latest;
}

DataFreshness DataFreshness::read(const json::Object &o)
{
    // Both stamps are optional strings, so either may be absent.
    return {o.optString("latest_historical_timestamp"_L1), o.optString("latest_live_timestamp"_L1)};
}

PricesResponse PricesResponse::read(const json::Object &o)
{
    PricesResponse p;
    // range is a required object, and series and rankings are required arrays read element by
    // element until the context fails.
    p.range = RangeSummary::read(o.object("range"_L1));
    const auto series = o.array("series"_L1);
    p.series.reserve(size_t(series.size()));
    for (qsizetype i = 0; i < series.size() && o.ok(); ++i)
        p.series.push_back(TickerSeries::read(series.object(i)));
    const auto rankings = o.array("rankings"_L1);
    p.rankings.reserve(size_t(rankings.size()));
    for (qsizetype i = 0; i < rankings.size() && o.ok(); ++i)
        p.rankings.push_back(TickerRanking::read(rankings.object(i)));
    // skipped_tickers may be absent, but when present, each element must be a string.
    if (const auto skipped = o.optArray("skipped_tickers"_L1)) {
        QStringList list;
        for (qsizetype i = 0; i < skipped->size() && o.ok(); ++i)
            list.append(skipped->string(i));
        p.skippedTickers = std::move(list);
    }
    if (const auto freshness = o.optObject("data_freshness"_L1))
        p.dataFreshness = DataFreshness::read(*freshness);
    return p;
}

Result<PricesResponse> PricesResponse::fromJsonDocument(QByteArray bytes)
{
    return json::read<PricesResponse>(std::move(bytes), &PricesResponse::read);
}

Result<PricesResponse> PricesResponse::fromJson(QByteArray bytes)
{
    // The streaming reader gives no result when the bytes do not start with an object, are not
    // fully consumed, or hold syntax its tokenizer rejects. Any result it does give is final,
    // including a failure for going over maxDecodedBytes.
    if (auto streamed = readPricesStreaming(bytes, maxDecodedBytes))
        return std::move(*streamed);
    // Qt's document takes about eight times its text: only bytes of a
    // modest size are read that way.
    if (bytes.size() > maxDocumentBytes)
        return fail(Failure::unreadable(json::unreadableText({}, QStringLiteral("not valid JSON"))));
    return fromJsonDocument(std::move(bytes));
}

} // namespace kv
