#include "service/NetworkAccess.h"

#include "model/Failure.h"
#include "platform/WorkerPool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/mman.h>
#include <unistd.h>

namespace kv {

namespace {

// A disk cache that answers only while a reply is fresh by its own headers
// (max-age, Expires). Anything else goes to the server as if nothing were
// cached: Qt reports an error status of a request it could revalidate
// without the status and body, and the service's messages would be lost.
class FreshOnlyCache : public QNetworkDiskCache {
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QNetworkCacheMetaData metaData(const QUrl &url) override
    {
        QNetworkCacheMetaData meta = QNetworkDiskCache::metaData(url);
        if (meta.isValid() && !fresh(meta)) {
            remove(url);
            return {};
        }
        return meta;
    }

    QIODevice *prepare(const QNetworkCacheMetaData &meta) override
    {
        return fresh(meta) ? QNetworkDiskCache::prepare(meta) : nullptr;
    }

private:
    static bool fresh(const QNetworkCacheMetaData &meta)
    {
        return meta.expirationDate().isValid() && meta.expirationDate() > QDateTime::currentDateTimeUtc();
    }
};

QPointer<QNetworkAccessManager> &mainManager()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Runs as the application object goes, before its children do: requests
// still out end as aborted, so that the tasks awaiting them finish and free
// what they hold instead of waiting forever.
void abortRequestsInFlight()
{
    for (QNetworkReply *reply : requestsInFlight())
        reply->abort();
}

} // namespace

QList<QNetworkReply *> requestsInFlight()
{
    QList<QNetworkReply *> replies;
    if (QNetworkAccessManager *manager = mainManager()) {
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>())
            if (!reply->isFinished())
                replies.append(reply);
    }
    return replies;
}

QNetworkAccessManager *networkAccessManager()
{
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == thread) {
            manager->setParent(app);
            mainManager() = manager;
            qAddPostRoutine(abortRequestsInFlight);
            // One disk cache per folder: only the GUI thread's manager has one.
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
            if (!folder.isEmpty()) {
                auto *cache = new FreshOnlyCache(manager);
                cache->setCacheDirectory(QDir(folder).filePath(QStringLiteral("http")));
                manager->setCache(cache);
            }
        } else {
            QObject::connect(thread, &QThread::finished, manager.data(), &QObject::deleteLater, Qt::DirectConnection);
        }
    }
    return manager;
}

Failure networkFailure(const QNetworkReply &reply, const QString &service)
{
    const QUrl url = reply.url();
    const QString host = url.port() == -1 ? url.host() : url.host() + u':' + QString::number(url.port());
    QString text;
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("Couldn't find %1 at %2. Check your internet connection.");
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        text = QStringLiteral("%1 at %2 took too long to answer.");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = QStringLiteral("Couldn't make a secure connection to %1 at %2.");
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        text = QStringLiteral("The connection to %1 at %2 broke off.");
        break;
    default:
        text = QStringLiteral("Couldn't reach %1 at %2.");
        break;
    }
    text = text.arg(service, host);
    text[0] = text[0].toUpper();
    return Failure::transport(text, reply.errorString());
}

QString tooLargeText(qint64 maxBytes) { return Failure::tooLarge(maxBytes).text; }

namespace {

// Has the system hand over the pages of `body` from its end up to `end`
// bytes, off this thread: each page first written here would stop the GUI
// thread while the system finds it (a 40-MB reply is some 10,000 pages).
// Only page tables are filled and no byte changes, so the buffer may be
// written meanwhile.
void prefault(const QByteArray &body, qint64 end)
{
#if defined(MADV_POPULATE_WRITE)
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const auto start = quintptr(body.constData());
    const quintptr from = (start + quintptr(body.size()) + page - 1) & ~(page - 1);
    const quintptr to = (start + quintptr(qMin(end, body.capacity()))) & ~(page - 1);
    // A small body's few pages are not worth a job.
    if (to < from + 64 * page)
        return;
    runInBackground([from, to] { madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE); });
#else
    Q_UNUSED(body);
    Q_UNUSED(end);
#endif
}

} // namespace

ReplyBody::ReplyBody(QNetworkReply *reply, const ReplyLimits &limits) : m_state(std::make_shared<State>())
{
    m_state->maxBytes = limits.maxBytes;
    // Qt holds no more than this of the body before it is read here.
    reply->setReadBufferSize(qMin<qint64>(limits.maxBytes + 1, 512 * 1024));
    const std::weak_ptr<State> weak = m_state;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, weak] {
        const auto state = weak.lock();
        if (!state)
            return;
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (!known || length < 0)
            return;
        if (length > state->maxBytes)
            cut(reply, *state, tooLargeText(state->maxBytes));
        else if (state->body.isEmpty() && reply->rawHeader("Content-Encoding").isEmpty()) {
            state->body.reserve(length); // a compressed body's length is not its size
            state->prefaulted = length;
            prefault(state->body, length);
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, weak] {
        if (const auto state = weak.lock())
            drain(reply, *state);
    });
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.totalTime).count();
    QObject::connect(timer, &QTimer::timeout, reply, [reply, weak, seconds] {
        if (const auto state = weak.lock())
            cut(reply, *state, QStringLiteral("The request took longer than %1 seconds and was stopped.").arg(seconds));
    });
    timer->start(limits.totalTime);
}

void ReplyBody::prepare(QNetworkRequest &request) { request.setDecompressedSafetyCheckThreshold(-1); }

void ReplyBody::cut(QNetworkReply *reply, State &state, QString why)
{
    if (state.refusal || reply->isFinished())
        return;
    state.refusal = std::move(why);
    state.body = QByteArray(); // nothing of a refused reply is kept
    reply->abort();
}

void ReplyBody::drain(QNetworkReply *reply, State &state)
{
    while (!state.refusal) {
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        const qint64 size = state.body.size();
        if (size + available > state.maxBytes) {
            cut(reply, state, tooLargeText(state.maxBytes));
            return;
        }
        // Appended in place. A body of unknown length gets room for the
        // whole cap at once, which costs only address space until written: a
        // buffer that grew by doubling would hold its old and new copies at
        // once, half again the cap. Its pages are readied in steps that
        // double, a step ahead of what has arrived.
        if (size + available > state.body.capacity())
            state.body.reserve(state.maxBytes);
        if (size + available > state.prefaulted) {
            state.prefaulted = qMin(qMax(2 * (size + available), qint64(1) << 20), state.maxBytes);
            prefault(state.body, state.prefaulted);
        }
        state.body.resize(size + available);
        const qint64 read = reply->read(state.body.data() + size, available);
        state.body.resize(size + qMax<qint64>(read, 0));
        if (read <= 0)
            return;
    }
}

QByteArray ReplyBody::take(QNetworkReply *reply)
{
    drain(reply, *m_state);
    if (m_state->refusal)
        return {};
    return std::exchange(m_state->body, QByteArray());
}

} // namespace kv
