/*
 * Serves a JSON settings document at "/account" with ETag versioning on an HttpTestServer, with
 * both handlers optionally wrapped by a guard. GET and PUT each record the request, emit
 * requestArrived, then take the first plan queued for their method. A plan with a fault other than
 * Untagged replaces the answer through faultReply(); otherwise the normal answer is built, given
 * the plan's delay, and loses its ETag for Untagged. Tags are "v" plus a counter that newTag()
 * raises on each change: setDocument, editOnWeb, a stored PUT and the two conflict faults.
 */
#include "support/FakeSettingsDocument.h"

#include "support/FakeSessionApi.h"

#include <QJsonDocument>

namespace kv::test {

namespace {
const QString documentPath = QStringLiteral("/account");
} // namespace

QJsonObject FakeSettingsDocument::Received::document() const
{
    // A body that is not JSON, or JSON that is not an object, gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

FakeSettingsDocument::FakeSettingsDocument(HttpTestServer &server, Guard guard, QObject *parent)
    : QObject(parent), m_tag(QStringLiteral("v1"))
{
    // Without a guard the handlers are registered unchanged.
    if (!guard)
        guard = [](HttpTestServer::Handler handler) { return handler; };
    server.route("GET", documentPath, guard([this](const HttpRequest &r) { return get(r); }));
    server.route("PUT", documentPath, guard([this](const HttpRequest &r) { return put(r); }));
}

FakeSettingsDocument::FakeSettingsDocument(FakeSessionApi &api, QObject *parent)
    : FakeSettingsDocument(
          api.server(),
          [&api](HttpTestServer::Handler handler) {
              // The token argument is dropped; requests that authorised() turns away with 401
              // never reach get or put, so they are not recorded in received().
              return api.authorised([handler](const HttpRequest &r, const QString &) { return handler(r); });
          },
          parent)
{
}

void FakeSettingsDocument::setDocument(const QJsonObject &document)
{
    m_document = document;
    newTag();
}

void FakeSettingsDocument::editOnWeb(const std::function<void(QJsonObject &)> &edit)
{
    edit(m_document);
    newTag();
}

// Pre-increment from m_version 1, so the first change turns "v1" into "v2".
void FakeSettingsDocument::newTag() { m_tag = QStringLiteral("v%1").arg(++m_version); }

void FakeSettingsDocument::failNext(const QByteArray &method, Fault fault, int status)
{
    m_plans.append({method, fault, status, 0});
}

void FakeSettingsDocument::delayNext(const QByteArray &method, int delayMs)
{
    // A plan with no fault, only a delay; takePlan() uses it up like a fault plan, so failNext and
    // delayNext for one method share one queue.
    m_plans.append({method, std::nullopt, 0, delayMs});
}

QList<FakeSettingsDocument::Received> FakeSettingsDocument::received(const QByteArray &method) const
{
    QList<Received> out;
    for (const Received &r : m_received)
        if (r.method == method)
            out.append(r);
    return out;
}

HttpResponse FakeSettingsDocument::tagged(HttpResponse response) const
{
    // The tag is sent quoted: "v3" goes out as "\"v3\"".
    response.headers.append({"ETag", '"' + m_tag.toUtf8() + '"'});
    return response;
}

HttpResponse FakeSettingsDocument::withDocument(int status) const
{
    return tagged(HttpResponse::json(QJsonDocument(m_document).toJson(QJsonDocument::Compact), status));
}

std::optional<FakeSettingsDocument::Plan> FakeSettingsDocument::takePlan(const QByteArray &method)
{
    // Removes the first plan for this method; plans for the other method are left alone.
    for (qsizetype i = 0; i < m_plans.size(); ++i)
        if (m_plans[i].method == method)
            return m_plans.takeAt(i);
    return std::nullopt;
}

HttpResponse FakeSettingsDocument::faultReply(const Plan &plan)
{
    switch (*plan.fault) {
    case Fault::Status:
        return HttpResponse::json(R"({"error":"planned"})", plan.status);
    case Fault::Conflict:
        // The tag moves before the reply so the 409 carries the new tag; the stored document is
        // unchanged.
        newTag();
        return withDocument(409);
    case Fault::ConflictNoDocument:
        newTag();
        // Carries the new tag but a plain-text body instead of the document.
        return tagged(HttpResponse::text("Conflict", 409, "text/plain"));
    case Fault::Unreadable:
        return tagged(HttpResponse::text("<html>Service interruption</html>", 200));
    case Fault::Stall:
        // No ETag is added, since the reply is never sent.
        return HttpResponse::stalled();
    case Fault::Untagged:
        break; // handled by the normal answer
    }
    return {};
}

HttpResponse FakeSettingsDocument::get(const HttpRequest &request)
{
    // Recorded before any plan is applied, so faulted and stalled requests still appear in
    // received().
    m_received.append({"GET", std::nullopt, request.body});
    emit requestArrived("GET");
    const auto plan = takePlan("GET");
    if (plan && plan->fault && plan->fault != Fault::Untagged)
        return faultReply(*plan);
    HttpResponse response = withDocument(200);
    // Taken now, sent later: a reply that was already on its way.
    response.delayMs = plan ? plan->delayMs : 0;
    return untagged(plan, response);
}

HttpResponse FakeSettingsDocument::put(const HttpRequest &request)
{
    std::optional<QByteArray> ifMatch;
    // Presence is kept apart from value: a missing header gets 428, while an empty one is compared
    // with the tag and gets 409.
    if (request.headers.contains("if-match"))
        ifMatch = request.header("if-match");
    m_received.append({"PUT", ifMatch, request.body});
    emit requestArrived("PUT");
    const auto plan = takePlan("PUT");
    if (plan && plan->fault && plan->fault != Fault::Untagged)
        return faultReply(*plan);

    HttpResponse response;
    if (!ifMatch) {
        response = HttpResponse::json(R"({"error":"If-Match required"})", 428);
    } else if (*ifMatch != '"' + m_tag.toUtf8() + '"') {
        response = withDocument(409);
    } else {
        QJsonParseError error{};
        const QJsonDocument body = QJsonDocument::fromJson(request.body, &error);
        // Valid JSON that is not an object, such as an array, also gets 400, and document and tag
        // stay as they were.
        if (error.error != QJsonParseError::NoError || !body.isObject()) {
            response = HttpResponse::json(R"({"error":"not a document"})", 400);
        } else {
            // Stored as sent, then a new tag so the 200 reply carries it.
            m_document = body.object();
            newTag();
            response = withDocument(200);
        }
    }
    // The plan's delay applies to every normal outcome, including 428, 409 and 400.
    response.delayMs = plan ? plan->delayMs : 0;
    return untagged(plan, response);
}

HttpResponse FakeSettingsDocument::untagged(const std::optional<Plan> &plan, HttpResponse response)
{
    // Only an Untagged plan strips the header; every other reply keeps its ETag.
    if (plan && plan->fault == Fault::Untagged)
        response.headers.removeIf([](const auto &header) { return header.first == "ETag"; });
    return response;
}

} // namespace kv::test
