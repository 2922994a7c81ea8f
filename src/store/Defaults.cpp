/*
 * Keeps one INI file's values in memory and writes changes back by merging them onto the file as
 * it is on disk at each write. Setters update m_values at once, record the change in m_changes
 * (removals, set values and serial-numbered edits) and call save(). save() hands the writer a job
 * that rereads the file, applies the pending changes and turns the result into text with
 * iniText(). When a write succeeds, written() drops only the changes that write carried and that
 * were not made again since, then rebuilds m_values from the written file with the remaining
 * changes laid on top. iniText() escapes keys and values the way the toolkit's INI reader reads
 * them back, since reading goes through QSettings.
 */
#include "store/Defaults.h"

#include "model/AtomicFile.h"
#include "model/Json.h"

#include <QDataStream>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSettings>
#include <QStringEncoder>

#include <algorithm>

namespace kv {

namespace {

// Used by appendValue to tell whether a character would run on into a preceding \0 or \x escape.
bool isHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// A key as the INI reader takes it back: "/" as "\", anything beyond
// letters, digits and "_-." as %XX or %UXXXX.
void appendKey(const QString &key, QByteArray &out)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                   ch == u'_' || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 0xF];
        } else {
            out += "%U";
            // Four hex digits, highest first, so U+20AC is written %U20AC; each half of a
            // surrogate pair is written on its own this way.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(ch >> shift) & 0xF];
        }
    }
}

