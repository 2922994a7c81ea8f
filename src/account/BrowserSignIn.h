#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kv::browserSignIn {

// The pieces of the browser sign-in with a proof key (RFC 7636, S256).

// `bytes` bytes from the system's secure random source as unpadded base64url
// (32 bytes give 43 characters, 24 give 32).
QString randomURLSafe(int bytes);
// Unpadded base64url of the SHA-256 of the verifier's UTF-8 bytes.
QString challenge(const QString &verifier);
// The computer's name as the system reports it, or a generic one.
QString computerName();
// The web origin's sign-in page with its four query items, in this order:
// challenge, state, port, name.
QUrl pageUrl(const QUrl &web, const QString &challenge, const QString &state, quint16 port,
             const QString &computerName);

} // namespace kv::browserSignIn
