#pragma once

#include <QJsonValue>
#include <QObject>
#include <QSettings>
#include <QVariant>

#include <memory>

namespace kv {

// The user-defaults store: QSettings behind one observable object, so that
// every view sharing a key redraws when another writes it. Lists and maps
// are kept as JSON text (QSettings reads a one-element list back as a string).
class Defaults : public QObject {
    Q_OBJECT
public:
    // The application's defaults (organisation and application "Kestrelview").
    static Defaults &shared();
    // Defaults kept in an INI file of its own (tests).
    explicit Defaults(const QString &iniPath, QObject *parent = nullptr);
    ~Defaults() override;

    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    // A JSON value stored as text; Undefined when the key is absent or unreadable.
    QJsonValue jsonValue(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void setJsonValue(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    void sync();

signals:
    void changed(const QString &key);

private:
    Defaults();
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kv
