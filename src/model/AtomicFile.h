#pragma once

#include "model/Failure.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace kv {

// Writes a file whole and atomically (a temporary beside it, then a rename),
// optionally with the given permissions set before the rename.
Result<void> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes files whole and atomically on a thread of its own, in the order
// asked, so that a save (and its wait for the disk) never holds up the
// interface. Of several writes waiting for one path only the newest is made.
class BackgroundFileWriter {
public:
    using Done = std::function<void(const QString &path, const Result<void> &result)>;

    // `done` hears of each write made, on `context`'s thread.
    BackgroundFileWriter(QObject *context, Done done);
    // Makes the writes still waiting first.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;

    void write(const QString &path, QByteArray bytes);
    // The bytes are made on the writer's thread, just before the write:
    // `bytes` must own what it reads.
    void write(const QString &path, std::function<QByteArray()> bytes);
    // Returns once every write asked for so far is made.
    void flush();

private:
    void run();

    QObject *m_context;
    Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QList<std::pair<QString, std::function<QByteArray()>>> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kv
