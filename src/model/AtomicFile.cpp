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

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The temporaries' names: ".<name>" + the mark + random letters and digits.
const QString savingMark = QStringLiteral(".kestrelview-saving-");
constexpr int randomLength = 8;
// As many links as the system follows in one path before it gives up.
constexpr int linkLimit = 40;

QString errnoText(int error = errno) { return QString::fromLocal8Bit(std::strerror(error)); }

Failure writeFailure(const QString &path, const QString &why)
{
    return Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(path).fileName(), why));
}

// The folder part of an absolute path of plain names ("/" for the root's files).
QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// `path`'s names, to be taken from the back: the first name last.
void pushNames(QList<QByteArray> &names, const QByteArray &path)
{
    const QList<QByteArray> parts = path.split('/');
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (!it->isEmpty() && *it != ".")
            names.append(*it);
}

QString temporaryPrefix(const QString &realPath) { return u'.' + QFileInfo(realPath).fileName() + savingMark; }

QString newTemporaryPath(const QString &realPath)
{
    static constexpr char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = temporaryPrefix(realPath);
    for (int i = 0; i < randomLength; ++i)
        name += QChar(letters[QRandomGenerator::global()->bounded(int(std::size(letters)) - 1)]);
    return QFileInfo(realPath).absoluteDir().filePath(name);
}

void removeTemporariesBeside(const QString &realPath)
{
    // Only this program's own temporaries, never a user's file of a like name.
    const QRegularExpression temporary(u'^' + QRegularExpression::escape(temporaryPrefix(realPath)) +
                                       QStringLiteral("[A-Za-z0-9]{%1}$").arg(randomLength));
    QDir dir = QFileInfo(realPath).absoluteDir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (temporary.match(name).hasMatch())
            dir.remove(name);
}

// Replaces the real file `target` (no link) by way of a new temporary beside it.
Result<void> replaceFile(const QString &path, const QString &target, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions)
{
    const auto failure = [&path](const QString &why) { return fail(writeFailure(path, why)); };
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing{};
    if (::stat(targetName.constData(), &existing) == 0) {
        // rename() needs only the folder's permission: a file its owner made
        // read-only is refused here, as the system refuses writing it.
        if (::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) != 0)
            return failure(errnoText());
        // A file that is replaced keeps its permissions; until they are set
        // the temporary is the owner's alone.
        if (!permissions)
            permissions = QFileInfo(target).permissions();
    }
    QFile file;
    for (int attempt = 0;; ++attempt) {
        file.setFileName(newTemporaryPath(target));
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
    if (::rename(QFile::encodeName(file.fileName()).constData(), targetName.constData()) != 0)
        return failed(errnoText());
    return {};
}

} // namespace

Result<QString> realFilePath(const QString &path)
{
    QByteArray start = QFile::encodeName(path);
    if (!start.startsWith('/')) {
        // Not QDir's absolute path: it drops a ".." with the name before it as plain text.
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return fail(writeFailure(path, errnoText()));
        start = joined(QByteArray(cwd), start);
    }
    QList<QByteArray> names;
    pushNames(names, start);
    QByteArray resolved("/");
    int links = 0;
    while (!names.isEmpty()) {
        const QByteArray name = names.takeLast();
        if (name == "..") {
            resolved = parentOf(resolved);
            continue;
        }
        const QByteArray next = joined(resolved, name);
        struct stat info{};
        if (::lstat(next.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            // A name that does not exist yet is made where it stands.
            resolved = next;
            continue;
        }
        if (++links > linkLimit)
            return fail(writeFailure(path, errnoText(ELOOP)));
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(next.constData(), text.data(), text.size());
        if (size < 0)
            return fail(writeFailure(path, errnoText()));
        text.truncate(size);
        // The link's text goes on from the folder the link lies in.
        if (text.startsWith('/'))
            resolved = "/";
        pushNames(names, text);
    }
    return QFile::decodeName(resolved);
}

QString temporaryPathFor(const QString &path) { return newTemporaryPath(realFilePath(path).value_or(path)); }

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions)
{
    const Result<QString> target = realFilePath(path);
    if (!target)
        return fail(target.error());
    return replaceFile(path, *target, bytes, permissions);
}

Result<void> writeFileLocked(const QString &path, const MakeFileBytes &bytes, std::chrono::milliseconds lockWait,
                             std::optional<QFileDevice::Permissions> permissions)
{
    const Result<QString> target = realFilePath(path);
    if (!target)
        return fail(target.error());
    QDir().mkpath(QFileInfo(*target).absolutePath());
    QLockFile lock(*target + QStringLiteral(".lock"));
    // Another process that holds the lock past the wait (stopped or hung
    // while writing) fails this write; the next one tries again.
    if (!lock.tryLock(lockWait))
        return fail(writeFailure(path, lock.error() == QLockFile::LockFailedError
                                           ? QStringLiteral("another program holds its lock")
                                           : QStringLiteral("its lock file could not be made")));
    removeTemporariesBeside(*target);
    const Result<QByteArray> made = bytes();
    if (!made)
        return fail(made.error());
    return replaceFile(path, *target, *made, permissions);
}

Result<void> writeFileLocked(const QString &path, const QByteArray &bytes,
                             std::optional<QFileDevice::Permissions> permissions)
{
    return writeFileLocked(path, [&bytes]() -> Result<QByteArray> { return bytes; }, defaultFileLockWait, permissions);
}

void tidyFile(const QString &path)
{
    const Result<QString> target = realFilePath(path);
    if (!target || !QFileInfo(*target).absoluteDir().exists())
        return;
    // Not worth a wait: the next write tidies under the lock anyway.
    QLockFile lock(*target + QStringLiteral(".lock"));
    if (lock.tryLock(0))
        removeTemporariesBeside(*target);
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
        if (!job.bytes) {
            tidyFile(job.path);
        } else {
            const Result<void> result = writeFileLocked(job.path, job.bytes, m_lockWait);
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
