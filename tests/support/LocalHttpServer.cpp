/*
 * Listens on a free loopback port at construction and answers GET for the paths given to serve. A
 * path's route is added once and reads the current entry in m_answers on each hit, so a later
 * serve changes the reply without routing again.
 */
#include "support/LocalHttpServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

LocalHttpServer::LocalHttpServer()
{
    // listen returns 0 on failure, which isListening reports.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LocalHttpServer::url(const QString &path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(m_port);
    u.setPath(path);
    return u;
}

void LocalHttpServer::serve(const QString &path, int status, const QByteArray &body,
                            const QByteArray &contentType)
{
    m_answers.insert(path, Answer{status, body, contentType});
    if (m_routed.contains(path))
        return;
    m_routed.insert(path);
    m_server.route(path, QHttpServerRequest::Method::Get, [this, path](const QHttpServerRequest &) {
        m_hits[path] += 1;
        const Answer answer = m_answers.value(path);
        return QHttpServerResponse(answer.contentType, answer.body,
                                   QHttpServerResponse::StatusCode(answer.status));
    });
}
