#pragma once

#include "model/Failure.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kv {

// The calling thread's network access manager (Qt allows one per thread),
// created at first use. The GUI thread's lives as long as the application
// and keeps an HTTP disk cache in the user's cache folder, so that replies
// the services mark cacheable are answered from it; another QThread's has no
// cache and lives until that thread finishes.
QNetworkAccessManager *networkAccessManager();

// The GUI thread's requests that have not finished yet.
QList<QNetworkReply *> requestsInFlight();

// A reply that reached no server, or broke off, told in the user's words:
// "Couldn't reach the market-data service at 127.0.0.1:8080." for a refused
// connection, and a sentence each for a host not found, a time-out (also
// Qt's transfer time-out, which it reports as cancelled) and a failed secure
// connection. `service` names the service ("the market-data service"); Qt's
// own text is the failure's detail.
Failure networkFailure(const QNetworkReply &reply, const QString &service);

// What one reply may cost: its body is held in memory whole, so a server
// that never stops sending would otherwise grow the process without end.
struct ReplyLimits {
    // Far above the largest real reply (201 tickers over 40 years of days).
    static constexpr qint64 defaultMaxBytes = qint64(512) << 20;
    static constexpr std::chrono::milliseconds defaultTotalTime{std::chrono::minutes(10)};

    qint64 maxBytes = defaultMaxBytes;
    // From sending to the last byte, besides the transfer's idle time-out.
    std::chrono::milliseconds totalTime = defaultTotalTime;
};

// Aborts `reply` once it passes `limits`; the returned text, set by then,
// says why (the reply itself then reads as cancelled).
std::shared_ptr<std::optional<QString>> limitReply(QNetworkReply *reply, const ReplyLimits &limits = {});

} // namespace kv
