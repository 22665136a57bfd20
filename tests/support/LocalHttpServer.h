#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QSet>
#include <QString>
#include <QUrl>

// A real HTTP server on 127.0.0.1 (a free port) that answers GET requests for the paths it was told
// to serve; other paths and methods get QHttpServer's own 404.
class LocalHttpServer
{
public:
    LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    bool isListening() const { return m_port != 0; }
    QUrl url(const QString &path) const;

    // Answers GET `path` with `status` and `body` from now on (a later call replaces the answer).
    void serve(const QString &path, int status, const QByteArray &body,
               const QByteArray &contentType = QByteArrayLiteral("application/json"));
    // How many requests reached `path`.
    int hits(const QString &path) const { return m_hits.value(path); }

private:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
    };

    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_hits;
    QSet<QString> m_routed;
};
