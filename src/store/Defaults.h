#pragma once

#include <QJsonValue>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace kv {

class BackgroundFileWriter;

// The user-defaults store: the values of one INI file, behind one observable
// object, so that every view sharing a key redraws when another writes it.
// Lists and maps are kept as JSON text (an INI reader gives a one-element
// list back as a string).
//
// The file is read once, with the toolkit's INI reader, and the values then
// live in memory for the run. Every change writes the whole file anew, on a
// thread of its own: a write that fails (a full disk) leaves the old file
// as it was and the values as they were set, and is heard of through
// fileNotWritten().
class Defaults : public QObject {
    Q_OBJECT
public:
    // The application's defaults (organisation and application "Kestrelview").
    static Defaults &shared();
    // Defaults kept in an INI file of its own (tests).
    explicit Defaults(const QString &iniPath, QObject *parent = nullptr);
    // Makes the writes still waiting.
    ~Defaults() override;

    const QString &fileName() const { return m_path; }

    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    // A JSON value stored as text; Undefined when the key is absent or unreadable.
    QJsonValue jsonValue(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void setJsonValue(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    // Returns once the values are on the disk, trying once more when the
    // last write failed.
    void sync();
    // The last write failed: the file holds older values than these.
    bool notWritten() const { return m_notWritten; }

    // The INI text of the values, as the toolkit's INI reader reads them back.
    static QByteArray iniText(const QVariantMap &values);

signals:
    void changed(const QString &key);
    // A write of the file failed; the old file stays as it was.
    void fileNotWritten(const QString &path);

private:
    Defaults();
    void read();
    void save();

    QString m_path;
    QVariantMap m_values;
    bool m_notWritten = false;
    std::unique_ptr<BackgroundFileWriter> m_writer;
};

} // namespace kv
