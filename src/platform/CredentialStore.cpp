/*
 * Reads, writes and removes one secret in the system keyring through QtKeychain jobs. Each
 * operation builds a job for the store's service and key, lets run() start it on the next
 * event-loop turn and suspends until it finishes. It then turns the job's error into a Failure
 * carrying the denied or unavailable text.
 */
#include "platform/CredentialStore.h"

#include <QCoroSignal>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace kv {

namespace {

// The coroutine resumes inside the job's finished signal, so deleting the job at once would
// destroy the sender while its signal is still being delivered.
struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <class JobT>
using JobPtr = std::unique_ptr<JobT, LaterDeleter>;

template <class JobT>
JobPtr<JobT> makeJob(const QString &service, const QString &key)
{
    JobPtr<JobT> job(new JobT(service));
    // Auto-delete is off so the job outlives finished, and its error and data can still be read
    // after the await; the JobPtr owns it instead.
    job->setAutoDelete(false);
    // A plain-text copy of the secret is exactly what this store exists to avoid.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job once the caller is suspended (a job without a backend can
// finish inside start()) and waits for it.
QCoro::Task<void> run(QKeychain::Job *job)
{
    // If start() finished synchronously before qCoro had connected, finished would be missed and
    // the await would never end. Using the job as the timer's context drops the start if the job
    // is destroyed first.
    QTimer::singleShot(0, job, [job] { job->start(); });
    co_await qCoro(job, &QKeychain::Job::finished);
}

Failure failureOf(const QKeychain::Job &job)
{
    // Only the two access-denied codes get the denied text; every other error reads as an
    // unreachable keyring.
    switch (job.error()) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Failure::account(CredentialStore::deniedText());
    default:
        return Failure::account(CredentialStore::unavailableText());
    }
}

} // namespace

CredentialStore::CredentialStore(QString service, QString key)
    : m_service(std::move(service)), m_key(std::move(key))
{
}

QString CredentialStore::unavailableText()
{
    return QStringLiteral("Kestrelview couldn’t reach the system keyring, so it can’t keep your sign-in safe. "
                          "Start or unlock a keyring such as GNOME Keyring or KWallet, then try again.");
}

QString CredentialStore::deniedText()
{
    return QStringLiteral("Kestrelview wasn’t allowed to use the system keyring, so it can’t keep your sign-in safe.");
}

QCoro::Task<Result<std::optional<QString>>> CredentialStore::read() const
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, m_key);
    co_await run(job.get());
    // A missing entry is not a failure here: it yields an empty optional, so callers can tell
    // "never stored" from an error.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (job->error() != QKeychain::NoError)
        co_return fail(failureOf(*job));
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<Result<void>> CredentialStore::write(QString secret) const
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, m_key);
    job->setTextData(secret);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        co_return fail(failureOf(*job));
    co_return Result<void>();
}

QCoro::Task<Result<void>> CredentialStore::remove() const
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, m_key);
    co_await run(job.get());
    // EntryNotFound counts as success, so removing an item that was never stored, or removing it
    // twice, succeeds.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return fail(failureOf(*job));
    co_return Result<void>();
}

} // namespace kv
