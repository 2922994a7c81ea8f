#pragma once

#include "model/Failure.h"
#include "model/MarketRecords.h"
#include "model/RelatedResponse.h"
#include "model/Timeframe.h"
#include "service/Cancellation.h"
#include "service/NetworkAccess.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace kv {

// The client of the market-data service: GET requests answered with JSON.
// A small value: copy it freely; a request keeps what it needs, so the client
// may go away while its requests run. No caching, retrying or throttling:
// callers decide when to ask and what to do with a failure.
//
// Failures: a status outside 200..299 is Failure::http (the service's
// "error" message when it sent one); a reply that is not the expected JSON is
// Failure::Kind::Unreadable; no connection, a time-out or an unusable origin
// is Failure::Kind::Transport, and so is a reply over its kind's size limit
// (ReplyLimits) or its total time; a thrown Cancellation is Failure::Kind::Cancelled.
class APIClient {
public:
    static constexpr auto userAgent = "Kestrelview-Mac/0.2";
    static constexpr auto builtInOrigin = "https://api.kestrelview.com";
    static constexpr std::chrono::milliseconds defaultTimeout{60000};
    // The most tickers one prices request carries.
    static constexpr qsizetype maxPriceTickers = 201;

    // A custom period, days as "yyyy-MM-dd", sent unchanged.
    struct Range {
        QString start;
        QString end;
    };

    // The origin from KESTRELVIEW_API when it is set (whatever its value,
    // also empty), otherwise the built-in one.
    APIClient();
    // `limits`, when given, replaces each kind of request's own.
    explicit APIClient(const QString &origin, std::chrono::milliseconds timeout = defaultTimeout,
                       std::optional<ReplyLimits> limits = std::nullopt);

    const QUrl &baseURL() const { return m_baseURL; }
    // Set when the origin cannot serve requests; every request then fails
    // with this text instead of going out.
    const std::optional<QString> &configurationError() const { return m_configurationError; }

    // The ticker universe, one row per ticker in the service's order.
    QCoro::Task<Result<QList<TickerInfo>>> tickers(Cancellation cancel = {}) const;
    // Series and metrics of the first 201 `tickers` over a preset, or over
    // `range` when given (the preset and `intraday` are then not sent). The
    // reply is decoded off the GUI thread.
    QCoro::Task<Result<PricesResponse>> prices(const QStringList &tickers, Timeframe timeframe,
                                                const std::optional<Range> &range, bool intraday,
                                                Cancellation cancel = {}) const;
    // Tickers related to `tickers`.
    QCoro::Task<Result<RelatedResponse>> related(const QStringList &tickers, int limit,
                                                  Cancellation cancel = {}) const;

private:
    using Query = QList<QPair<QString, QString>>;
    Result<QUrl> url(const QString &path, const Query &query) const;

    QUrl m_baseURL;
    std::optional<QString> m_configurationError;
    std::chrono::milliseconds m_timeout;
    std::optional<ReplyLimits> m_limits;
};

} // namespace kv
