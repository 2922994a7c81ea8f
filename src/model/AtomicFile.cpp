#include "model/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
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
    {
        const std::lock_guard lock(m_mutex);
        const auto same = std::find_if(m_waiting.begin(), m_waiting.end(),
                                       [&path](const auto &waiting) { return waiting.first == path; });
        if (same != m_waiting.end())
            same->second = std::move(bytes);
        else
            m_waiting.append({path, std::move(bytes)});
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
        auto [path, bytes] = m_waiting.takeFirst();
        m_busy = true;
        lock.unlock();
        const Result<void> result = writeFileAtomically(path, bytes());
        QMetaObject::invokeMethod(
            m_context, [done = m_done, path, result] { done(path, result); }, Qt::QueuedConnection);
        lock.lock();
        m_busy = false;
        if (m_waiting.isEmpty())
            m_idle.notify_all();
    }
}

} // namespace kv
