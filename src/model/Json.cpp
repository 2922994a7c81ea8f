/*
 * Implements strict JSON reading over Qt's DOM, together with a writer and a parser that keep the
 * U+FEFF character inside strings. Object and Array wrap a Qt value with a shared Context and a
 * path string. Each typed accessor checks the JSON type. On a mismatch it records a message naming
 * the path and returns a placeholder. Readers can therefore keep calling accessors and check the
 * Context once at the end, as read and readObject do.
 */
#include "model/Json.h"

#include <cmath>

namespace kv::json {

namespace {

// QJsonObject::value gives Undefined for an absent key, and QJsonArray::at gives it for an index
// past the end, so Undefined reads as "missing".
QString typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

QString expected(const char *what, const QJsonValue &v)
{
    return typeMismatchText(QLatin1StringView(what), v.type());
}

// One element or value converted with a type check; `path` is built only on failure.
template <class Path>
QString toString(const QJsonValue &v, Context &ctx, Path path)
{
    // On a mismatch the failure is recorded and an empty value is returned. Callers tell failure
    // from a real empty string by checking the Context, not the return value. path is a callable,
    // so the key or index text is only built here.
    if (!v.isString()) {
        ctx.fail(path(), expected("a string", v));
        return {};
    }
    return v.toString();
}

template <class Path>
double toNumber(const QJsonValue &v, Context &ctx, Path path)
{
    if (!v.isDouble()) {
        ctx.fail(path(), expected("a number", v));
        return 0;
    }
    return v.toDouble();
}

template <class Path>
qint64 toInteger(const QJsonValue &v, Context &ctx, Path path)
{
    if (!v.isDouble()) {
        ctx.fail(path(), expected("an integer", v));
        return 0;
    }
    // Qt keeps integers written without a fraction exactly as 64-bit values.
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong)
        return var.toLongLong();
    // A value that reaches here is held as a double: 2.5 fails with "expected an integer, found
    // 2.5", while a whole value passes and is cast.
    const double d = v.toDouble();
    if (!isIntegral(d)) {
        ctx.fail(path(), notIntegerText(d));
        return 0;
    }
    return static_cast<qint64>(d);
}

template <class Path>
bool toBoolean(const QJsonValue &v, Context &ctx, Path path)
{
    if (!v.isBool()) {
        ctx.fail(path(), expected("a boolean", v));
        return false;
    }
    return v.toBool();
}

} // namespace

bool isIntegral(double value)
{
    // The bounds are −2^63 inclusive and 2^63 exclusive. 2^63 is exactly representable as a double
    // but not as a qint64, and INT64_MAX rounds up to it as a double. An inclusive upper bound
    // would therefore let the static_cast overflow.
    return std::isfinite(value) && std::trunc(value) == value && value >= -9223372036854775808.0
        && value < 9223372036854775808.0;
}

QString unreadableText(const QString &path, const QString &what)
{
    // An empty path marks document-level failures, such as invalid JSON, where there is no key to
    // quote.
    if (path.isEmpty())
        return QStringLiteral("The data couldn’t be read: %1.").arg(what);
    return QStringLiteral("The data couldn’t be read: “%1” %2.").arg(path, what);
}

QString missingText() { return QStringLiteral("is missing"); }

QString typeMismatchText(QLatin1StringView expected, QJsonValue::Type found)
{
    return QStringLiteral("expected %1, found %2").arg(expected, typeName(found));
}

QString notIntegerText(double found) { return QStringLiteral("expected an integer, found %1").arg(found); }

void Context::fail(const QString &path, const QString &what)
{
    // Later calls leave m_error untouched, so accessors can keep running after a failure without
    // losing the original message.
    if (!m_error)
        m_error = unreadableText(path, what);
}

Object::Object(const QJsonObject &object, Context &context, QString path)
    : m_obj(object), m_ctx(&context), m_path(std::move(path))
{
}

QString Object::keyPath(QStringView key) const
{
    // Builds dotted paths for nested objects: path "settings" and key "theme" give
    // "settings.theme". At the root the key stands alone.
    return m_path.isEmpty() ? key.toString() : m_path + u'.' + key.toString();
}

bool Object::has(QLatin1StringView key) const
{
    const auto v = m_obj.value(key);
    return !v.isUndefined() && !v.isNull();
}

