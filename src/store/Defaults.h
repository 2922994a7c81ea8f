#pragma once

#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <functional>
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
// A key that holds the entries of several owners (the pins of every list,
// the widgets of every data folder) is changed by an edit of its entries
// instead, made anew on the value as the file has it at each write, so that
// the entries other instances wrote meanwhile stay.
// A write that fails (a full disk, another instance that holds the file's
// lock too long) leaves the old file as it was and the values as they were
// set, keeps the changes for the next write, and is heard of through
// fileNotWritten(); each write that succeeds, through fileWritten().
class Defaults : public QObject {
    Q_OBJECT
public:
    // The application's defaults (organisation and application "Kestrelview").
    static Defaults &shared();
    // Defaults kept in an INI file of its own (tests), waiting at most
    // `lockWait` for another process's write of it.
    explicit Defaults(const QString &iniPath, QObject *parent = nullptr,
                      std::chrono::milliseconds lockWait = defaultLockWait());
    // The user's settings file, which shared() keeps.
    static QString userFilePath();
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
    // Makes the key's value anew from the value it has (invalid when absent);
    // an invalid result removes the key. The edit is made now on the values,
    // and at each write on the file's value then, until a write has it;
    // `part` names what it changes: a later edit of the same part replaces it.
    // Runs on the writer's thread too: it must own what it reads.
    using Edit = std::function<QVariant(const QVariant &value)>;
    void editValue(const QString &key, const QString &part, Edit edit);
    // A JSON value as stored by setJsonValue(); Undefined when unreadable.
    static QJsonValue jsonOf(const QVariant &stored);
    static QString jsonText(const QJsonValue &value);
    // Returns once this run's changes are on the disk, trying once more when
    // the last write failed.
    void sync();
    // The last write failed: the file holds older values than these.
    bool notWritten() const { return m_notWritten; }
    // Why the last write failed, as the system said.
    const QString &notWrittenReason() const { return m_notWrittenReason; }

    // The INI text of the values, as the toolkit's INI reader reads them back.
    static QByteArray iniText(const QVariantMap &values);

signals:
    void changed(const QString &key);
    // A write of the file failed, for the system's `reason`; the old file stays as it was.
    void fileNotWritten(const QString &path, const QString &reason);
    // A write of the file succeeded.
    void fileWritten(const QString &path);

private:
    struct PendingEdit {
        quint64 serial;
        QString key;
        QString part;
        Edit edit;
    };
    // Changes not yet on the disk: removals (each with the keys below it)
    // come before the values set, and those before the edits, in order.
    struct Changes {
        QSet<QString> removed;
        QVariantMap set;
        QList<PendingEdit> edits;
        void applyTo(QVariantMap &values) const;
        void dropEdits(const QString &key);
    };

    static std::chrono::milliseconds defaultLockWait();
    Defaults();
    void read();
    void save();
    void written(const Changes &changes, const QVariantMap &file);

    QString m_path;
    QVariantMap m_values;
    Changes m_changes;
    quint64 m_editSerial = 0;
    bool m_notWritten = false;
    QString m_notWrittenReason;
    std::chrono::milliseconds m_lockWait;
    std::unique_ptr<BackgroundFileWriter> m_writer;
};

} // namespace kv
