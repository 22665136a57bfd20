/*
 * Sends requests to the bridge's loopback port in two ways. run, used by get and post, goes
 * through QNetworkAccessManager and waits in a nested event loop. raw writes the given bytes on a
 * QTcpSocket and parses the answer by hand. Both return a Reply whose status stays 0 when no
 * parseable answer came back.
 */
#include "support/HttpTestClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

// Case-insensitive match; the first header of that name wins. A missing header and an empty value
// both give an empty array.
QByteArray HttpTestClient::Reply::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

QString HttpTestClient::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

HttpTestClient::Reply HttpTestClient::get(const QString &pathAndQuery, const Headers &headers)
{
    return run(QStringLiteral("GET"), pathAndQuery, QByteArray(), headers);
}

HttpTestClient::Reply HttpTestClient::post(const QString &path, const QByteArray &body,
                                           const Headers &headers)
{
    return run(QStringLiteral("POST"), path, body, headers);
}

HttpTestClient::Reply HttpTestClient::run(const QString &method, const QString &pathAndQuery,
                                          const QByteArray &body, const Headers &headers)
{
    // Set on every call so that proxy settings from the environment never reroute loopback
    // requests.
    m_manager.setProxy(QNetworkProxy::NoProxy);
    // With StrictMode a malformed path leaves the URL invalid instead of corrected, so the request
    // fails with status 0 and does not reach the server changed.
    QNetworkRequest request(QUrl(base() + pathAndQuery, QUrl::StrictMode));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A stalled transfer is aborted after 20 s, which finishes the reply and ends the loop.
    request.setTransferTimeout(20000);
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply *reply = nullptr;
    // The buffer is on the stack; the loop below waits for the reply to finish, so the buffer
    // outlives the upload. GET sends no body.
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    if (method == QLatin1String("GET"))
        reply = m_manager.get(request);
    else
        reply = m_manager.sendCustomRequest(request, method.toLatin1(), &buffer);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Skips the loop when the reply already finished, since its finished signal would not come
    // again.
    if (!reply->isFinished())
        loop.exec();
    Reply out;
    // 0 when no HTTP status arrived, such as a refused connection or a timeout.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        out.headers.append(pair);
    reply->deleteLater();
    return out;
}

HttpTestClient::Reply HttpTestClient::raw(const QByteArray &request)
{
    // The server runs on this thread's event loop, so the socket is driven by a nested loop too.
    QTcpSocket socket;
    QByteArray data;
    // -1 means not yet known: the header end not found, or no Content-Length seen.
    qsizetype headerEnd = -1;
    qint64 length = -1;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::connected, [&]() { socket.write(request); });
    // The loop ends on close, on a socket error, after the 10 s deadline, or once the declared
    // body is complete.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&]() {
        data += socket.readAll();
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const QList<QByteArray> lines = data.left(headerEnd).split('\n');
                for (const QByteArray &line : lines) {
                    // "content-length:" is 15 characters, so mid(15) is the value.
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
            }
        }
        // Example: the header ends at index 40 with length 10, so the reply is complete at 54
        // bytes. Without a Content-Length the loop waits for close or the deadline.
        if (headerEnd >= 0 && length >= 0 && data.size() >= headerEnd + 4 + length)
            loop.quit();
    });
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    deadline.start(10000);
    loop.exec();
    // Collects bytes that arrived after the loop stopped.
    data += socket.readAll();
    Reply out;
    if (headerEnd < 0)
        headerEnd = data.indexOf("\r\n\r\n");
    // No blank line after the headers: an empty Reply with status 0.
    if (headerEnd < 0)
        return out;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    // "HTTP/1.1 200 OK" split on spaces puts the status in the second field.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    out.status = statusLine.value(1).toInt();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            out.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }
    // Everything after the blank line, even when shorter or longer than Content-Length.
    out.body = data.mid(headerEnd + 4);
    return out;
}
