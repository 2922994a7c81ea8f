#include "store/Defaults.h"

#include "model/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv {

Defaults &Defaults::shared()
{
    static Defaults *instance = new Defaults();
    return *instance;
}

Defaults::Defaults()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Kestrelview"), QStringLiteral("Kestrelview")))
{
}

Defaults::Defaults(const QString &iniPath, QObject *parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

Defaults::~Defaults() = default;

bool Defaults::contains(const QString &key) const { return m_settings->contains(key); }

QVariant Defaults::value(const QString &key, const QVariant &fallback) const
{
    return m_settings->value(key, fallback);
}

bool Defaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString();
    if (s == u"true")
        return true;
    if (s == u"false")
        return false;
    return fallback;
}

QString Defaults::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant v = m_settings->value(key);
    return v.isValid() ? v.toString() : fallback;
}

QJsonValue Defaults::jsonValue(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return QJsonValue(QJsonValue::Undefined);
    // Wrap so that scalars parse as well as arrays and objects.
    const QByteArray text = "[" + v.toString().toUtf8() + "]";
    QJsonParseError err{};
    const auto doc = json::parse(text, &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    emit changed(key);
}

void Defaults::setJsonValue(const QString &key, const QJsonValue &value)
{
    const QByteArray wrapped = json::write(QJsonDocument(QJsonArray{value}));
    // Strip the wrapping brackets again.
    setValue(key, QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
}

void Defaults::remove(const QString &key)
{
    m_settings->remove(key);
    emit changed(key);
}

void Defaults::sync() { m_settings->sync(); }

} // namespace kv
