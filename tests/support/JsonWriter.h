#pragma once

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace kv::test {

// A small streaming JSON writer for the fake services. The prices reply runs
// to tens of megabytes, which QJsonDocument builds far too slowly; this keeps
// keys in the order they are written and numbers in a fixed, compact form, so
// equal data always give equal bytes.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype reserve = 0) { m_out.reserve(reserve); }

    JsonWriter &beginObject() { return open('{'); }
    JsonWriter &endObject() { return close('}'); }
    JsonWriter &beginArray() { return open('['); }
    JsonWriter &endArray() { return close(']'); }

    JsonWriter &key(std::string_view name)
    {
        separate();
        appendString(name);
        m_out += ':';
        m_afterKey = true;
        return *this;
    }

    JsonWriter &value(std::string_view text)
    {
        separate();
        appendString(text);
        return *this;
    }
    JsonWriter &value(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        return value(std::string_view(utf8.constData(), size_t(utf8.size())));
    }
    JsonWriter &value(const char *text) { return value(std::string_view(text)); }
    JsonWriter &value(bool flag)
    {
        separate();
        m_out += flag ? "true" : "false";
        return *this;
    }
    JsonWriter &value(qint64 number)
    {
        separate();
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
        m_out.append(buffer, end - buffer);
        return *this;
    }
    JsonWriter &value(int number) { return value(qint64(number)); }
    // A number with `significant` digits (0: the shortest text that reads back
    // exactly); NaN and infinities become null.
    JsonWriter &value(double number, int significant = 0)
    {
        separate();
        appendDouble(number, significant);
        return *this;
    }
    JsonWriter &null()
    {
        separate();
        m_out += "null";
        return *this;
    }

    // The same for optional values: null when absent.
    template <class T>
    JsonWriter &value(const std::optional<T> &v)
    {
        return v ? value(*v) : null();
    }

    // Appends a document written elsewhere as the next value.
    JsonWriter &raw(const QByteArray &json)
    {
        separate();
        m_out += json;
        return *this;
    }

    QByteArray take() { return std::move(m_out); }

private:
    JsonWriter &open(char bracket)
    {
        separate();
        m_out += bracket;
        m_hasItems.push_back(false);
        return *this;
    }
    JsonWriter &close(char bracket)
    {
        m_hasItems.pop_back();
        m_out += bracket;
        return *this;
    }
    void separate()
    {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (m_hasItems.empty())
            return;
        if (m_hasItems.back())
            m_out += ',';
        m_hasItems.back() = true;
    }
    void appendString(std::string_view text)
    {
        m_out += '"';
        for (const char c : text) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    m_out += "\\u00";
                    m_out += hex[(c >> 4) & 0xf];
                    m_out += hex[c & 0xf];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }
    void appendDouble(double number, int significant)
    {
        if (!std::isfinite(number)) {
            m_out += "null";
            return;
        }
        char buffer[32];
        const auto result = significant > 0
            ? std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::general, significant)
            : std::to_chars(buffer, buffer + sizeof buffer, number);
        m_out.append(buffer, result.ptr - buffer);
    }

    QByteArray m_out;
    std::vector<bool> m_hasItems;
    bool m_afterKey = false;
};

} // namespace kv::test
