/*
 * Keeps the account's lists in step with the settings document at the session API's "account"
 * path. pull fetches the document and its ETag into m_server and m_etag. enqueue appends an edit
 * to m_pending, reports the lists with the pending edits replayed over the server copy, and
 * restarts a timer whose timeout runs push. push PUTs that replayed document with If-Match, drops
 * the edits it carried on 200, and on 409 takes the server's current document and retries. Results
 * go out through onStatus and onChange, whose handlers may stop or destroy the engine, so each
 * coroutine checks a QPointer after every such call and every await.
 */
#include "account/AccountSync.h"

#include "account/AccountError.h"
#include "model/Json.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QTimer>

using namespace std::chrono_literals;

namespace kv {

namespace {
const QString documentPath = QStringLiteral("account");
} // namespace

QString AccountSync::saveFailureText(const Failure &failure)
{
    return QStringLiteral("Couldn't save to your account: ") + failure.text;
}

AccountSync::AccountSync(AccountService &account, QObject *parent)
    : QObject(parent), m_account(&account), m_pushTimer(new QTimer(this))
{
    m_pushTimer->setObjectName(QStringLiteral("uploadDelay"));
    m_pushTimer->setSingleShot(true);
    connect(m_pushTimer, &QTimer::timeout, this, [this] { push(); });
    connect(&account, &AccountService::statusChanged, this, &AccountSync::stopIfSignedOut);
}

AccountSync::~AccountSync()
{
    stop(); // wakes a flush() that waits for the upload loop
}

void AccountSync::stop()
{
    // Stopping twice does nothing, so pushEnded is emitted once.
    if (m_stopped)
        return;
    m_stopped = true;
    m_pushTimer->stop(); // a scheduled upload does not go
    // With both handlers cleared, nothing more is reported once stopped.
    onChange = nullptr;
    onStatus = nullptr;
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    // Wakes a flush() waiting on pushEnded; it then sees m_stopped and returns.
    emit pushEnded();
}

// Once signed out the engine has nothing left to do; a request that is out
// still reports its end first, so that the busy state does not hang.
void AccountSync::stopIfSignedOut()
{
    if (m_stopped || busy())
        return;
    if (!m_account || m_account->status() == AccountService::Status::signedOut)
        stop();
}

QList<ComparisonList> AccountSync::currentLists()
{
    // The pending edits are replayed onto the last known server copy on each call; the result is
    // not stored.
    return accountsync::lists(accountsync::apply(m_pending, m_server, m_ids), m_ids);
}

void AccountSync::reportLists()
{
    if (m_stopped || !onChange)
        return;
    const ListsHandler handler = onChange; // the handler may stop the engine, which clears onChange
    handler(currentLists());
}

void AccountSync::reportStatus(bool busy, const std::optional<QString> &error)
{
    if (m_stopped || !onStatus)
        return;
    // A copy for the same reason as in reportLists.
    const StatusHandler handler = onStatus;
    handler(busy, error);
}

std::optional<QString> AccountSync::version(const AccountService::Reply &reply)
{
    // Only the first ETag header counts. The value loses blanks, a weak "W/" prefix and quotes, so
    // ` W/"abc" ` gives "abc".
    for (const auto &[name, value] : reply.headers) {
        if (name.compare("ETag", Qt::CaseInsensitive) != 0)
            continue;
        QByteArrayView tag = value;
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        while (!tag.isEmpty() && blank(tag.front()))
            tag = tag.sliced(1);
        while (!tag.isEmpty() && blank(tag.back()))
            tag.chop(1);
        if (tag.startsWith("W/"))
            tag = tag.sliced(2);
        while (!tag.isEmpty() && tag.front() == '"')
            tag = tag.sliced(1);
        while (!tag.isEmpty() && tag.back() == '"')
            tag.chop(1);
        return QString::fromLatin1(tag);
    }
    return std::nullopt;
}

QCoro::Task<Result<AccountService::Reply>> AccountSync::send(QByteArray method, std::optional<QByteArray> body,
                                                             AccountService::Headers headers)
{
    if (!m_account)
        co_return fail(AccountError::signedOut());
    co_return co_await m_account->send(documentPath, std::move(method), std::move(body), std::move(headers));
}

Result<AccountSync::Document> AccountSync::readDocument(const AccountService::Reply &reply)
{
    // The body must parse as a JSON object. A missing tag is no failure.
    auto content = json::parseObject(reply.body);
    if (!content)
        return fail(content.error());
    return Document{*content, version(reply)};
}

QCoro::Task<Result<AccountSync::Document>> AccountSync::fetch()
{
    const auto reply = co_await send("GET", std::nullopt, AccountService::Headers());
    if (!reply)
        co_return fail(reply.error());
    // Any status but 200 becomes an HTTP failure; a 401 has already signed the user out inside
    // AccountService.
    if (reply->status != 200)
        co_return fail(AccountError::http(reply->status));
    co_return readDocument(*reply);
}

QCoro::Task<Result<void>> AccountSync::pull()
{
    if (m_stopped)
        co_return fail(Failure::cancelled());
    // While an upload runs, nothing is fetched; the upload's end reports the state.
    if (m_pushing)
        co_return Result<void>();
    QPointer self(this);
    // The count of upload loops from before the request lets the check below notice an upload that
    // began and ended while the fetch was out.
    const quint64 loopsBefore = m_pushLoops;
    reportStatus(true, std::nullopt);
    ++m_pullsRunning;
    const auto document = co_await fetch();
    // The engine was destroyed during the await, so no member is touched.
    if (!self)
        co_return fail(Failure::cancelled());
    --m_pullsRunning;
    if (m_stopped)
        co_return fail(Failure::cancelled());

    // An upload began while the request was out: this reply may predate it,
    // and the upload's own end reports the state.
    if (m_pushing || m_pushLoops != loopsBefore) {
        stopIfSignedOut();
        if (!document)
            co_return fail(document.error());
        co_return Result<void>();
    }
    // A body that cannot be read is a failure, not an empty account: taking
    // it as one would hide the lists and let the next upload wipe them.
    if (!document) {
        reportStatus(false, document.error().text);
        if (self)
            stopIfSignedOut();
        co_return fail(document.error());
    }

    m_server = document->content;
    // With no ETag the version becomes "0", which the next upload sends as If-Match "0" in quotes.
    m_etag = document->tag.value_or(QStringLiteral("0"));
    m_lastSynced = QDateTime::currentDateTimeUtc();
    reportLists();
    // The lists handler may have destroyed the engine.
    if (!self)
        co_return Result<void>();
    reportStatus(false, std::nullopt);
    if (self && !m_stopped && !m_pending.isEmpty())
        schedulePush(0ms);
    co_return Result<void>();
}

void AccountSync::enqueue(Op op)
{
    if (m_stopped)
        return;
    m_pending.append(std::move(op));
    QPointer self(this);
    reportLists();
    // QTimer::start restarts a running timer, so a burst of edits ends in one upload, debounce
    // after the last edit.
    if (self && !m_stopped)
        schedulePush(debounce);
}

void AccountSync::schedulePush(std::chrono::milliseconds delay)
{
    m_pushTimer->start(delay);
}

QCoro::Task<void> AccountSync::flush()
{
    QPointer self(this);
    // Waits out a running upload, then uploads whatever is still pending. A stop ends the wait
    // through pushEnded.
    while (self && !m_stopped && m_pushing)
        co_await qCoro(this, &AccountSync::pushEnded);
    if (self && !m_stopped)
        co_await push();
}

QCoro::Task<void> AccountSync::push()
{
    // Only one upload loop runs at a time, and an empty queue sends nothing.
    if (m_stopped || m_pushing || m_pending.isEmpty())
        co_return;
    QPointer self(this);
    m_pushing = true;
    // pull compares this count to tell whether an upload overlapped its request.
    ++m_pushLoops;
    reportStatus(true, std::nullopt);
    if (!self)
        co_return;

    int conflicts = 0;
    std::optional<Failure> failure;
    while (!m_stopped) {
        // Edits appended while the PUT is out are counted out here, so only those sent are removed
        // on success.
        const qsizetype carried = m_pending.size();
        const QJsonObject body = accountsync::apply(m_pending, m_server, m_ids);
        // Arguments built beforehand: GCC 12 mishandles temporaries inside co_await.
        QByteArray bytes = json::write(QJsonDocument(body));
        AccountService::Headers headers;
        // The stored version is quoted into If-Match, so the server refuses the PUT with 409 when
        // the document has changed.
        headers.insert("If-Match", '"' + m_etag.toLatin1() + '"');
        const auto reply = co_await send("PUT", std::move(bytes), std::move(headers));
        if (!self || m_stopped)
            co_return;
        if (!reply) {
            failure = reply.error();
            break;
        }
        if (reply->status == 200) {
            // The sent body becomes the server copy. The version stays the old one if the reply
            // has no ETag.
            m_server = body;
            if (const auto tag = version(*reply))
                m_etag = *tag;
            m_pending.remove(0, carried); // edits made meanwhile stay for the next round
            m_lastSynced = QDateTime::currentDateTimeUtc();
            if (m_pending.isEmpty())
                break;
            continue;
        }
        // Any status but 200 and 409 ends the loop with that status as the failure; pending edits
        // stay queued.
        if (reply->status != 409) {
            failure = AccountError::http(reply->status);
            break;
        }

        // A 409 reply may carry the server's current document and its tag.
        auto current = readDocument(*reply);
        // After conflictRetries retries the current document is still taken, but the upload fails.
        // With a value of 2, the third 409 ends it after three PUTs, and the edits stay queued.
        if (conflicts == conflictRetries) {
            if (current) {
                m_server = current->content;
                m_etag = current->tag.value_or(m_etag);
            }
            failure = AccountError::http(409);
            break;
        }
        ++conflicts;
        if (current) {
            m_server = current->content;
            m_etag = current->tag.value_or(m_etag);
            continue;
        }
        // A conflict without the document: its tag alone, paired with the old
        // document, would let the retry overwrite what changed on the server.
        current = co_await fetch();
        if (!self || m_stopped)
            co_return;
        if (!current) {
            failure = current.error();
            break;
        }
        m_server = current->content;
        // A fetched document without ETag gets version "0", as in pull.
        m_etag = current->tag.value_or(QStringLiteral("0"));
    }

    // Reported even after a failure, since a conflict may have replaced the server copy.
    reportLists();
    if (!self)
        co_return;
    reportStatus(false, failure ? std::optional(saveFailureText(*failure)) : std::nullopt);
    if (!self)
        co_return;
    // m_pushing is cleared only after the reports, so a pull started from a handler returns
    // without fetching.
    m_pushing = false;
    if (!m_stopped)
        emit pushEnded();
    // A sign-out during the upload was held off while busy; it takes effect now.
    if (self)
        stopIfSignedOut();
}

} // namespace kv
