/*
 * Runs the bridge's HTTP server. handleRequest converts each request and calls dispatch, which
 * makes its checks synchronously in a fixed order: Host allow-list, body size, route lookup, then
 * PIN. dispatch returns either a ready task or a BridgeRoutes coroutine. answer awaits that task
 * and writes through the responder only if the socket is still connected. The PinGuard, hooks and
 * nonce belong to each server instance, and the nonce prefixes every sync ETag.
 */
#include "services/bridge/BridgeServer.h"

#include "core/Clock.h"
#include "services/bridge/BridgeRoutes.h"
#include "services/bridge/HostAllowList.h"

#include <QHostInfo>
#include <QTcpServer>
#include <openssl/rand.h>

namespace {
using Method = QHttpServerRequest::Method;
using Status = BridgeResponse::Status;

// Wraps an answer that is already known in a task, so dispatch returns one type both for immediate
// answers and for store-backed routes.
QCoro::Task<BridgeResponse> ready(BridgeResponse response)
{
    co_return response;
}

// Hex uses two characters per byte, so randomHex(6) gives twelve characters. If RAND_bytes fails,
// the current time in milliseconds is encoded instead.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), bytes) != 1)
        raw = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    return raw.toHex();
}
} // namespace

BridgeServer::BridgeServer(Hooks hooks, QObject *parent)
    : QAbstractHttpServer(parent), m_hooks(std::move(hooks)), m_ownHostName(QHostInfo::localHostName()),
      m_nonce(randomHex(6))
{}

quint16 BridgeServer::start(const QHostAddress &address, quint16 port, QString *error)
{
    // Our own listening socket rather than listen(): a taken port is an expected outcome here,
    // reported to the caller, not a critical message of the library.
    auto *tcp = new QTcpServer(this);
    if (!tcp->listen(address, port)) {
        if (error)
            *error = tcp->errorString();
        // tcp is parented to this server; deleting it here means a failed start leaves no
        // listening socket behind.
        delete tcp;
        return 0;
    }
    bind(tcp);
    // Read back from the socket, so a request for port 0 reports the port the system actually
    // chose.
    m_port = tcp->serverPort();
    return m_port;
}

bool BridgeServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The route coroutines take their arguments by value, so the tasks they return do not depend
    // on r or on this stack frame.
    const BridgeRequest r = BridgeRequest::from(request);
    // The immediately invoked lambda turns an exception thrown while dispatch runs synchronously
    // into a ready 500 task.
    QCoro::Task<BridgeResponse> work = [&]() {
        try {
            return dispatch(r);
        } catch (...) {
            return ready(BridgeRoutes::serverError());
        }
    }();
    // The QPointer lets answer detect that the socket was deleted while the route was waiting.
    answer(std::move(work), makeResponder(request, socket), QPointer<QTcpSocket>(socket));
    // Returning true marks the request as handled, so the base class does not call missingHandler.
    return true;
}

void BridgeServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Never reached: handleRequest takes every request.
    QHttpServerResponder responder = makeResponder(request, socket);
    write(responder, BridgeResponse::text(Status::NotFound, "Route not found"));
}

std::optional<BridgeResponse> BridgeServer::refuse(const BridgeRequest &request)
{
    // Every PIN check counts as activity, including refused and throttled ones.
    if (m_hooks.onActivity)
        m_hooks.onActivity();
    // The header wins whenever it is sent; the query form is for image elements.
    const QByteArray candidate = request.hasHeader("x-pairing-pin")
                                     ? request.header("x-pairing-pin")
                                     : request.queryValue(QStringLiteral("X-Pairing-PIN")).toUtf8();
    // Without a pin hook the PIN is empty, and PinGuard never allows against an empty PIN.
    const QByteArray pin = m_hooks.pin ? m_hooks.pin() : QByteArray();
    const PinGuard::Result result = m_guard.check(candidate, pin, Clock::nowMs());
    switch (result.verdict) {
    case PinGuard::Verdict::Allowed:
        return std::nullopt;
    case PinGuard::Verdict::Refused:
        return BridgeResponse::text(Status::Forbidden, "Unauthorized");
    case PinGuard::Verdict::Throttled: {
        BridgeResponse r = BridgeResponse::text(Status::TooManyRequests, "Too Many Requests");
        // Passes on the guard's whole-second wait, which is at least 1.
        r.addHeader("Retry-After", QByteArray::number(result.retryAfterSeconds));
        return r;
    }
    }
    return std::nullopt;
}

