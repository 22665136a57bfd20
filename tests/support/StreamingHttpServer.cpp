/*
 * Serves endless HTTP answers on loopback. It accepts each connection, waits for the blank line
 * that ends the request headers, then writes a 200 head and a body. The body runs until m_hardStop
 * bytes in all, or until the peer goes. Flood mode refills the socket from bytesWritten through
 * pour(), and Trickle mode writes one byte per timer tick. m_sent is shared by all connections,
 * and m_hungUp is set only when a connection fails or ends before that count reaches the hard
 * stop.
 */
#include "support/StreamingHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {
constexpr qint64 kChunk = 64 * 1024;
}

StreamingHttpServer::StreamingHttpServer(Pace pace, QByteArray contentType, QByteArray firstBytes)
    : m_pace(pace), m_contentType(std::move(contentType)), m_firstBytes(std::move(firstBytes))
{
    // Port 0 picks a free port; isListening() reports whether listening worked.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &StreamingHttpServer::accept);
}

QUrl StreamingHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void StreamingHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        // The request buffer lives until the disconnected handler deletes it.
        auto *request = new QByteArray;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request]() {
            request->append(socket->readAll());
            // The request is read whole before the answer starts, as a server would.
            if (request->contains("\r\n\r\n") && !socket->property("answering").toBool()) {
                // The property makes the answer start once per socket, even when more request
                // bytes arrive later.
                socket->setProperty("answering", true);
                startAnswer(socket);
            }
        });
        // A peer that hangs up shows as an error on the next write, or as the end of the connection.
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_sent < m_hardStop)
                m_hungUp = true;
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, request]() {
            // A close after the hard stop is the server's own doing and does not count as a
            // hang-up.
            if (m_sent < m_hardStop)
                m_hungUp = true;
            delete request;
            socket->deleteLater();
        });
    }
}

void StreamingHttpServer::startAnswer(QTcpSocket *socket)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\n";
    if (m_announced >= 0)
        head += "Content-Length: " + QByteArray::number(m_announced) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (!m_firstBytes.isEmpty()) {
        socket->write(m_firstBytes);
        // firstBytes count toward the hard stop; the head does not.
        m_sent += m_firstBytes.size();
    }
    if (m_pace == Pace::Flood) {
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket]() { pour(socket); });
        pour(socket);
        return;
    }
    // The timer is a child of the socket, so it is deleted along with the socket.
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, this, [this, socket]() {
        if (m_sent >= m_hardStop || socket->state() != QAbstractSocket::ConnectedState) {
            socket->disconnectFromHost();
            return;
        }
        socket->write("x");
        ++m_sent;
    });
    timer->start(m_interval);
}

void StreamingHttpServer::pour(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_sent >= m_hardStop) {
        socket->disconnectFromHost();
        return;
    }
    // Keep a little queued, no more: what was sent is what the client had to take.
    while (socket->bytesToWrite() < 2 * kChunk && m_sent < m_hardStop) {
        const qint64 n = qMin(kChunk, m_hardStop - m_sent);
        socket->write(QByteArray(n, 'x'));
        m_sent += n;
    }
}
