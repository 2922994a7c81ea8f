#pragma once

#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "model/ComparisonList.h"
#include "model/Failure.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace kv {

// Keeps the signed-in account's lists in step with its settings document:
// pulls the document with its version tag, queues the store's edits, and
// after a quiet moment uploads the whole replayed document under If-Match,
// adopting the server's document and replaying the queue on a conflict.
// One engine per sign-in; main thread only. A stopped engine sends nothing
// more and calls nobody.
class AccountSync : public QObject {
    Q_OBJECT
public:
    using Op = accountsync::Op;
    using Create = accountsync::Create;
    using Rename = accountsync::Rename;
    using SetTickers = accountsync::SetTickers;
    using SetPreset = accountsync::SetPreset;
    using SetScenario = accountsync::SetScenario;
    using SetBenchmark = accountsync::SetBenchmark;
    using Touch = accountsync::Touch;
    using Delete = accountsync::Delete;

    // The account's current lists: the document with every pending edit replayed.
    using ListsHandler = std::function<void(const QList<ComparisonList> &lists)>;
    // A pull or upload started (busy) or ended (idle, with its failure's text).
    using StatusHandler = std::function<void(bool busy, const std::optional<QString> &error)>;

    // Edits closer together than this go up in one upload.
    static constexpr std::chrono::milliseconds debounce{800};
    // Conflicts retried within one upload loop; the next one ends it.
    static constexpr int conflictRetries = 3;
    static QString saveFailureText(const Failure &failure);

    explicit AccountSync(AccountService &account, QObject *parent = nullptr);
    ~AccountSync() override;

    // Called directly, on the main thread; cleared by stop(). A handler may
    // stop the engine but must not delete it.
    ListsHandler onChange;
    StatusHandler onStatus;

    // Fetches the document. The failure has already gone out through
    // onStatus; callers may ignore it.
    QCoro::Task<Result<void>> pull();
    // Queues an edit, reports the lists at once and uploads after `debounce`.
    void enqueue(Op op);
    // Uploads the queued edits now (or waits for the running upload) and
    // returns when that upload loop has ended. Best effort: a failure keeps
    // the edits queued.
    QCoro::Task<void> flush();
    // Ends the engine: no request, callback or signal after this. A request
    // already out is left to finish unread.
    void stop();

    bool isStopped() const { return m_stopped; }
    bool isPushing() const { return m_pushing; }
    // The last successful pull or accepted upload.
    std::optional<QDateTime> lastSynced() const { return m_lastSynced; }
    // The last document known to be on the server, and its bare tag.
    const QJsonObject &serverDocument() const { return m_server; }
    const QString &etag() const { return m_etag; }
    // Edits not yet accepted by the server, oldest first.
    const QList<Op> &pending() const { return m_pending; }
    QList<ComparisonList> currentLists();

    // The reply's "ETag" without spaces, "W/" and quotes; none without the header.
    static std::optional<QString> version(const AccountService::Reply &reply);

signals:
    // An upload loop ended, or the engine stopped.
    void pushEnded();

private:
    struct Document {
        QJsonObject content;
        std::optional<QString> tag;
    };

    QCoro::Task<Result<AccountService::Reply>> send(QByteArray method, std::optional<QByteArray> body,
                                                    AccountService::Headers headers);
    QCoro::Task<Result<Document>> fetch();
    static Result<Document> readDocument(const AccountService::Reply &reply);
    QCoro::Task<void> push();
    void schedulePush(std::chrono::milliseconds delay);
    void reportLists();
    void reportStatus(bool busy, const std::optional<QString> &error);
    void stopIfSignedOut();
    bool busy() const { return m_pushing || m_pullsRunning > 0; }

    QPointer<AccountService> m_account;
    QJsonObject m_server;
    QString m_etag = QStringLiteral("0");
    QList<Op> m_pending;
    accountsync::IdMaps m_ids;
    std::optional<QDateTime> m_lastSynced;
    bool m_pushing = false;
    bool m_stopped = false;
    // The wait before an upload; a new schedule starts it again. Named
    // "uploadDelay" for the tests, which look at its state.
    QTimer *m_pushTimer;
    quint64 m_pushLoops = 0;
    int m_pullsRunning = 0;
};

} // namespace kv
