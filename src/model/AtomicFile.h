#pragma once

#include "model/Failure.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace kv {

// The file that `path` names as the system finds it: each symbolic link's
// text is read and resolved from the real folder the link lies in (a `..`
// in it leaves that folder, not the folder the link was reached through),
// until a file that is no link or does not exist yet. A write of `path`
// replaces that file, so that every reader finds what was written and a
// link stays a link. Fails, as the system does, past 40 links (a loop).
// In bytes: a name the system allows need not be text.
Result<QByteArray> realFilePath(const QString &path);

// Writes a file whole and atomically (a temporary beside it, then a rename),
// optionally with the given permissions set before the rename; a file
// replaced keeps its mode otherwise. Missing folders of the path as given
// are made, none where a link leads: a link into a folder that is not there
// (a disk not mounted) fails the write. The temporary is named
// ".<name>.kestrelview-saving-XXXXXXXX", a name no one else gives a file, so
// that a leftover of an interrupted write can be told from a user's own
// copies beside the file. A file the user may not write is not replaced: the
// write fails with the system's reason.
Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Why a write of a file failed, as the system said it ("Permission denied").
inline QString failureReason(const Failure &failure) { return failure.detail.value_or(failure.text); }

// How long a locked write waits for another process to let go of the
// file's lock: past it, the write fails (and the caller's next write tries
// again), so that a writer that hangs holds up no write or quit for ever.
inline constexpr std::chrono::milliseconds defaultFileLockWait{5000};

// Makes the bytes of a locked write, from the file as it is while the lock
// is held; a failure is the write's.
using MakeFileBytes = std::function<Result<QByteArray>()>;

// Writes `path` as writeFileAtomically() does, holding the lock file beside
// the real file ("<name>.lock", as the toolkit's settings take it) so that
// writers in other processes take turns: removes leftovers of interrupted
// writes first, then makes the bytes and writes them.
Result<void> writeFileLocked(const QString &path, const MakeFileBytes &bytes,
                             std::chrono::milliseconds lockWait = defaultFileLockWait,
                             std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The same, of bytes made before.
Result<void> writeFileLocked(const QString &path, const QByteArray &bytes,
                             std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Removes the real file of `path` (a link stays, leading to no file) under
// its lock, as writeFileLocked() writes it; a file not there is no failure.
Result<void> removeFileLocked(const QString &path, std::chrono::milliseconds lockWait = defaultFileLockWait);

// Removes leftovers of interrupted writes of `path` under its lock, unless
// another writer holds it (then that writer's next write does it).
void tidyFile(const QString &path);

// A new name for the temporary of an atomic write of `path`.
QString temporaryPathFor(const QString &path);

// Writes files whole and atomically on a thread of its own, in the order
// asked, so that a save (and its wait for the disk) never holds up the
// interface. Of several writes waiting for one path only the newest is made.
// Each write is a writeFileLocked() one.
class BackgroundFileWriter {
public:
    using Done = std::function<void(const QString &path, const Result<void> &result)>;
    using Make = MakeFileBytes;
    // Hears of one write, on the context's thread, before `done`.
    using Written = std::function<void(const Result<void> &result)>;

    static constexpr std::chrono::milliseconds defaultLockWait = defaultFileLockWait;

    // `done` hears of each write made, on `context`'s thread.
    BackgroundFileWriter(QObject *context, Done done, std::chrono::milliseconds lockWait = defaultLockWait);
    // Makes the writes still waiting first.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;

    void write(const QString &path, QByteArray bytes);
    // The bytes are made on the writer's thread, just before the write:
    // `bytes` must own what it reads.
    void write(const QString &path, std::function<QByteArray()> bytes);
    // The bytes are made while the lock is held, so that they can be made
    // from the file as it is then; `written` hears of this write alone and
    // is dropped with it when a newer write for the path replaces it.
    void write(const QString &path, Make bytes, Written written);
    // Removes leftovers of interrupted writes of `path`, unless another
    // writer holds its lock (then the next write does it).
    void tidy(const QString &path);
    // Returns once every write asked for so far is made.
    void flush();

private:
    struct Job {
        QString path;
        Make bytes; // none: only tidy
        Written written;
    };
    void enqueue(Job job);
    void run();

    QObject *m_context;
    Done m_done;
    std::chrono::milliseconds m_lockWait;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QList<Job> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kv
