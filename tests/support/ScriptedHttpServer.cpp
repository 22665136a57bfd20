/*
 * Records each request through one route as a ReceivedRequest in m_requests and passes it to
 * m_handler, or to a 404 answer when none is set. The QFuture returned is written to the client at
 * once when already finished, or later when a DeferredAnswer sends it. The count methods query the
 * recorded list.
 */
#include "support/ScriptedHttpServer.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>

namespace {
// Gives the name stored in ReceivedRequest.method; any method not listed becomes "OTHER".
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}
} // namespace

// Header names are stored lowercase, so the wanted name is lowercased too; the first match wins.
QByteArray ReceivedRequest::header(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &pair : headers) {
        if (pair.first == wanted)
            return pair.second;
    }
    return QByteArray();
}

// The promise is started at once, so the future stays running until send.
DeferredAnswer::DeferredAnswer() : m_state(std::make_shared<State>())
{
    m_state->promise.start();
}

void DeferredAnswer::send(QHttpServerResponse response)
{
    // Only the first send completes the future; later ones are ignored. m_state is shared, so
    // every copy of a DeferredAnswer completes the same future.
    if (m_state->sent)
        return;
    m_state->sent = true;
    m_state->promise.addResult(std::move(response));
    m_state->promise.finish();
}

ScriptedHttpServer::ScriptedHttpServer()
{
    // Answers are written through the connection's responder once their future is ready, and only
    // while the client is still connected: a client that gave up (a time-out) gets nothing.
    m_server.route(
        QStringLiteral("/<arg>"), QHttpServerRequest::Method::AnyKnown,
        [this](const QUrl &, const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            ReceivedRequest received;
            received.method = methodName(request.method());
            received.path = request.url().path();
            received.query = request.url().query(QUrl::FullyEncoded);
            for (const auto &pair : request.headers())
                received.headers.append({pair.first.toLower(), pair.second});
            received.body = request.body();
            // Recorded before the handler runs, so count sees the request even if its answer never
            // goes out.
            m_requests.append(received);
            const QFuture<QHttpServerResponse> future =
                m_handler ? m_handler(received)
                          : answer(404, QByteArrayLiteral("not found"), QByteArrayLiteral("text/plain"));

            // A ready future is written at once; a canceled or empty one leaves the client without
            // an answer.
            if (future.isFinished()) {
                QFuture<QHttpServerResponse> done = future;
                if (!done.isCanceled() && done.resultCount() > 0)
                    done.takeResult().write(std::move(responder));
                return;
            }
            // The responder is move-only; the shared pointer lets the copyable slot own it until
            // the answer is ready.
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            // QPointer becomes null if the socket is destroyed, which the slot checks before
            // writing.
            const QPointer<QTcpSocket> socket = held->socket();
            // Parented to the server so that pending watchers go away with it.
            auto *watcher = new QFutureWatcher<QHttpServerResponse>(&m_server);
            QObject::connect(watcher, &QFutureWatcherBase::finished, &m_server, [watcher, held, socket]() {
                watcher->deleteLater();
                QFuture<QHttpServerResponse> done = watcher->future();
                if (done.isCanceled() || done.resultCount() == 0 || !socket ||
                    socket->state() != QAbstractSocket::ConnectedState)
                    return;
                done.takeResult().write(std::move(*held));
            });
            // Set after the connection, so a future that finishes right away still reaches the
            // slot.
            watcher->setFuture(future);
        });
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

QString ScriptedHttpServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QUrl ScriptedHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(base() + pathAndQuery);
}

int ScriptedHttpServer::count(const QString &path) const
{
    int n = 0;
    // Exact path match; the query string is not part of path.
    for (const ReceivedRequest &r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

int ScriptedHttpServer::count(const QByteArray &method, const QString &pathPrefix) const
{
    int n = 0;
    for (const ReceivedRequest &r : m_requests)
        n += r.method == method && r.path.startsWith(pathPrefix) ? 1 : 0;
    return n;
}

QHttpServerResponse ScriptedHttpServer::response(int status, const QByteArray &body,
                                                 const QByteArray &contentType)
{
    return QHttpServerResponse(contentType, body, QHttpServerResponse::StatusCode(status));
}

// Returns an already-finished future, which the route writes at once.
QFuture<QHttpServerResponse> ScriptedHttpServer::ready(QHttpServerResponse response)
{
    DeferredAnswer deferred;
    deferred.send(std::move(response));
    return deferred.future();
}

QFuture<QHttpServerResponse> ScriptedHttpServer::answer(int status, const QByteArray &body,
                                                        const QByteArray &contentType)
{
    return ready(response(status, body, contentType));
}
