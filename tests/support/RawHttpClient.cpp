/*
 * Plays a blocking HTTP client over a raw QTcpSocket and splits the bytes it gets back into status
 * line, headers and body.
 */
#include "support/RawHttpClient.h"

#include <QTcpSocket>
#include <QThread>

namespace kv::test {

RawHttpResponse rawHttpRequest(quint16 port, const QList<QByteArray> &chunks, int pauseMs, const QHostAddress &host)
{
    RawHttpResponse response;
    QTcpSocket socket;
    socket.connectToHost(host, port);
    // On connect failure the empty response is returned, with closedByServer false.
    if (!socket.waitForConnected(10000))
        return response;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        if (i > 0 && pauseMs > 0)
            QThread::msleep(pauseMs);
        socket.write(chunks[i]);
        socket.waitForBytesWritten(10000);
    }
    QByteArray all;
    // Ends when the server closes or no data comes for 10 s; a server keeping the connection open
    // therefore costs the full wait and leaves closedByServer false.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        all += socket.readAll();
    all += socket.readAll();
    response.closedByServer = socket.state() != QAbstractSocket::ConnectedState;
    const qsizetype headEnd = all.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = all.left(headEnd).split('\n');
    response.statusLine = lines.value(0).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        response.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a blank line the head is not found and the body stays empty.
    response.body = headEnd < 0 ? QByteArray() : all.mid(headEnd + 4);
    return response;
}

RawHttpResponse rawHttpGet(quint16 port, const QByteArray &target)
{
    return rawHttpRequest(port, {"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                                 + "\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html\r\n\r\n"});
}

} // namespace kv::test
