#include "model/AtomicFile.h"

#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The temporaries' names: ".<name>" + the mark + random letters and digits.
constexpr char savingMark[] = ".kestrelview-saving-";
constexpr int randomLength = 8;
// As many links as the system follows in one path before it gives up.
constexpr int linkLimit = 40;

QString errnoText(int error = errno) { return QString::fromLocal8Bit(std::strerror(error)); }

Failure writeFailure(const QString &path, const QString &why)
{
    Failure failure = Failure::file(QStringLiteral("Couldn’t write %1: %2").arg(QFileInfo(path).fileName(), why));
    failure.detail = why;
    return failure;
}

// The folder part of an absolute path of plain names ("/" for the root's files).
QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A name to be resolved, and whether it comes from a link's text.
struct PathName {
    QByteArray name;
    bool fromLink = false;
};

// `path`'s names, to be taken from the back: the first name last.
void pushNames(QList<PathName> &names, const QByteArray &path, bool fromLink)
{
    const QList<QByteArray> parts = path.split('/');
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (!it->isEmpty() && *it != ".")
            names.append({*it, fromLink});
}

// The real file a path names, as bytes: the system's names need not be text.
struct ResolvedPath {
    QByteArray file;
    // Its folder is missing where the path as given names it, not where a
    // link leads: a writer may make it (a link to a folder that is not
    // there, a disk not mounted, must find nothing made in its place).
    bool mayMakeFolder = false;
};

Result<ResolvedPath> resolve(const QString &path)
{
    QByteArray start = QFile::encodeName(path);
    if (!start.startsWith('/')) {
        // Not QDir's absolute path: it drops a ".." with the name before it as plain text.
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return fail(writeFailure(path, errnoText()));
        start = joined(QByteArray(cwd), start);
    }
    QList<PathName> names;
    pushNames(names, start, false);
    QByteArray resolved("/");
    int links = 0;
    bool missing = false;
    bool missingFromLink = false;
    while (!names.isEmpty()) {
        const PathName next = names.takeLast();
        if (next.name == "..") {
            resolved = parentOf(resolved);
            continue;
        }
        const QByteArray candidate = joined(resolved, next.name);
        struct stat info{};
        const bool exists = !missing && ::lstat(candidate.constData(), &info) == 0;
        if (!exists || !S_ISLNK(info.st_mode)) {
            // A name that does not exist yet is made where it stands.
            if (!exists && !missing && !names.isEmpty()) {
                missing = true;
                missingFromLink = next.fromLink;
            }
            resolved = candidate;
            continue;
        }
        if (++links > linkLimit)
            return fail(writeFailure(path, errnoText(ELOOP)));
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(candidate.constData(), text.data(), text.size());
        if (size < 0)
            return fail(writeFailure(path, errnoText()));
        text.truncate(size);
        // The link's text goes on from the folder the link lies in.
        if (text.startsWith('/'))
            resolved = "/";
        pushNames(names, text, true);
    }
    return ResolvedPath{.file = resolved, .mayMakeFolder = missing && !missingFromLink};
}

QByteArray temporaryPrefix(const QByteArray &name) { return '.' + name + savingMark; }

// A new name for a temporary beside the file `name`.
QByteArray temporaryName(const QByteArray &name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temporary = temporaryPrefix(name);
    for (int i = 0; i < randomLength; ++i)
        temporary += letters[QRandomGenerator::global()->bounded(int(std::size(letters)) - 1)];
    return temporary;
}

// Makes the folder and its missing parents.
bool makeFolders(const QByteArray &folder)
{
    for (qsizetype slash = folder.indexOf('/', 1); ; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            return true;
    }
}

