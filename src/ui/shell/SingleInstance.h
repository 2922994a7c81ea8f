#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QMessageBox;

namespace kv {

// One running application per user and data folder: two processes with one
// store would overwrite each other's lists. The first process holds a lock
// and listens on a local socket; a later one hands over to it (the first
// brings its main window forward) and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        primary,      // this process runs the application
        handedOver,   // a running one took over: exit 0
        unreachable,  // one holds the lock but does not answer
    };

    // The socket name for this user and data folder.
    static QString serverName(const QString &dataFolder);

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens (a crashed process's lock and socket are
    // taken over), or hands over to the process that holds them.
    Outcome start(int handOverTimeoutMs = 3000);
    QString name() const { return m_name; }

signals:
    // Another launch asked this process to come forward.
    void activationRequested();

private:
    bool handOver(int timeoutMs) const;

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

// The message window of a launch whose running copy holds the data folder
// but does not answer: a launch from the desktop has no terminal to read.
std::unique_ptr<QMessageBox> unreachableNotice(const QString &dataFolder);

} // namespace kv
