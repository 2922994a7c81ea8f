#pragma once

#include "support/HttpTestServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kv::test {

class FakeSessionApi;

// The account's settings document as the session API serves it: GET
// "/account" answers the document with its ETag; PUT "/account" with a
// current If-Match stores the body and answers 200 with a new tag, with a
// stale one 409 with the current document and tag. The document is kept
// as sent, unknown keys and explicit nulls included.
class FakeSettingsDocument : public QObject {
    Q_OBJECT
public:
    // Wraps the two handlers, e.g. behind a bearer-token check.
    using Guard = std::function<HttpTestServer::Handler(HttpTestServer::Handler)>;

    // A reply that replaces the next normal one of a method.
    enum class Fault {
        Status,             // the given status with a small JSON error body
        Conflict,           // the tag moves on (a write elsewhere), then 409 with the document and its tag
        ConflictNoDocument, // the tag moves on, then 409 with the new tag and a body that is not a document
        Unreadable,         // 200 with the current tag and a body that is not JSON
        Stall,              // never answered
        Untagged,           // the normal answer without its ETag header
    };

    struct Received {
        QByteArray method;
        std::optional<QByteArray> ifMatch;
        QByteArray body;
        QJsonObject document() const; // the body as a JSON object (empty when it is none)
    };

    explicit FakeSettingsDocument(HttpTestServer &server, Guard guard = {}, QObject *parent = nullptr);
    // On the fake session API, behind its bearer-token check.
    explicit FakeSettingsDocument(FakeSessionApi &api, QObject *parent = nullptr);

    QJsonObject document() const { return m_document; }
    // The current tag, bare ("v1"); sent quoted.
    QString tag() const { return m_tag; }
    // Replaces the document as the web front end would: a new tag.
    void setDocument(const QJsonObject &document);
    void editOnWeb(const std::function<void(QJsonObject &)> &edit);

    // Planned faults are used up in the order they were planned, one per
    // request of their method.
    void failNext(const QByteArray &method, Fault fault, int status = 500);
    // Answers the next request of `method` this much later (its content is taken now).
    void delayNext(const QByteArray &method, int delayMs);

    QList<Received> received() const { return m_received; }
    QList<Received> received(const QByteArray &method) const;

signals:
    // Emitted when a request has arrived, before it is answered.
    void requestArrived(const QByteArray &method);

private:
    HttpResponse get(const HttpRequest &request);
    HttpResponse put(const HttpRequest &request);
    struct Plan {
        QByteArray method;
        std::optional<Fault> fault;
        int status = 500;
        int delayMs = 0;
    };
    std::optional<Plan> takePlan(const QByteArray &method);
    HttpResponse faultReply(const Plan &plan);
    static HttpResponse untagged(const std::optional<Plan> &plan, HttpResponse response);
    HttpResponse tagged(HttpResponse response) const;
    HttpResponse withDocument(int status) const;
    void newTag();

    QJsonObject m_document;
    QString m_tag;
    int m_version = 1;
    QList<Plan> m_plans;
    QList<Received> m_received;
};

} // namespace kv::test