// The real file of a path, held by its folder: every step of a write names
// the file from the folder opened once, in bytes, so that a name that is no
// text is the same name at each step.
class RealFile {
public:
    static Result<RealFile> open(const QString &path, bool makeFolder)
    {
        const Result<ResolvedPath> resolved = resolve(path);
        if (!resolved)
            return fail(resolved.error());
        RealFile file;
        file.m_path = path;
        file.m_folderBytes = parentOf(resolved->file);
        file.m_name = nameOf(resolved->file);
        if (makeFolder && resolved->mayMakeFolder)
            makeFolders(file.m_folderBytes);
        file.m_folder = ::open(file.m_folderBytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (file.m_folder < 0)
            return fail(writeFailure(path, errnoText()));
        return file;
    }

    RealFile(RealFile &&other) noexcept
        : m_path(std::move(other.m_path)), m_folderBytes(std::move(other.m_folderBytes)),
          m_name(std::move(other.m_name)), m_folder(std::exchange(other.m_folder, -1))
    {
    }
    RealFile &operator=(RealFile &&) = delete;
    ~RealFile()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }

    Failure failure(const QString &why) const { return writeFailure(m_path, why); }

    // The lock file beside the file, as the toolkit's lock names it: a
    // folder whose name is no text is reached through the descriptor held.
    Result<QString> lockPath() const
    {
        const QString name = QFile::decodeName(m_name);
        if (QFile::encodeName(name) != m_name)
            return fail(failure(errnoText(EILSEQ)));
        const QString folder = QFile::decodeName(m_folderBytes);
        const QString base = QFile::encodeName(folder) == m_folderBytes
                                 ? folder
                                 : QStringLiteral("/proc/self/fd/%1").arg(m_folder);
        return base + u'/' + name + QStringLiteral(".lock");
    }

    // Only this program's own temporaries, never a user's file of a like name.
    void removeTemporaries() const
    {
        const int listed = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0)
                ::close(listed);
            return;
        }
        const QByteArray prefix = temporaryPrefix(m_name);
        QList<QByteArray> found;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name.size() != prefix.size() + randomLength || !name.startsWith(prefix))
                continue;
            if (std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                }))
                found.append(name);
        }
        ::closedir(dir);
        for (const QByteArray &name : found) {
            struct stat info{};
            if (::fstatat(m_folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
                ::unlinkat(m_folder, name.constData(), 0);
        }
    }

    // Replaces the file (no link) by way of a new temporary beside it.
    Result<void> replace(const QByteArray &bytes, std::optional<mode_t> mode) const
    {
        struct stat existing{};
        if (::fstatat(m_folder, m_name.constData(), &existing, 0) == 0) {
            // rename() needs only the folder's permission: a file its owner made
            // read-only is refused here, as the system refuses writing it.
            if (::faccessat(m_folder, m_name.constData(), W_OK, AT_EACCESS) != 0)
                return fail(failure(errnoText()));
            // A file that is replaced keeps its mode, as the system has it
            // (not as this process may use it: root may write a read-only file).
            if (!mode)
                mode = existing.st_mode & 07777;
        }
        QByteArray temporary;
        int fd = -1;
        for (int attempt = 0;; ++attempt) {
            temporary = temporaryName(m_name);
            // Until its mode is set the temporary is the owner's alone.
            fd = ::openat(m_folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          mode ? 0600 : 0666);
            if (fd >= 0)
                break;
            // Only a name that is taken is worth another try.
            if (errno != EEXIST || attempt == 8)
                return fail(failure(errnoText()));
        }
        // The temporary goes, the old file stays.
        const auto failed = [&](int error) {
            if (fd >= 0)
                ::close(fd);
            ::unlinkat(m_folder, temporary.constData(), 0);
            return fail(failure(errnoText(error)));
        };
        if (mode && ::fchmod(fd, *mode) != 0)
            return failed(errno);
        // The bytes must be on the disk before the old file is given up.
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failed(n < 0 ? errno : EIO);
            done += n;
        }
        if (::fsync(fd) != 0)
            return failed(errno);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            return failed(errno);
        if (::renameat(m_folder, temporary.constData(), m_folder, m_name.constData()) != 0)
            return failed(errno);
        return {};
    }

    Result<void> remove() const
    {
        if (::unlinkat(m_folder, m_name.constData(), 0) != 0 && errno != ENOENT)
            return fail(failure(errnoText()));
        return {};
    }

