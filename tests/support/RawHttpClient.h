#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>

namespace kv::test {

struct RawHttpResponse {
    QByteArray statusLine;                  // "HTTP/1.1 200 OK"
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
    bool closedByServer = false;
};

// Plays a browser over a plain TCP connection: sends `chunks` with a pause
// between them, then reads the answer until the server closes. Blocking.
RawHttpResponse rawHttpRequest(quint16 port, const QList<QByteArray> &chunks, int pauseMs = 0,
                               const QHostAddress &host = QHostAddress::LocalHost);
// A GET of `target` with a browser-like head.
RawHttpResponse rawHttpGet(quint16 port, const QByteArray &target);

} // namespace kv::test
