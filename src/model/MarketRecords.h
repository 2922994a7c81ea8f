#pragma once

#include "model/Failure.h"
#include "model/Json.h"
#include "model/OptionalNumber.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv {

// The records the market-data service's replies are read into. They are only
// ever read: nothing here is written back. Reading is strict (model/Json.h):
// a required key that is missing or null, or a value of another JSON type,
// makes the whole reply unreadable.

// One ticker of the universe.
struct TickerInfo {
    QString symbol;
    QString name;                     // the symbol when the service has none
    bool isEtf = false;
    bool isFund = false;
    std::optional<double> marketCap = {};  // for funds and ETFs, their assets
    std::optional<QString> sector = {};    // never empty
    std::optional<QString> industry = {};  // never empty
    std::optional<QString> exchange = {};  // never empty

    bool operator==(const TickerInfo &) const = default;
};

size_t qHash(const TickerInfo &info, size_t seed = 0) noexcept;

// The reply of "tickers".
struct TickersResponse {
    // The universe as parallel arrays: index i of every array describes the
    // i-th ticker. Arrays may be shorter than `tickers`.
    struct Columns {
        QStringList tickers;
        QList<std::optional<QString>> companyNames;
        QList<std::optional<bool>> isEtf;
        std::optional<QList<std::optional<bool>>> isFund = {};
        std::optional<QList<std::optional<double>>> marketCaps = {};
        std::optional<QList<std::optional<QString>>> sectors = {};
        std::optional<QList<std::optional<QString>>> industries = {};
        std::optional<QList<std::optional<QString>>> exchanges = {};

        bool operator==(const Columns &) const = default;

        // One row per entry of `tickers`, in the same order.
        QList<TickerInfo> rows() const;

        static Columns read(const json::Object &object);
    };

    Columns tickers;

    bool operator==(const TickersResponse &) const = default;

    static TickersResponse read(const json::Object &object);
    static Result<TickersResponse> fromJson(QByteArray bytes);
};

// The period a prices reply actually covers.
struct RangeSummary {
    QString actualStart;  // first ten characters: the first day, "yyyy-MM-dd"
    QString actualEnd;
    QString interval;     // bar length: "1D", or an intraday name ending in "min" or "h"

    bool operator==(const RangeSummary &) const = default;

    static RangeSummary read(const json::Object &object);
};

// One ticker's time series.
struct TickerSeries {
    QString ticker;
    std::vector<qint64> dates;                                // epoch milliseconds, ascending
    std::vector<OptionalNumber> performance;                  // return since the start, as a fraction
    std::optional<std::vector<OptionalNumber>> adjClose = {}; // adjusted closing prices

    bool operator==(const TickerSeries &) const = default;

    static TickerSeries read(const json::Object &object);
};

// The service's metrics for one ticker over the period.
struct TickerRanking {
    QString ticker;
    std::optional<double> netReturn = {};
    std::optional<double> cagr = {};
    std::optional<double> volatility = {};
    std::optional<double> sharpeRatio = {};
    std::optional<double> periodMaxDrawdown = {};
    std::optional<QString> startDate = {};
    std::optional<double> endValue = {};
    std::optional<double> marketCap = {};
    // Keyed by the text the service sent (a preset's raw value), a null
    // value kept as absent.
    std::optional<QMap<QString, std::optional<double>>> presetReturns = {};

    bool operator==(const TickerRanking &) const = default;

    static TickerRanking read(const json::Object &object);
};

// How fresh the service's data are: ISO-8601 stamps as sent.
struct DataFreshness {
    std::optional<QString> latestHistoricalTimestamp = {};
    std::optional<QString> latestLiveTimestamp = {};

    bool operator==(const DataFreshness &) const = default;

    // The newest stamp that parses as an internet time and is not later than
    // `now`; absent when none is left.
    std::optional<QDateTime> lastQuote(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    static DataFreshness read(const json::Object &object);
};

// The reply of "prices": the one large document (up to 201 tickers of up to
// 10,000 bars each).
struct PricesResponse {
    RangeSummary range;
    std::vector<TickerSeries> series;
    std::vector<TickerRanking> rankings;
    std::optional<QStringList> skippedTickers = {};
    std::optional<DataFreshness> dataFreshness = {};

    bool operator==(const PricesResponse &) const = default;

    // What the records of one reply may hold: a real reply of 201 tickers
    // over 40 years holds about 50 MB.
    static constexpr qint64 maxDecodedBytes = qint64(192) << 20;
    // The largest body read through Qt's document (bytes the streaming
    // reader does not read itself).
    static constexpr qint64 maxDocumentBytes = qint64(16) << 20;

    static PricesResponse read(const json::Object &object);
    // Reads a reply with the streaming reader (model/PricesReader.h), which
    // hands bytes it does not tokenize itself to the document reader below.
    static Result<PricesResponse> fromJson(QByteArray bytes);
    // Reads a reply through a parsed QJsonDocument.
    static Result<PricesResponse> fromJsonDocument(QByteArray bytes);
};

} // namespace kv
