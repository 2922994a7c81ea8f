/*
 * Runs a dbus-daemon of the test's own and a fake desktop portal settings object on it. PrivateBus
 * starts the daemon, reads the bus address from the first line it prints and opens one connection;
 * connect() opens further connections, each under a unique name. FakePortal takes such a
 * connection, claims the portal service name, exports itself, answers Read for the appearance
 * color-scheme and emits SettingChanged when the test changes it.
 */
#include "FakePortal.h"
#include "TestSupport.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QUuid>

namespace kv::test {

PrivateBus::PrivateBus()
{
    // --print-address=1 writes the address to standard output, which is read below; --nofork keeps
    // the daemon as this child process so terminate() reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // On a failed start the address stays empty and no connection is made, so isConnected() is
    // false.
    if (!m_daemon.waitForStarted(backgroundLimitMs))
        return;
    // The empty loop waits until a whole line is available or a wait times out.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(backgroundLimitMs)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return;
    m_connection = std::make_unique<QDBusConnection>(connect(QStringLiteral("kv-test-bus")));
}

PrivateBus::~PrivateBus()
{
    m_connection.reset();
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connect(const QString &name) const
{
    // A fresh UUID per call keeps names distinct; Qt hands back the existing connection when a
    // name is reused.
    const QString unique = name + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QDBusConnection::connectToBus(m_address, unique);
}

FakePortal::FakePortal(const PrivateBus &bus, uint colorScheme)
    : m_bus(bus.connect(QStringLiteral("kv-fake-portal"))), m_colorScheme(colorScheme)
{
    // Short-circuits: nothing is registered without a connection, and the object is exported only
    // after the service name is claimed. Exporting slots makes Read callable; exporting signals
    // sends SettingChanged.
    m_registered = m_bus.isConnected() && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
                   && m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

FakePortal::~FakePortal()
{
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    m_bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    // Closes this portal's own connection by its unique name.
    QDBusConnection::disconnectFromBus(m_bus.name());
}

void FakePortal::setColorScheme(uint value)
{
    m_colorScheme = value;
    // Emitted on every call, even when the value is unchanged.
    emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                        QDBusVariant(QVariant::fromValue(value)));
}

QDBusVariant FakePortal::Read(const QString &settingsNamespace, const QString &key)
{
    // Counts every call, whether or not the key matched.
    ++m_reads;
    if (settingsNamespace == u"org.freedesktop.appearance" && key == u"color-scheme")
        // As the portal answers Read: the value inside one more variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_colorScheme))));
    // Any other namespace or key gets an empty variant.
    return QDBusVariant(QVariant());
}

} // namespace kv::test
