#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QList>
#include <QPromise>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

// One request as the server received it. Header names are kept in lower case.
struct ReceivedRequest
{
    QByteArray method;
    QString path;
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

// An answer that the test sends when it chooses (or not at all: a page that does not answer).
// Copies share the answer. One sent after its client has hung up is dropped.
class DeferredAnswer
{
public:
    DeferredAnswer();
    QFuture<QHttpServerResponse> future() const { return m_state->promise.future(); }
    bool isSent() const { return m_state->sent; }
    void send(QHttpServerResponse response);

private:
    struct State
    {
        QPromise<QHttpServerResponse> promise;
        bool sent = false;
    };
    std::shared_ptr<State> m_state;
};

// A real HTTP server on 127.0.0.1 (a free port) whose answers a test scripts with one handler for
// every method and path. It records each request (method, path, query, headers, body), and the
// handler may answer at once or later through a DeferredAnswer.
class ScriptedHttpServer
{
public:
    using Handler = std::function<QFuture<QHttpServerResponse>(const ReceivedRequest &request)>;

    ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer &) = delete;
    ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

    bool isListening() const { return m_port != 0; }
    QUrl url(const QString &pathAndQuery = QString()) const;
    // "http://127.0.0.1:<port>" without a trailing slash.
    QString base() const;

    // Without a handler every request gets 404.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<ReceivedRequest> &requests() const { return m_requests; }
    int count(const QString &path) const;
    int count(const QByteArray &method, const QString &pathPrefix) const;

    // An answer to send later.
    static DeferredAnswer defer() { return DeferredAnswer(); }

    static QFuture<QHttpServerResponse> ready(QHttpServerResponse response);
    static QFuture<QHttpServerResponse>
    answer(int status, const QByteArray &body,
           const QByteArray &contentType = QByteArrayLiteral("text/html"));
    static QHttpServerResponse response(int status, const QByteArray &body,
                                        const QByteArray &contentType = QByteArrayLiteral("text/html"));

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    Handler m_handler;
    QList<ReceivedRequest> m_requests;
};
