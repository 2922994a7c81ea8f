/*
 * Keeps one running copy per user and data folder. start takes a lock file named from a hash of
 * the folder. The process that holds it listens on a local socket of the same name and emits
 * activationRequested for each well-formed request. A later launch that cannot take the lock sends
 * that request and waits for the reply. unreachableNotice builds the warning shown when no reply
 * comes.
 */
#include "ui/shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLabel>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace kv {

namespace {

// One line each way; readers compare whole lines, newline included.
constexpr QByteArrayView request = "activate\n";
constexpr QByteArrayView answer = "ok\n";

QString lockPath(const QString &name)
{
    // The runtime folder when the platform has one, otherwise the temp folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(name + QStringLiteral(".lock"));
}

} // namespace

QString SingleInstance::serverName(const QString &dataFolder)
{
    // The canonical path when the folder exists, so links and relative spellings of one folder
    // give one name; otherwise the cleaned path. The user id keeps users apart, and 16 hex digits
    // of the SHA-256 keep the name short.
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray folder = (canonical.isEmpty() ? QDir::cleanPath(dataFolder) : canonical).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("kestrelview-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_name(serverName(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::start(int handOverTimeoutMs)
{
    m_lock = std::make_unique<QLockFile>(lockPath(m_name));
    // A lock left by a process that no longer runs counts as free.
    if (!m_lock->tryLock(0)) {
        // Without the lock this process keeps no lock object; it either hands over or reports the
        // holder as unreachable.
        m_lock.reset();
        return handOver(handOverTimeoutMs) ? Outcome::handedOver : Outcome::unreachable;
    }
    // The lock is ours, so a socket of that name is a crashed process's.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // Limits connections to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        return Outcome::primary; // runs all the same; later launches find no one to hand over to
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Every pending connection is drained, since one newConnection may stand for several.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Waits for a complete line. readLine(64) caps the read; any other line is
                // disconnected without an answer.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) == request.toByteArray()) {
                    socket->write(answer.data(), answer.size());
                    socket->flush();
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return Outcome::primary;
}

bool SingleInstance::handOver(int timeoutMs) const
{
    // The holder of the lock may still be starting: try until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    // Each try connects afresh and waits up to 250 ms; after a failed try it sleeps 100 ms, so a
    // holder still starting up is retried until the deadline.
    do {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(250)) {
            socket.write(request.data(), request.size());
            socket.waitForBytesWritten(250);
            // Waits for the answer for the time left, but never less than 250 ms, so a try begun
            // near the deadline still gets a short wait.
            while (!socket.canReadLine() && socket.waitForReadyRead(qMax<qint64>(deadline.remainingTime(), 250))) {
            }
            if (socket.canReadLine() && socket.readLine(64) == answer.toByteArray())
                return true;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

std::unique_ptr<QMessageBox> unreachableNotice(const QString &dataFolder)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Kestrelview"),
                                             QStringLiteral("Kestrelview is already running but does not respond."),
                                             QMessageBox::Ok);
    // Plain text, so nothing in the message is read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
        QStringLiteral("Another Kestrelview is using the data folder %1 and did not answer. "
                       "Quit it, or end it if it has stopped responding, and then open Kestrelview again.")
            .arg(QDir::toNativeSeparators(dataFolder)));
    // The folder's name is outside text.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace kv
