#include "platform/DesktopAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace kv {

DesktopAppearance::DesktopAppearance(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << settingsNamespace << key;
    // Asked without waiting: a portal that is slow to start must not hold up
    // the first window. A change that arrives first wins over the answer.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError() || m_scheme)
            return;
        if (const std::optional<Scheme> scheme = schemeFrom(reply.argumentAt(0)))
            setScheme(*scheme);
    });
}

std::optional<DesktopAppearance::Scheme> DesktopAppearance::schemeFrom(const QVariant &value)
{
    QVariant inner = value;
    // Read answers with the value inside a variant; older portals wrap it twice.
    for (int depth = 0; depth < 3 && inner.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        inner = qvariant_cast<QDBusVariant>(inner).variant();
    if (inner.metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    switch (inner.toUInt()) {
    case 1:
        return Scheme::dark;
    case 2:
        return Scheme::light;
    default:
        return Scheme::noPreference;
    }
}

void DesktopAppearance::settingChanged(const QDBusMessage &message)
{
    // SettingChanged(namespace s, key s, value v)
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != settingsNamespace || arguments[1].toString() != key)
        return;
    if (const std::optional<Scheme> scheme = schemeFrom(arguments[2]))
        setScheme(*scheme);
}

void DesktopAppearance::setScheme(Scheme scheme)
{
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    emit schemeChanged(scheme);
}

} // namespace kv
