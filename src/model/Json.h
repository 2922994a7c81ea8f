#pragma once

#include "model/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kv::json {

// Strict reading of JSON documents. Qt's own accessors are lenient (a number
// read as a string gives ""), so every record reads through these helpers:
// a required key that is missing or null, or a value of another JSON type,
// fails the whole document; an optional key that is missing or null is
// absent; unknown keys are ignored. The first violation wins and names its
// place in the document.

class Context {
public:
    bool ok() const { return !m_error; }
    const std::optional<QString> &error() const { return m_error; }
    void fail(const QString &path, const QString &what);

private:
    std::optional<QString> m_error;
};

class Array;

class Object {
public:
    Object(const QJsonObject &object, Context &context, QString path = {});

    bool ok() const { return m_ctx->ok(); }
    Context &context() const { return *m_ctx; }
    const QJsonObject &raw() const { return m_obj; }
    const QString &path() const { return m_path; }
    // Present and not null.
    bool has(QLatin1StringView key) const;

    QString string(QLatin1StringView key) const;
    std::optional<QString> optString(QLatin1StringView key) const;
    double number(QLatin1StringView key) const;
    std::optional<double> optNumber(QLatin1StringView key) const;
    qint64 integer(QLatin1StringView key) const;
    std::optional<qint64> optInteger(QLatin1StringView key) const;
    bool boolean(QLatin1StringView key) const;
    std::optional<bool> optBoolean(QLatin1StringView key) const;
    Object object(QLatin1StringView key) const;
    std::optional<Object> optObject(QLatin1StringView key) const;
    Array array(QLatin1StringView key) const;
    std::optional<Array> optArray(QLatin1StringView key) const;

    QString keyPath(QStringView key) const;

private:
    QJsonValue required(QLatin1StringView key) const;
    std::optional<QJsonValue> optional(QLatin1StringView key) const;

    QJsonObject m_obj;
    Context *m_ctx;
    QString m_path;
};

class Array {
public:
    Array(const QJsonArray &array, Context &context, QString path);

    qsizetype size() const { return m_arr.size(); }
    bool ok() const { return m_ctx->ok(); }
    const QJsonArray &raw() const { return m_arr; }

    // Elements that must be present; null is a type error.
    QString string(qsizetype i) const;
    double number(qsizetype i) const;
    qint64 integer(qsizetype i) const;
    bool boolean(qsizetype i) const;
    Object object(qsizetype i) const;
    // Elements that may be null.
    std::optional<QString> optString(qsizetype i) const;
    std::optional<double> optNumber(qsizetype i) const;
    std::optional<bool> optBoolean(qsizetype i) const;

    QString indexPath(qsizetype i) const;

private:
    QJsonArray m_arr;
    Context *m_ctx;
    QString m_path;
};

// Parses `bytes` as a JSON document whose top level is an object.
Result<QJsonObject> parseObject(const QByteArray &bytes);
Result<QJsonArray> parseArray(const QByteArray &bytes);

// Whole-document reading: parse, hand the top object to `read`, and turn the
// first violation into an Unreadable failure. Nothing half-read escapes.
// Bytes handed over (moved in) are freed once parsed, before the records are
// built.
template <class T, class Fn>
Result<T> read(QByteArray bytes, Fn &&read)
{
    auto top = parseObject(bytes);
    bytes = QByteArray();
    if (!top)
        return fail(top.error());
    Context ctx;
    Object root(*top, ctx);
    T value = read(root);
    if (!ctx.ok())
        return fail(Failure::unreadable(*ctx.error()));
    return value;
}

// The same for a value that is already parsed.
template <class T, class Fn>
Result<T> readObject(const QJsonObject &object, Fn &&read)
{
    Context ctx;
    Object root(object, ctx);
    T value = read(root);
    if (!ctx.ok())
        return fail(Failure::unreadable(*ctx.error()));
    return value;
}

// Qt's reader takes a U+FEFF at the start of a string for a byte order mark
// and drops it, and its writer puts the character out raw: a list named
// with it would lose it on the way through a file. These two keep it: the
// writer escapes it, and the reader reads a raw one as that escape.
QByteArray write(const QJsonDocument &document); // compact
QJsonDocument parse(const QByteArray &bytes, QJsonParseError *error);

// Integral check shared by the DOM reader and hand-written readers: a JSON
// number is an integer when it has no fraction and fits in 64 bits.
bool isIntegral(double value);

// The text of a reading failure, shared by every reader.
QString unreadableText(const QString &path, const QString &what);

// The wording of single violations ("what" above), shared with hand-written
// readers so that every reader words the same fault the same way.
QString missingText();
QString typeMismatchText(QLatin1StringView expected, QJsonValue::Type found);
QString notIntegerText(double found);

} // namespace kv::json
