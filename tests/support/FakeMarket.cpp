/*
 * Serves generated sample market data over a local HTTP test server and lets tests put faults in
 * front of it, per path or for any path. Every request without its own route on m_server reaches
 * handle(), which picks at most one fault: first from the one-shot queue m_next, which it
 * consumes, then from the standing list m_every. A fault with its own response replaces the answer
 * outright; otherwise respond() builds the normal answer and the fault only adds a delay or a
 * hold. respond() answers GET on four fixed paths from SampleMarket and everything else with a
 * JSON 404.
 */
#include "FakeMarket.h"

#include "JsonWriter.h"

namespace kv::test {

FakeMarket::Fault FakeMarket::Fault::error(int status, const QString &message)
{
    JsonWriter w;
    // The body is the object {"error": message}, built through reply() so only the response is set
    // and delay and hold keep their defaults.
    w.beginObject().key("error").value(message).endObject();
    return reply(HttpResponse::json(w.take(), status));
}

FakeMarket::Fault FakeMarket::Fault::errorPage(int status)
{
    // The status goes into both title and heading, e.g. 503 gives "503 Error", in a text reply so
    // a client expecting JSON gets HTML instead.
    const QByteArray code = QByteArray::number(status);
    return reply(HttpResponse::text("<!DOCTYPE html>\n<html><head><title>" + code + " Error</title></head>"
                                    "<body><h1>" + code + " Error</h1><p>The server could not answer.</p></body></html>\n",
                                    status));
}

FakeMarket::Fault FakeMarket::Fault::malformed()
{
    // Status 200 means the client cannot spot this fault by status; it only fails when it parses
    // the body.
    return reply(HttpResponse::json("{\"range\": {\"actual_start\": \"2025-01-0", 200));
}

FakeMarket::Fault FakeMarket::Fault::stall() { return reply(HttpResponse::stalled()); }

FakeMarket::Fault FakeMarket::Fault::delay(int ms)
{
    // No response is set, so handle() still builds the normal answer and only stamps this delay
    // onto it.
    Fault f;
    f.delayMs = ms;
    return f;
}

FakeMarket::Fault FakeMarket::Fault::hold()
{
    Fault f;
    f.held = true;
    return f;
}

FakeMarket::Fault FakeMarket::Fault::reply(const HttpResponse &response)
{
    Fault f;
    f.response = response;
    return f;
}

FakeMarket::FakeMarket(QObject *parent) : FakeMarket(Options{}, parent) {}

FakeMarket::FakeMarket(Options options, QObject *parent)
    : QObject(parent), m_data({options.universeSize, options.seed}), m_now(std::move(options.now))
{
    // Forwards each unrouted request to handle(), so every fault check and answer for this fake
    // runs there.
    m_server.setFallback([this](const HttpRequest &request) { return handle(request); });
}

FakeMarket::~FakeMarket() = default;

bool FakeMarket::listen(quint16 port) { return m_server.listen(port); }

// An empty path matches any request path; see matches in handle().
void FakeMarket::failNext(const Fault &fault, const QString &path) { m_next.append({fault, path}); }

void FakeMarket::failEvery(const Fault &fault, const QString &path) { m_every.append({fault, path}); }

void FakeMarket::clearFaults()
{
    m_next.clear();
    m_every.clear();
}

QList<HttpRequest> FakeMarket::requests(const QString &path) const
{
    QList<HttpRequest> out;
    // Exact comparison of the path, so "/prices" does not select "/prices/".
    for (const HttpRequest &r : m_server.requests())
        if (r.path == path)
            out.append(r);
    return out;
}

QDateTime FakeMarket::now() const { return m_now.value_or(QDateTime::currentDateTimeUtc()); }

HttpResponse FakeMarket::respond(const HttpRequest &request)
{
    // Only GET is routed; a POST to a known path falls through to the 404.
    if (request.method == "GET") {
        if (request.path == tickersPath)
            return HttpResponse::json(m_data.tickersReply());
        if (request.path == pricesPath)
            return m_data.pricesReply(request.query, now());
        if (request.path == relatedPath)
            return m_data.relatedReply(request.query);
        if (request.path == catalogPath)
            return HttpResponse::json(m_data.catalogReply());
    }
    JsonWriter w;
    w.beginObject().key("error").value(QStringLiteral("Not found: %1").arg(request.path)).endObject();
    return HttpResponse::json(w.take(), 404);
}

HttpResponse FakeMarket::handle(const HttpRequest &request)
{
    // An empty path makes a fault apply to every request.
    const auto matches = [&](const PathFault &f) { return f.path.isEmpty() || f.path == request.path; };
    std::optional<Fault> fault;
    // Takes only the first matching one-shot fault and stops, so later queued faults stay for
    // later requests. Example: failNext(A, "/prices") then failNext(B): a request to "/tickers"
    // takes B, since A does not match, and the next "/prices" request takes A.
    for (qsizetype i = 0; i < m_next.size() && !fault; ++i)
        if (matches(m_next[i]))
            fault = m_next.takeAt(i).fault;
    // Standing faults are looked at only when no one-shot fault matched; the first match is copied
    // and stays in the list.
    for (qsizetype i = 0; i < m_every.size() && !fault; ++i)
        if (matches(m_every[i]))
            fault = m_every[i].fault;
    // respond() is never called here, so the sample data plays no part in the reply.
    if (fault && fault->response)
        return *fault->response;
    HttpResponse response = respond(request);
    // Only delay() and hold() faults reach this, since every other factory sets a response.
    if (fault) {
        response.delayMs = fault->delayMs;
        response.hold = fault->held;
    }
    return response;
}

} // namespace kv::test
