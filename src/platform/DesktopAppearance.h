#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace kv {

// The desktop's light or dark choice, as the desktop portal tells it:
// org.freedesktop.appearance color-scheme, read through
// org.freedesktop.portal.Settings at start and followed through its
// SettingChanged signal. GNOME and KDE both set it. Without a portal (or
// without a session bus) nothing is ever reported and the caller keeps the
// palette it has.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    enum class Scheme { noPreference = 0, dark = 1, light = 2 };

    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString settingsNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString key = QStringLiteral("color-scheme");

    // Reads the setting over `bus` and follows its changes.
    explicit DesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // None until the portal has answered, and for good without a portal.
    std::optional<Scheme> scheme() const { return m_scheme; }

    // A setting's value as the portal sends it (a variant, at times wrapped
    // in another), as a scheme; none for anything else. Values outside the
    // three known ones mean no preference, as the portal's documentation says.
    static std::optional<Scheme> schemeFrom(const QVariant &value);

signals:
    void schemeChanged(kv::DesktopAppearance::Scheme scheme);

private slots:
    void settingChanged(const QDBusMessage &message);

private:
    void setScheme(Scheme scheme);

    QDBusConnection m_bus;
    std::optional<Scheme> m_scheme;
};

} // namespace kv
