#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>

// A real HTTP client for tests of the bridge: QNetworkAccessManager (no proxy, no cache) for
// ordinary requests, and a raw socket for requests a browser would never build (a foreign Host,
// a declared length the body never reaches).
class HttpTestClient
{
public:
    struct Reply
    {
        int status = 0; // 0: no answer at all
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit HttpTestClient(quint16 port) : m_port(port) {}

    Reply get(const QString &pathAndQuery, const Headers &headers = {});
    Reply post(const QString &path, const QByteArray &body, const Headers &headers = {});
    // Sends the bytes as they are and returns what comes back until the peer closes or the
    // answer's Content-Length is complete.
    Reply raw(const QByteArray &request);

    QString base() const;

private:
    Reply run(const QString &method, const QString &pathAndQuery, const QByteArray &body,
              const Headers &headers);

    quint16 m_port;
    QNetworkAccessManager m_manager;
};