private:
    RealFile() = default;
    QString m_path;
    QByteArray m_folderBytes;
    QByteArray m_name;
    int m_folder = -1;
};

std::optional<mode_t> modeOf(std::optional<QFileDevice::Permissions> permissions)
{
    if (!permissions)
        return std::nullopt;
    static constexpr std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR}, {QFileDevice::ExeOwner, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}, {QFileDevice::ExeOther, S_IXOTH}};
    mode_t mode = 0;
    for (const auto &[permission, bit] : bits)
        if (permissions->testFlag(permission))
            mode |= bit;
    return mode;
}

// Does `work` on the real file of `path` while holding its lock, once the
// leftovers of interrupted writes beside it are gone.
Result<void> withLockedFile(const QString &path, std::chrono::milliseconds lockWait, bool makeFolder,
                            const std::function<Result<void>(const RealFile &)> &work)
{
    const Result<RealFile> file = RealFile::open(path, makeFolder);
    if (!file)
        return fail(file.error());
    const Result<QString> lockPath = file->lockPath();
    if (!lockPath)
        return fail(lockPath.error());
    QLockFile lock(*lockPath);
    // Another process that holds the lock past the wait (stopped or hung
    // while writing) fails this write; the next one tries again.
    if (!lock.tryLock(lockWait)) {
        switch (lock.error()) {
        case QLockFile::LockFailedError:
            return fail(file->failure(QStringLiteral("another program holds its lock")));
        case QLockFile::PermissionError: // a folder that may not be written
            return fail(file->failure(errnoText(EACCES)));
        default:
            return fail(file->failure(QStringLiteral("its lock file could not be made")));
        }
    }
    file->removeTemporaries();
    return work(*file);
}

} // namespace

Result<QByteArray> realFilePath(const QString &path)
{
    const Result<ResolvedPath> resolved = resolve(path);
    if (!resolved)
        return fail(resolved.error());
    return resolved->file;
}

QString temporaryPathFor(const QString &path)
{
    const QByteArray real = realFilePath(path).value_or(QFile::encodeName(path));
    return QFile::decodeName(joined(parentOf(real), temporaryName(nameOf(real))));
}

Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions)
{
    const Result<RealFile> file = RealFile::open(path, true);
    if (!file)
        return fail(file.error());
    return file->replace(bytes, modeOf(permissions));
}

Result<void> writeFileLocked(const QString &path, const MakeFileBytes &bytes, std::chrono::milliseconds lockWait,
                             std::optional<QFileDevice::Permissions> permissions)
{
    return withLockedFile(path, lockWait, true, [&](const RealFile &file) -> Result<void> {
        const Result<QByteArray> made = bytes();
        if (!made)
            return fail(made.error());
        return file.replace(*made, modeOf(permissions));
    });
}

Result<void> writeFileLocked(const QString &path, const QByteArray &bytes,
                             std::optional<QFileDevice::Permissions> permissions)
{
    return writeFileLocked(path, [&bytes]() -> Result<QByteArray> { return bytes; }, defaultFileLockWait, permissions);
}

Result<void> removeFileLocked(const QString &path, std::chrono::milliseconds lockWait)
{
    return withLockedFile(path, lockWait, false, [](const RealFile &file) { return file.remove(); });
}

void tidyFile(const QString &path)
{
    const Result<RealFile> file = RealFile::open(path, false);
    if (!file)
        return;
    const Result<QString> lockPath = file->lockPath();
    if (!lockPath)
        return;
    // Not worth a wait: the next write tidies under the lock anyway.
    QLockFile lock(*lockPath);
    if (lock.tryLock(0))
        file->removeTemporaries();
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