QCoro::Task<BridgeResponse> BridgeServer::dispatch(const BridgeRequest &request)
{
    // Before anything else: a name that is not ours is a page of another site rebound onto us.
    if (!HostAllowList::allows(request.header("host"), m_ownHostName))
        return ready(BridgeResponse::text(Status::Forbidden, "Forbidden"));
    // An empty or unparsable Content-Length clears lengthOk, and then only the size actually
    // received is checked. A declared "Content-Length: 2000000" gives 413 even when the body is
    // short.
    bool lengthOk = true;
    const qint64 declared = request.header("content-length").trimmed().toLongLong(&lengthOk);
    if (request.body.size() > MaxBodyBytes || (lengthOk && declared > MaxBodyBytes))
        return ready(BridgeResponse::text(Status::PayloadTooLarge, "Payload Too Large"));

    const QString &path = request.path;
    const bool get = request.method == Method::Get;
    const bool post = request.method == Method::Post;
    // The page is the one route served without a PIN.
    if (get && path == QLatin1String("/")) {
        if (m_hooks.onActivity)
            m_hooks.onActivity();
        return ready(BridgeRoutes::page());
    }
    const bool known =
        (get && (path == QLatin1String("/api/status") || path == QLatin1String("/api/sync") ||
                 path == QLatin1String("/api/file"))) ||
        (post && (path == QLatin1String("/api/create_room") || path == QLatin1String("/api/send")));
    // Unknown paths, and known paths called with the wrong method, get 404 before the PIN check,
    // so they never count as guesses.
    if (!known)
        return ready(BridgeResponse::text(Status::NotFound, "Route not found"));
    if (auto refusal = refuse(request))
        return ready(*refusal);

    if (path == QLatin1String("/api/status"))
        return ready(BridgeResponse::json(QByteArrayLiteral("{\"status\":\"online\"}")));
    if (path == QLatin1String("/api/sync"))
        return BridgeRoutes::sync(m_nonce, request.header("if-none-match"));
    if (path == QLatin1String("/api/file"))
        return BridgeRoutes::file(request.queryValue(QStringLiteral("path")),
                                  request.queryValue(QStringLiteral("download")));
    if (path == QLatin1String("/api/create_room"))
        return BridgeRoutes::createRoom(request.body);
    // Since known holds, the only route left here is POST "/api/send".
    return BridgeRoutes::send(request.body);
}

// An exception thrown while awaiting the route becomes a 500, which is written like any other
// answer.
QCoro::Task<> BridgeServer::answer(QCoro::Task<BridgeResponse> work, QHttpServerResponder responder,
                                   QPointer<QTcpSocket> socket)
{
    BridgeResponse response;
    try {
        response = co_await work;
    } catch (...) {
        response = BridgeRoutes::serverError();
    }
    // The connection may have gone (the client left, or the server was stopped) while we waited.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        co_return;
    write(responder, response);
}

void BridgeServer::write(QHttpServerResponder &responder, const BridgeResponse &response)
{
    // Headers are written in the order the route added them, and Content-Length is added last.
    responder.writeStatusLine(response.status);
    for (const auto &h : response.headers)
        responder.writeHeader(h.first, h.second);
    // A 304 carries no body and so no length of one.
    if (response.status != Status::NotModified)
        responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
}
