#pragma once

#include "model/Failure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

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

// What one reply may cost: its body is held in memory whole and then
// decoded, so each kind of request gets a cap near its real size (a server
// that sends more, or never stops, is cut off).
struct ReplyLimits {
    static constexpr qint64 megabyte = qint64(1) << 20;
    static constexpr std::chrono::milliseconds defaultTotalTime{std::chrono::minutes(10)};

    qint64 maxBytes = megabyte;
    // From sending to the last byte, besides the transfer's idle time-out.
    std::chrono::milliseconds totalTime = defaultTotalTime;

    // 201 tickers over 40 years of days come to about 39 MB.
    static constexpr ReplyLimits prices() { return {64 * megabyte}; }
    // About 15,000 tickers come to under 2 MB.
    static constexpr ReplyLimits tickers() { return {4 * megabyte}; }
    // Fifteen related tickers with their labels.
    static constexpr ReplyLimits related() { return {2 * megabyte}; }
    // About forty curated lists.
    static constexpr ReplyLimits catalogue() { return {4 * megabyte}; }
    // The session API: the account's settings document (its lists, up to
    // 200 tickers each) is the largest reply.
    static constexpr ReplyLimits session() { return {8 * megabyte}; }
};

// The text of a reply refused for its size.
QString tooLargeText(qint64 maxBytes);

// Reads a reply's body as it arrives into one buffer, sized from
// Content-Length when the server gives one and to the cap otherwise (the
// buffer never moves), and aborts the reply once it
// passes `limits` (a declared length over the cap is refused before any of
// the body arrives). Create it right after sending.
class ReplyBody {
public:
    ReplyBody(QNetworkReply *reply, const ReplyLimits &limits);

    // Readies a request whose reply a ReplyBody will read. Qt inflates a
    // compressed body as it is read, so the cap counts inflated bytes; Qt's
    // own inflation limit (10 MB at a high ratio) would stop the body
    // without ending the reply, which then waits for the transfer time-out.
    static void prepare(QNetworkRequest &request);

    // Why the reply was cut off (it then reads as cancelled), or nothing.
    const std::optional<QString> &refusal() const { return m_state->refusal; }
    // The whole body once the reply has finished; the reader is left empty.
    QByteArray take(QNetworkReply *reply);

private:
    struct State {
        QByteArray body;
        std::optional<QString> refusal;
        qint64 maxBytes = 0;
        qint64 prefaulted = 0; // bytes of the body whose pages have been asked for
    };
    static void drain(QNetworkReply *reply, State &state);
    static void cut(QNetworkReply *reply, State &state, QString why);

    std::shared_ptr<State> m_state;
};

} // namespace kv
