#include "service/APIClient.h"

#include "model/Json.h"
#include "platform/WorkerPool.h"
#include "service/NetworkAccess.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

QString originFromEnvironment()
{
    if (qEnvironmentVariableIsSet("KESTRELVIEW_API"))
        return qEnvironmentVariable("KESTRELVIEW_API");
    return QString::fromLatin1(APIClient::builtInOrigin);
}

// The service's own message in a refusal: the "error" value of a JSON
// object whose values are all strings.
std::optional<QString> serviceMessage(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = json::parse(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    for (const QJsonValue &value : object) {
        if (!value.isString())
            return std::nullopt;
    }
    const auto it = object.constFind("error"_L1);
    if (it == object.constEnd())
        return std::nullopt;
    return it->toString();
}

QString marketService() { return QStringLiteral("the market-data service"); }

// A refusal. The service's message is its text, except a machine code word
// ("unavailable", "rate_limited") for a busy or failing service, which reads
// as a sentence made from the status instead.
Failure httpFailure(int code, std::optional<QString> message)
{
    Failure failure = Failure::http(code, std::move(message));
    const bool retryLater = code >= 500 || code == 429;
    const bool codeWord = !failure.text.isEmpty() && std::ranges::all_of(failure.text, [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    });
    if (failure.message && retryLater && codeWord)
        failure.text = QStringLiteral("The market-data service is %1 (%2). Try again later.")
                           .arg(code == 429 ? QStringLiteral("busy") : QStringLiteral("unavailable"))
                           .arg(code);
    return failure;
}

// The body of a finished reply, or why the request failed. Judged by the
// HTTP status: Qt also sets error() for 4xx and 5xx, whose bodies matter.
Result<QByteArray> replyBody(QNetworkReply &reply, QByteArray body)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // Our own cancellations are handled before this, so an abort here is
    // Qt's transfer time-out, which networkFailure tells as one.
    if (error == QNetworkReply::OperationCanceledError)
        return fail(networkFailure(reply, marketService()));
    if (!status.isValid()) {
        if (error != QNetworkReply::NoError)
            return fail(networkFailure(reply, marketService()));
        return body;
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        return fail(httpFailure(code, serviceMessage(body)));
    // A success status whose transfer broke off: the body is not whole.
    if (error != QNetworkReply::NoError)
        return fail(networkFailure(reply, marketService()));
    return body;
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Sends one GET and decodes its body on a worker thread; only the request
// and the result touch the calling thread. Takes everything by value: the
// client that asked may be gone when the reply arrives.
template <class T, class Decode>
QCoro::Task<Result<T>> fetch(Result<QUrl> url, std::chrono::milliseconds timeout, ReplyLimits limits,
                             Cancellation cancel, Decode decode)
{
    if (!url)
        co_return fail(url.error());
    if (cancel.isCancelled())
        co_return fail(Failure::cancelled());

    QNetworkRequest request(*url);
    request.setTransferTimeout(int(timeout.count()));
    request.setRawHeader("User-Agent", APIClient::userAgent);
    ReplyBody::prepare(request);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(networkAccessManager()->get(request));
    cancel.onCancel(reply.get(), [r = reply.get()] { r->abort(); });
    ReplyBody reader(reply.get(), limits);
    co_await reply.get();
    if (cancel.isCancelled())
        co_return fail(Failure::cancelled());
    if (reader.refusal())
        co_return fail(Failure::transport(*reader.refusal()));

    Result<QByteArray> body = replyBody(*reply, reader.take(reply.get()));
    reply.reset();
    if (!body)
        co_return fail(body.error());

    // QFuture copies its result out, so the decoded reply travels by pointer.
    // The future is made outside the co_await: GCC 12 mishandles a lambda
    // temporary with an owning capture inside a co_await expression (the
    // capture ends up freed twice).
    // The body travels with the job; the decoder frees it as soon as it can.
    QFuture<std::shared_ptr<Result<T>>> decoding = runInBackground([bytes = std::move(*body), decode]() mutable {
        return std::make_shared<Result<T>>(decode(std::move(bytes)));
    });
    const std::shared_ptr<Result<T>> decoded = co_await decoding;
    if (cancel.isCancelled())
        co_return fail(Failure::cancelled());
    co_return std::move(*decoded);
}

} // namespace

APIClient::APIClient() : APIClient(originFromEnvironment()) {}

APIClient::APIClient(const QString &origin, std::chrono::milliseconds timeout, std::optional<ReplyLimits> limits)
    : m_baseURL(origin, QUrl::StrictMode), m_timeout(timeout), m_limits(limits)
{
    const QString scheme = m_baseURL.scheme();
    if (origin.isEmpty() || !m_baseURL.isValid() || (scheme != "http"_L1 && scheme != "https"_L1)
        || m_baseURL.host().isEmpty()) {
        m_configurationError =
            QStringLiteral("The market-data service address “%1” is not a valid http or https address.").arg(origin);
    }
}

Result<QUrl> APIClient::url(const QString &path, const Query &query) const
{
    if (m_configurationError)
        return fail(Failure::transport(*m_configurationError));
    QUrl url = m_baseURL;
    QString fullPath = url.path();
    if (!fullPath.endsWith(u'/'))
        fullPath += u'/';
    url.setPath(fullPath + path);
    url.setQuery(QString());
    if (!query.isEmpty()) {
        // Encoded by hand: QUrlQuery leaves "+" (read as a space by most
        // services) and takes a "%" in a value for an escape. The comma that
        // joins tickers stays literal, as the service splits on it.
        QByteArray encoded;
        for (const auto &[name, value] : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value, ",");
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    if (!url.isValid())
        return fail(Failure::transport(QStringLiteral("The request address for “%1” is not valid.").arg(path)));
    return url;
}

QCoro::Task<Result<QList<TickerInfo>>> APIClient::tickers(Cancellation cancel) const
{
    return fetch<QList<TickerInfo>>(url(u"tickers"_s, {}), m_timeout, m_limits.value_or(ReplyLimits::tickers()),
                                    std::move(cancel), [](QByteArray bytes) -> Result<QList<TickerInfo>> {
                                        auto response = TickersResponse::fromJson(std::move(bytes));
                                        if (!response)
                                            return fail(response.error());
                                        return response->tickers.rows();
                                    });
}

QCoro::Task<Result<PricesResponse>> APIClient::prices(const QStringList &tickers, Timeframe timeframe,
                                                      const std::optional<Range> &range, bool intraday,
                                                      Cancellation cancel) const
{
    Query query{
        {u"tickers"_s, tickers.mid(0, maxPriceTickers).join(u',')},
        {u"skip_unknown"_s, u"true"_s},
        {u"metrics"_s, u"volatility,sharpe,period_max_drawdown"_s},
    };
    if (range) {
        query.append({u"start"_s, range->start});
        query.append({u"end"_s, range->end});
    } else {
        query.append({u"preset"_s, rawValue(timeframe)});
        query.append({u"intraday"_s, intraday ? u"true"_s : u"false"_s});
    }
    return fetch<PricesResponse>(url(u"prices"_s, query), m_timeout, m_limits.value_or(ReplyLimits::prices()),
                                 std::move(cancel), [](QByteArray bytes) { return PricesResponse::fromJson(std::move(bytes)); });
}

QCoro::Task<Result<RelatedResponse>> APIClient::related(const QStringList &tickers, int limit,
                                                        Cancellation cancel) const
{
    Query query{{u"limit"_s, QString::number(limit)}};
    if (!tickers.isEmpty())
        query.append({u"tickers"_s, tickers.join(u',')});
    return fetch<RelatedResponse>(url(u"tickergraph/related"_s, query), m_timeout,
                                  m_limits.value_or(ReplyLimits::related()), std::move(cancel),
                                  [](QByteArray bytes) { return RelatedResponse::fromJson(std::move(bytes)); });
}

} // namespace kv