// A value text with the INI escapes: control characters (and U+FEFF)
// escaped, and the whole in quotes when it holds a list separator or starts
// or ends with a space. Texts are UTF-8; the bytes of a byte array or a
// streamed variant are escaped beyond ASCII instead.
void appendValue(const QString &text, QByteArray &out)
{
    // Marked values hold raw bytes as one Latin-1 character each, so they are written byte by byte
    // or escaped instead of being encoded to UTF-8.
    const bool bytes = text.startsWith(u"@ByteArray(") || text.startsWith(u"@Variant(") ||
                       text.startsWith(u"@DateTime(");
    // Marks where this value begins in the shared buffer, so quotes can be put around this value
    // alone.
    const qsizetype start = out.size();
    bool quote = false;
    bool escapeNextIfHex = false; // a digit after \x.. or \0 would join the escape
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        // The separator check looks at the raw character before any escaping, so a value that
        // holds one is quoted even though the character itself is written unescaped.
        if (ch == u';' || ch == u',' || ch == u'=')
            quote = true;
        // The flag is not reset on this path, so a whole run of hex digits after an escape is
        // escaped: NUL then "ab" gives \0\x61\x62.
        if (escapeNextIfHex && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (ch) {
        case u'\0':
            out += "\\0";
            escapeNextIfHex = true;
            break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        default:
            // The reader drops a U+FEFF that starts a value, as a byte order mark.
            if (ch <= 0x1F || (ch >= 0x7F && bytes) || ch == 0xFEFF) {
                // The escape is lowercase hex with no padding, so U+0001 gives \x1; the flag then
                // guards the next character.
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHex = true;
            } else if (!bytes) {
                // A surrogate pair goes to the encoder whole.
                const qsizetype n = QChar::isHighSurrogate(ch) && i + 1 < text.size() ? 2 : 1;
                out += toUtf8(QStringView(text).mid(i, n));
                i += n - 1;
            } else {
                // In a marked value, only printable ASCII reaches this branch and is copied as is.
                out += char(ch);
            }
        }
    }
    // An empty value gets no quotes, because start equals out.size() and nothing is compared.
    if (quote || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value as the INI reader gives it back: texts and numbers as text, byte
// arrays marked, anything else streamed.
QString valueText(const QVariant &value)
{
    // An invalid variant is written as a marker, not as an empty value.
    if (!value.isValid())
        return QStringLiteral("@Invalid()");
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // Text holding a NUL is wrapped in @String(...). Text that already starts with "@" gets a
        // second one, so "@home" is written "@@home" and is not taken for a marker.
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + u')';
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Each byte becomes one Latin-1 character, which appendValue then copies or writes as a \x
        // escape.
        return QStringLiteral("@ByteArray(") + QLatin1StringView(bytes) + u')';
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
        // The shortest form that reads back as the same number, so 0.1 is written 0.1.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        return QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest);
    default: {
        // Any other type is streamed with QDataStream and the bytes are wrapped in a marker;
        // date-times use their own marker and a different stream version.
        const bool dateTime = value.typeId() == QMetaType::QDateTime;
        QByteArray streamed;
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
        return (dateTime ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant(")) +
               QLatin1StringView(streamed) + u')';
    }
    }
}

// Like the toolkit's settings: a key also takes the keys below it.
void removeWithKeysBelow(QVariantMap &values, const QString &key)
{
    // The trailing slash keeps a sibling such as "ab" from going along with "a".
    const QString below = key + u'/';
    values.remove(key);
    values.removeIf([&below](QVariantMap::iterator entry) { return entry.key().startsWith(below); });
}

// What the toolkit's INI reader takes from the file; a missing file is empty.
Result<QVariantMap> readFile(const QString &path)
{
    QVariantMap values;
    // A missing file is not an error: the result is empty, so the first write builds the file from
    // this run's changes alone.
    if (!QFileInfo::exists(path))
        return values;
    const QSettings file(path, QSettings::IniFormat);
    // Only AccessError is a failure; any other status yields whatever keys were read.
    if (file.status() == QSettings::AccessError)
        return fail(Failure::file(QStringLiteral("Couldn’t read %1").arg(QFileInfo(path).fileName())));
    for (const QString &key : file.allKeys())
        values.insert(key, file.value(key));
    return values;
}

// Runs the edit on the key's current value (invalid when absent) and stores the result, or removes
// the key when the result is invalid. Only the key itself is removed, not the keys below it. Used
// on m_values at once and, at each write, on the file's values.
void applyEdit(QVariantMap &values, const QString &key, const Defaults::Edit &edit)
{
    const QVariant edited = edit(values.value(key));
    if (edited.isValid())
        values.insert(key, edited);
    else
        values.remove(key);
}

} // namespace

QByteArray Defaults::iniText(const QVariantMap &values)
{
    // No values give empty text rather than an empty [General] section.
    if (values.isEmpty())
        return {};
    // Every key goes under [General]; QVariantMap iterates in key order, so the same values always
    // give the same text.
    QByteArray out = "[General]\n";
    for (auto it = values.begin(); it != values.end(); ++it) {
        appendKey(it.key(), out);
        out += '=';
        appendValue(valueText(it.value()), out);
        out += '\n';
    }
    return out;
}

Defaults &Defaults::shared()
{
    // Created on first use and never deleted.
    static Defaults *instance = new Defaults();
    return *instance;
}

QString Defaults::userFilePath()
{
    // A temporary QSettings is built only to ask where the toolkit keeps the user-scope INI file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kestrelview"),
                     QStringLiteral("Kestrelview"))
        .fileName();
}

std::chrono::milliseconds Defaults::defaultLockWait() { return BackgroundFileWriter::defaultLockWait; }

Defaults::Defaults() : m_path(userFilePath()), m_lockWait(defaultLockWait()) { read(); }

Defaults::Defaults(const QString &iniPath, QObject *parent, std::chrono::milliseconds lockWait)
    : QObject(parent), m_path(iniPath), m_lockWait(lockWait)
{
    read();
}

Defaults::~Defaults() = default;

void Defaults::Changes::applyTo(QVariantMap &values) const
{
    // Removals come first, then set values, then edits in the order they were made. A key removed
    // and then set again therefore comes back, and each edit sees the values set in this run.
    for (const QString &key : removed)
        removeWithKeysBelow(values, key);
    for (auto it = set.begin(); it != set.end(); ++it)
        values.insert(it.key(), it.value());
    for (const PendingEdit &pending : edits)
        applyEdit(values, pending.key, pending.edit);
}

void Defaults::Changes::dropEdits(const QString &key)
{
    // A later set or removal of a key supersedes pending edits of it and of the keys below it, so
    // those edits are not replayed at the next write.
    const QString below = key + u'/';
    edits.removeIf([&](const PendingEdit &pending) { return pending.key == key || pending.key.startsWith(below); });
}

void Defaults::read()
{
    // The toolkit reads the file, as it always has; it never writes it.
    m_values = readFile(m_path).value_or(QVariantMap());
    // The callback records each write's outcome; m_notWritten holds until the next result, and
    // sync() uses it to try again.
    m_writer = std::make_unique<BackgroundFileWriter>(
        this,
        [this](const QString &path, const Result<void> &written) {
            m_notWritten = !written;
            if (written) {
                emit fileWritten(path);
                return;
            }
            m_notWrittenReason = failureReason(written.error());
            emit fileNotWritten(path, m_notWrittenReason);
        },
        m_lockWait);
    m_writer->tidy(m_path);
}

void Defaults::save()
{
    // On the writer's thread, under the file's lock: the file as it is now,
    // with this run's changes on it.
    auto file = std::make_shared<QVariantMap>();
    m_writer->write(
        m_path,
        [path = m_path, changes = m_changes, file]() -> Result<QByteArray> {
            Result<QVariantMap> values = readFile(path);
            // If the file cannot be read, the write fails with that error instead of replacing the
            // file with this run's changes alone.
            if (!values)
                return std::unexpected(values.error());
            changes.applyTo(*values);
            *file = std::move(*values);
            return iniText(*file);
        },
        [this, changes = m_changes, file](const Result<void> &result) {
            // Only a successful write touches the state; after a failure m_changes stays whole for
            // the next save.
            if (result)
                written(changes, *file);
        });
}

void Defaults::written(const Changes &changes, const QVariantMap &file)
{
    // What was changed again since stays to be written.
    for (const QString &key : changes.removed)
        m_changes.removed.remove(key);
    for (auto it = changes.set.begin(); it != changes.set.end(); ++it) {
        const auto now = m_changes.set.constFind(it.key());
        // A set value is dropped only while it still equals the written one; a newer value for the
        // key stays pending.
        if (now != m_changes.set.cend() && *now == it.value())
            m_changes.set.erase(now);
    }
    // An edit made again since has another serial.
    m_changes.edits.removeIf([&changes](const PendingEdit &pending) {
        return std::any_of(changes.edits.begin(), changes.edits.end(),
                           [&pending](const PendingEdit &written) { return written.serial == pending.serial; });
    });
    // The written file, with the still-pending changes laid on it, becomes the values. Keys that
    // other instances wrote show up here without changed().
    m_values = file;
    m_changes.applyTo(m_values);
}

bool Defaults::contains(const QString &key) const { return m_values.contains(key); }

QVariant Defaults::value(const QString &key, const QVariant &fallback) const { return m_values.value(key, fallback); }

bool Defaults::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    // Values read back from the file are text, so "true" and "false" count as well as a real bool;
    // any other text, such as "1", gives the fallback.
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
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

QJsonValue Defaults::jsonValue(const QString &key) const { return jsonOf(value(key)); }

QJsonValue Defaults::jsonOf(const QVariant &stored)
{
    if (!stored.isValid())
        return QJsonValue(QJsonValue::Undefined);
    // Wrap so that scalars parse as well as arrays and objects.
    const QByteArray text = "[" + stored.toString().toUtf8() + "]";
    QJsonParseError err{};
    const auto doc = json::parse(text, &err);
    // Exactly one element must parse, so stored text such as "1,2" yields Undefined.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return doc.array().at(0);
}

QString Defaults::jsonText(const QJsonValue &value)
{
    const QByteArray wrapped = json::write(QJsonDocument(QJsonArray{value}));
    // Strip the wrapping brackets again.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    // A set supersedes pending edits of the key and of the keys below it. A pending removal of the
    // key stays, and applyTo() replays it before the set.
    m_changes.dropEdits(key);
    m_changes.set.insert(key, value);
    save();
    emit changed(key);
}

void Defaults::setJsonValue(const QString &key, const QJsonValue &value) { setValue(key, jsonText(value)); }

void Defaults::editValue(const QString &key, const QString &part, Edit edit)
{
    applyEdit(m_values, key, edit);
    // A pending edit of the same key and part is replaced. The new one gets a fresh serial, so
    // written() can tell it apart from a copy that a running write carries.
    m_changes.edits.removeIf([&](const PendingEdit &pending) { return pending.key == key && pending.part == part; });
    m_changes.edits.append({++m_editSerial, key, part, std::move(edit)});
    save();
    emit changed(key);
}

void Defaults::remove(const QString &key)
{
    const qsizetype before = m_values.size();
    removeWithKeysBelow(m_values, key);
    // The removal is recorded and written only when something was actually removed; changed() is
    // emitted either way.
    if (m_values.size() != before) {
        removeWithKeysBelow(m_changes.set, key);
        m_changes.dropEdits(key);
        // Recording the key alone is enough, because applyTo() removes the keys below it too.
        m_changes.removed.insert(key);
        save();
    }
    emit changed(key);
}

void Defaults::sync()
{
    // When the last write failed, a new one is started before flush().
    if (m_notWritten)
        save();
    m_writer->flush();
}

} // namespace kv