QJsonValue Object::required(QLatin1StringView key) const
{
    const auto v = m_obj.value(key);
    if (v.isUndefined() || v.isNull()) {
        // Returns a default QJsonValue, which is Null, so converting it would record a second type
        // mismatch. The accessors avoid that by checking ok() first.
        m_ctx->fail(keyPath(QString(key)), missingText());
        return {};
    }
    return v;
}

std::optional<QJsonValue> Object::optional(QLatin1StringView key) const
{
    const auto v = m_obj.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

// The required accessor stops as soon as the Context holds any failure, even one from an earlier
// key, and returns a default value. The optional accessor converts first, then returns nullopt
// whenever the Context is not ok, so after any earlier failure it also yields nullopt.
#define KV_OBJECT_ACCESSORS(Type, name, optName, convert)                                   \
    Type Object::name(QLatin1StringView key) const                                           \
    {                                                                                        \
        const auto v = required(key);                                                        \
        if (!m_ctx->ok())                                                                    \
            return {};                                                                       \
        return convert(v, *m_ctx, [&] { return keyPath(QString(key)); });                   \
    }                                                                                        \
    std::optional<Type> Object::optName(QLatin1StringView key) const                         \
    {                                                                                        \
        const auto v = optional(key);                                                        \
        if (!v)                                                                              \
            return std::nullopt;                                                             \
        Type out = convert(*v, *m_ctx, [&] { return keyPath(QString(key)); });              \
        if (!m_ctx->ok())                                                                    \
            return std::nullopt;                                                             \
        return out;                                                                          \
    }

KV_OBJECT_ACCESSORS(QString, string, optString, toString)
KV_OBJECT_ACCESSORS(double, number, optNumber, toNumber)
KV_OBJECT_ACCESSORS(qint64, integer, optInteger, toInteger)
KV_OBJECT_ACCESSORS(bool, boolean, optBoolean, toBoolean)
#undef KV_OBJECT_ACCESSORS

Object Object::object(QLatin1StringView key) const
{
    const auto v = required(key);
    // Even on failure an Object is returned, wrapping the empty object that toObject gives for a
    // non-object. Nested reads then fail or return defaults against the same Context instead of
    // crashing.
    if (m_ctx->ok() && !v.isObject())
        m_ctx->fail(keyPath(QString(key)), expected("an object", v));
    return Object(v.toObject(), *m_ctx, keyPath(QString(key)));
}

std::optional<Object> Object::optObject(QLatin1StringView key) const
{
    const auto v = optional(key);
    if (!v)
        return std::nullopt;
    // A present value of the wrong type fails even for an optional object; only a missing or null
    // value is absent.
    if (!v->isObject()) {
        m_ctx->fail(keyPath(QString(key)), expected("an object", *v));
        return std::nullopt;
    }
    return Object(v->toObject(), *m_ctx, keyPath(QString(key)));
}

Array Object::array(QLatin1StringView key) const
{
    const auto v = required(key);
    // Same pattern as object(): an empty Array stands in after a failure, so loops over size() run
    // zero times.
    if (m_ctx->ok() && !v.isArray())
        m_ctx->fail(keyPath(QString(key)), expected("an array", v));
    return Array(v.toArray(), *m_ctx, keyPath(QString(key)));
}

std::optional<Array> Object::optArray(QLatin1StringView key) const
{
    const auto v = optional(key);
    if (!v)
        return std::nullopt;
    if (!v->isArray()) {
        m_ctx->fail(keyPath(QString(key)), expected("an array", *v));
        return std::nullopt;
    }
    return Array(v->toArray(), *m_ctx, keyPath(QString(key)));
}

Array::Array(const QJsonArray &array, Context &context, QString path)
    : m_arr(array), m_ctx(&context), m_path(std::move(path))
{
}

QString Array::indexPath(qsizetype i) const
{
    // An index is appended to the array's path: "items" and 2 give "items[2]". Combined with
    // keyPath this gives forms such as "items[2].name".
    return QStringLiteral("%1[%2]").arg(m_path).arg(i);
}

// A null element reaches the converter and fails as "found null". An index past the end gives
// Undefined and fails as "found missing".
#define KV_ARRAY_ACCESSORS(Type, name, convert)                                              \
    Type Array::name(qsizetype i) const                                                      \
    {                                                                                        \
        return convert(m_arr.at(i), *m_ctx, [&] { return indexPath(i); });                  \
    }

KV_ARRAY_ACCESSORS(QString, string, toString)
KV_ARRAY_ACCESSORS(double, number, toNumber)
KV_ARRAY_ACCESSORS(qint64, integer, toInteger)
KV_ARRAY_ACCESSORS(bool, boolean, toBoolean)
#undef KV_ARRAY_ACCESSORS

#define KV_ARRAY_OPT_ACCESSORS(Type, name, convert)                                          \
    std::optional<Type> Array::name(qsizetype i) const                                       \
    {                                                                                        \
        const auto v = m_arr.at(i);                                                          \
        if (v.isNull())                                                                      \
            return std::nullopt;                                                             \
        Type out = convert(v, *m_ctx, [&] { return indexPath(i); });                        \
        if (!m_ctx->ok())                                                                    \
            return std::nullopt;                                                             \
        return out;                                                                          \
    }

KV_ARRAY_OPT_ACCESSORS(QString, optString, toString)
KV_ARRAY_OPT_ACCESSORS(double, optNumber, toNumber)
KV_ARRAY_OPT_ACCESSORS(bool, optBoolean, toBoolean)
#undef KV_ARRAY_OPT_ACCESSORS

Object Array::object(qsizetype i) const
{
    // Past the end, at() gives Undefined, so the failure reads "expected an object, found missing"
    // and an empty Object stands in.
    const auto v = m_arr.at(i);
    if (!v.isObject())
        m_ctx->fail(indexPath(i), expected("an object", v));
    return Object(v.toObject(), *m_ctx, indexPath(i));
}

namespace {
// rawMark is the byte form that write and parse search for; escapedMark is the six-character JSON
// escape that stands for the same character.
constexpr QByteArrayView rawMark = "\xEF\xBB\xBF";
constexpr QByteArrayView escapedMark = "\\ufeff";
} // namespace

QByteArray write(const QJsonDocument &document)
{
    // Replacing every raw occurrence means a name beginning with the mark is written as an escape,
    // which the reader keeps instead of dropping.
    QByteArray text = document.toJson(QJsonDocument::Compact);
    // Outside strings the writer puts only ASCII: every raw mark is text.
    if (text.contains(rawMark))
        text.replace(rawMark, escapedMark);
    return text;
}

QJsonDocument parse(const QByteArray &bytes, QJsonParseError *error)
{
    // A mark ahead of the document is the reader's own business.
    const qsizetype from = bytes.startsWith(rawMark) ? rawMark.size() : 0;
    // Fast path: with no raw mark after an optional leading one, the bytes go to Qt unchanged and
    // without a copy.
    if (bytes.indexOf(rawMark, from) < 0)
        return QJsonDocument::fromJson(bytes, error);
    // Only the part after a leading mark is rewritten, so that mark is still treated as a byte
    // order mark. A leading mark followed by a string that contains the mark keeps the first one
    // raw and escapes the inner one.
    QByteArray escaped = bytes.mid(from);
    escaped.replace(rawMark, escapedMark);
    return QJsonDocument::fromJson(bytes.left(from) + escaped, error);
}

namespace {
Result<QJsonDocument> parseDocument(const QByteArray &bytes)
{
    // The message carries Qt's error text and the byte offset, with an empty path because the
    // failure belongs to the whole document.
    QJsonParseError err{};
    auto doc = parse(bytes, &err);
    if (err.error != QJsonParseError::NoError)
        return fail(Failure::unreadable(
            unreadableText({}, QStringLiteral("not valid JSON (%1 at offset %2)").arg(err.errorString()).arg(err.offset))));
    return doc;
}
} // namespace

Result<QJsonObject> parseObject(const QByteArray &bytes)
{
    auto doc = parseDocument(bytes);
    if (!doc)
        return fail(doc.error());
    // An array or scalar at the top level fails here, so read() can hand its callback an Object
    // without checking again.
    if (!doc->isObject())
        return fail(Failure::unreadable(unreadableText({}, QStringLiteral("expected a JSON object"))));
    return doc->object();
}

Result<QJsonArray> parseArray(const QByteArray &bytes)
{
    auto doc = parseDocument(bytes);
    if (!doc)
        return fail(doc.error());
    if (!doc->isArray())
        return fail(Failure::unreadable(unreadableText({}, QStringLiteral("expected a JSON array"))));
    return doc->array();
}

} // namespace kv::json
