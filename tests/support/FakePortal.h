#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>

#include <memory>

namespace kv::test {

// A session bus of the test's own: a dbus-daemon started for it and
// stopped with it, so that nothing of the desktop the tests run on answers.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool isConnected() const { return m_connection && m_connection->isConnected(); }
    // A new connection to the bus under `name`.
    QDBusConnection connect(const QString &name) const;
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<QDBusConnection> m_connection;
};

// The desktop portal's settings interface with one value: the appearance's
// "color-scheme" (0 no preference, 1 dark, 2 light). Answers Read and sends
// SettingChanged when the test sets a new value.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Registered as org.freedesktop.portal.Desktop on `bus`.
    FakePortal(const PrivateBus &bus, uint colorScheme);
    ~FakePortal() override;
    bool isRegistered() const { return m_registered; }
    void setColorScheme(uint value);
    int reads() const { return m_reads; }

public slots:
    QDBusVariant Read(const QString &settingsNamespace, const QString &key);

signals:
    void SettingChanged(const QString &settingsNamespace, const QString &key, const QDBusVariant &value);

private:
    QDBusConnection m_bus;
    uint m_colorScheme;
    bool m_registered = false;
    int m_reads = 0;
};

} // namespace kv::test
