#include "model/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace kv {

namespace {

// The temporaries' names: ".<name>" + the mark + random letters and digits.
const QString savingMark = QStringLiteral(".kestrelview-saving-");
constexpr int randomLength = 8;

// The file a write of `path` replaces: the target of a symbolic link, as
// the toolkit's own atomic writes have it, so that a linked file stays linked.
QFileInfo finalFile(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? QFileInfo(path) : file;
}

QString temporaryPrefix(const QFileInfo &file) { return u'.' + file.fileName() + savingMark; }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

QString temporaryPathFor(const QString &path)
{
    static constexpr char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo file = finalFile(path);
    QString name = temporaryPrefix(file);
    for (int i = 0; i < randomLength; ++i)
        name += QChar(letters[QRandomGenerator::global()->bounded(int(std::size(letters)) - 1)]);
    return file.absoluteDir().filePath(name);
}

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions)
{
    const QFileInfo target = finalFile(path);
    const auto failure = [&path](const QString &why) {
        return fail(Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(path).fileName(), why)));
    };
    QDir().mkpath(target.absolutePath());
    // A file that is replaced keeps its permissions; until they are set the
    // temporary is the owner's alone.
    if (!permissions && target.exists())
        permissions = target.permissions();
    QFile file;
    for (int attempt = 0;; ++attempt) {
        file.setFileName(temporaryPathFor(path));
        const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly;
        if (permissions ? file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner) : file.open(mode))
            break;
        // Only a name that is taken is worth another try.
        if (!QFileInfo::exists(file.fileName()) || attempt == 8)
            return failure(file.errorString());
    }
    // The temporary goes, the old file stays. Closed first: bytes it could
    // not write would make a remove() through the file fail.
    const auto discard = [&file] {
        file.close();
        QFile::remove(file.fileName());
    };
    const auto failed = [&](const QString &why) {
        discard();
        return failure(why);
    };
    if (permissions && !file.setPermissions(*permissions)) {
        discard();
        return fail(Failure::file(QStringLiteral("Couldn’t set the permissions of %1").arg(QFileInfo(path).fileName())));
    }
    // The bytes must be on the disk before the old file is given up.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failed(file.errorString());
    if (::fsync(file.handle()) != 0)
        return failed(errnoText());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target.filePath()).constData()) != 0)
        return failed(errnoText());
    return {};
}

void removeLeftoverTemporaries(const QString &path)
{
    const QFileInfo file = finalFile(path);
    // Only this program's own temporaries, never a user's file of a like name.
    const QRegularExpression temporary(u'^' + QRegularExpression::escape(temporaryPrefix(file)) +
                                       QStringLiteral("[A-Za-z0-9]{%1}$").arg(randomLength));
    QDir dir = file.absoluteDir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (temporary.match(name).hasMatch())
            dir.remove(name);
}

BackgroundFileWriter::BackgroundFileWriter(QObject *context, Done done, std::chrono::milliseconds lockWait)
    : m_context(context), m_done(std::move(done)), m_lockWait(lockWait), m_thread([this] { run(); })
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
            // Another process that holds the lock past the wait (stopped or
            // hung while writing) fails this write; the next one tries again.
            if (fileLock.tryLock(m_lockWait)) {
                removeLeftoverTemporaries(job.path);
                const Result<QByteArray> bytes = job.bytes();
                result = bytes ? writeFileAtomically(job.path, *bytes) : Result<void>(std::unexpected(bytes.error()));
                fileLock.unlock();
            } else {
                const QString why = fileLock.error() == QLockFile::LockFailedError
                                        ? QStringLiteral("another program holds its lock")
                                        : QStringLiteral("its lock file could not be made");
                result = fail(Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(job.path).fileName(), why)));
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
