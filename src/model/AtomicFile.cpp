#include "model/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace kv {

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(path).fileName(), file.errorString())));
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return fail(Failure::file(QStringLiteral("Couldn’t set the permissions of %1").arg(QFileInfo(path).fileName())));
    }
    const auto failed = [&](const QString &why) {
        file.cancelWriting(); // the temporary goes, the old file stays
        return fail(Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(path).fileName(), why)));
    };
    // A short body is only buffered by write(), and commit() on Qt 6.4 renames
    // the temporary even when its own final flush failed (a full disk): the
    // bytes must be on the disk before the old file is given up.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failed(file.errorString());
    if (::fsync(file.handle()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit())
        return failed(file.errorString());
    return {};
}

void removeLeftoverTemporaries(const QString &path)
{
    const QFileInfo file(path);
    // The toolkit's atomic writes name their temporary "<name>.XXXXXX".
    const QRegularExpression temporary(u'^' + QRegularExpression::escape(file.fileName()) +
                                       QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QDir dir = file.absoluteDir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (temporary.match(name).hasMatch())
            dir.remove(name);
}

BackgroundFileWriter::BackgroundFileWriter(QObject *context, Done done)
    : m_context(context), m_done(std::move(done)), m_thread([this] { run(); })
{
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void BackgroundFileWriter::write(const QString &path, QByteArray bytes)
{
    write(path, [bytes = std::move(bytes)] { return bytes; });
}

void BackgroundFileWriter::write(const QString &path, std::function<QByteArray()> bytes)
{
    enqueue({path, [bytes = std::move(bytes)]() -> Result<QByteArray> { return bytes(); }, {}});
}

void BackgroundFileWriter::write(const QString &path, Make bytes, Written written)
{
    enqueue({path, std::move(bytes), std::move(written)});
}

void BackgroundFileWriter::tidy(const QString &path) { enqueue({path, {}, {}}); }

void BackgroundFileWriter::enqueue(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                       [&job](const Job &waiting) { return waiting.path == job.path; });
        if (same == m_waiting.end())
            m_waiting.append(std::move(job));
        else if (job.bytes) // a write tidies too; a tidy adds nothing to a waiting write
            *same = std::move(job);
    }
    m_wake.notify_one();
}

void BackgroundFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_waiting.isEmpty() && !m_busy; });
}

void BackgroundFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.isEmpty(); });
        if (m_waiting.isEmpty())
            return; // stopping, and nothing left to write
        Job job = m_waiting.takeFirst();
        m_busy = true;
        lock.unlock();
        QLockFile fileLock(job.path + QStringLiteral(".lock"));
        if (!job.bytes) {
            // Not worth a wait: the next write tidies under the lock anyway.
            if (QFileInfo(job.path).absoluteDir().exists() && fileLock.tryLock(0))
                removeLeftoverTemporaries(job.path);
        } else {
            QDir().mkpath(QFileInfo(job.path).absolutePath());
            Result<void> result;
            if (fileLock.lock()) {
                removeLeftoverTemporaries(job.path);
                const Result<QByteArray> bytes = job.bytes();
                result = bytes ? writeFileAtomically(job.path, *bytes) : Result<void>(std::unexpected(bytes.error()));
                fileLock.unlock();
            } else {
                result = fail(Failure::file(QStringLiteral("Couldn’t write %1: its lock file could not be made")
                                                .arg(QFileInfo(job.path).fileName())));
            }
            QMetaObject::invokeMethod(
                m_context,
                [done = m_done, written = std::move(job.written), path = job.path, result] {
                    if (written)
                        written(result);
                    done(path, result);
                },
                Qt::QueuedConnection);
        }
        lock.lock();
        m_busy = false;
        if (m_waiting.isEmpty())
            m_idle.notify_all();
    }
}

} // namespace kv
