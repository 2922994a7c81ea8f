#pragma once

#include <QString>
#include <expected>
#include <optional>

namespace kv {

// A failure as a value. Every operation that can fail returns Result<T>;
// the caller shows `text` (never for a cancellation).
struct Failure {
    enum class Kind {
        Transport,   // no connection, time-out, host not found
        Http,        // the service answered outside 200..299
        Unreadable,  // the body or file is not the expected JSON
        Cancelled,   // superseded or cancelled on purpose; never shown
        File,        // reading or writing a local file failed
        Account,     // an account-level failure with its own text
    };

    Kind kind = Kind::Transport;
    QString text;                    // user-visible text
    int status = 0;                  // HTTP status, for Kind::Http
    std::optional<QString> message;  // the service's own message, for Kind::Http
    // What the toolkit said, for a transport failure told in plain words:
    // shown only on request (a tooltip).
    std::optional<QString> detail;

    bool isCancelled() const { return kind == Kind::Cancelled; }

    static Failure make(Kind kind, QString text)
    {
        Failure f;
        f.kind = kind;
        f.text = std::move(text);
        return f;
    }
    static Failure transport(QString text) { return make(Kind::Transport, std::move(text)); }
    static Failure transport(QString text, QString detail)
    {
        Failure f = make(Kind::Transport, std::move(text));
        f.detail = std::move(detail);
        return f;
    }
    static Failure unreadable(QString text) { return make(Kind::Unreadable, std::move(text)); }
    static Failure cancelled() { return make(Kind::Cancelled, QStringLiteral("Cancelled")); }
    static Failure file(QString text) { return make(Kind::File, std::move(text)); }
    static Failure account(QString text) { return make(Kind::Account, std::move(text)); }
    // A reply refused for its size as it arrived.
    static Failure tooLarge(qint64 maxBytes)
    {
        return transport(QStringLiteral("The server's reply was larger than %1 MB; it was refused.").arg(maxBytes >> 20));
    }
    // A reply within that size whose records, read, would hold more: many
    // tiny values, each a few bytes of text and tens of memory.
    static Failure tooLargeOnceRead(qint64 maxBytes)
    {
        return transport(
            QStringLiteral("The server's reply would take more than %1 MB of memory once read; it was refused.")
                .arg(maxBytes >> 20));
    }
    // A refused request: the text is the service's message when it sent one
    // (even an empty one), otherwise "Server returned <status>".
    static Failure http(int status, std::optional<QString> message)
    {
        Failure f = make(Kind::Http, message ? *message : QStringLiteral("Server returned %1").arg(status));
        f.status = status;
        f.message = std::move(message);
        return f;
    }

    bool operator==(const Failure &) const = default;
};

template <class T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(Failure f) { return std::unexpected<Failure>(std::move(f)); }

} // namespace kv
