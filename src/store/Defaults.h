#pragma once

#include <QJsonValue>
#include <QObject>
#include <QSet>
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
// The file is read at start, with the toolkit's INI reader, and the values
// then live in memory. The file is shared by every running instance of the
// user: a change is written, on a thread of its own and under the file's
// lock, onto the file as it is on the disk then, so that what other
// instances wrote stays; the keys this run did not change then read as the
// file has them (without a changed() signal, as the toolkit's settings do).
// A write that fails (a full disk) leaves the old file as it was and the
// values as they were set, keeps the changes for the next write, and is
// heard of through fileNotWritten().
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
    // Returns once this run's changes are on the disk, trying once more when
    // the last write failed.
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
    // Changes not yet on the disk: removals (each with the keys below it)
    // come before the values set.
    struct Changes {
        QSet<QString> removed;
        QVariantMap set;
        void applyTo(QVariantMap &values) const;
    };

    Defaults();
    void read();
    void save();
    void written(const Changes &changes, const QVariantMap &file);

    QString m_path;
    QVariantMap m_values;
    Changes m_changes;
    bool m_notWritten = false;
    std::unique_ptr<BackgroundFileWriter> m_writer;
};

} // namespace kv
