#include "service/NetworkAccess.h"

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

std::shared_ptr<std::optional<QString>> limitReply(QNetworkReply *reply, const ReplyLimits &limits)
{
    auto why = std::make_shared<std::optional<QString>>();
    const auto cut = [reply, why](QString text) {
        if (*why || reply->isFinished())
            return;
        *why = std::move(text);
        reply->abort();
    };
    const qint64 maxBytes = limits.maxBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [cut, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            cut(QStringLiteral("The server sent more than %1 MB; the reply was refused.").arg(maxBytes >> 20));
    });
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.totalTime).count();
    QObject::connect(timer, &QTimer::timeout, reply, [cut, seconds] {
        cut(QStringLiteral("The request took longer than %1 seconds and was stopped.").arg(seconds));
    });
    timer->start(limits.totalTime);
    return why;
}

} // namespace kv
