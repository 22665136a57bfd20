/*
 * Acts as a signed-download storage service on the loopback server, with every request passing
 * through handle(). handle() checks the route, method, key headers and body in that order, then
 * signs or downloads. Objects live in a hash keyed "<bucket>/<path>". Signing mints a token tied
 * to one object, and a download succeeds only with a token minted for that same object. Held sign
 * requests park a DeferredAnswer in m_held and are signed only when releaseHeld() runs, so the
 * object table at release time decides the answer.
 */
#include "support/StorageStandIn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {
const QString kSignPrefix = QStringLiteral("/storage/v1/object/sign/");

// The body's statusCode reads 404 when the HTTP status is 400, and the status itself otherwise. A
// NoSuchKey reply therefore arrives as HTTP 400 with statusCode "404".
QHttpServerResponse jsonError(int status, const QString &code, const QString &error, const QString &message)
{
    QJsonObject body;
    body.insert(QStringLiteral("statusCode"), QString::number(status == 400 ? 404 : status));
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("error"), error);
    body.insert(QStringLiteral("message"), message);
    return ScriptedHttpServer::response(status, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                        QByteArrayLiteral("application/json"));
}
} // namespace

StorageStandIn::StorageStandIn(QString apiKey) : m_key(std::move(apiKey))
{
    // Every request goes through handle(), whatever its method or path. The captured this stays
    // valid as long as m_server, which is a member.
    m_server.setHandler([this](const ReceivedRequest &request) { return handle(request); });
}

void StorageStandIn::putObject(const QString &bucket, const QString &path, const QByteArray &bytes,
                               const QByteArray &contentType)
{
    // Storing under an existing key replaces that object's bytes and type, and tokens already
    // issued for it keep working.
    m_objects.insert(bucket + QLatin1Char('/') + path, Object{bytes, contentType});
}

void StorageStandIn::refuseSigning(int status, const QString &message)
{
    m_refuseStatus = status;
    m_refuseMessage = message;
}

void StorageStandIn::releaseHeld(int index)
{
    // The entry stays in m_held after sending, so heldCount() does not drop and indexes keep
    // arrival order. The object is looked up at release, so removing it first yields NoSuchKey.
    auto &held = m_held[index];
    held.second.send(sign(held.first));
}

QFuture<QHttpServerResponse> StorageStandIn::handle(const ReceivedRequest &request)
{
    if (!request.path.startsWith(kSignPrefix))
        return ScriptedHttpServer::ready(jsonError(400, QStringLiteral("InvalidRequest"),
                                                   QStringLiteral("invalid"),
                                                   QStringLiteral("route not known")));
    // The rest of the path is percent-decoded into the key, e.g.
    // /storage/v1/object/sign/avatars/a%20b.png gives "avatars/a b.png".
    const QString object = QUrl::fromPercentEncoding(request.path.mid(kSignPrefix.size()).toUtf8());
    if (request.method == "GET")
        return ScriptedHttpServer::ready(
            download(object, QUrlQuery(request.query).queryItemValue(QStringLiteral("token"))));
    if (request.method != "POST")
        return ScriptedHttpServer::answer(405, QByteArray(), QByteArrayLiteral("text/plain"));

    // Both headers must carry the key: apikey as it is, and authorization with the "Bearer "
    // prefix.
    if (request.header("apikey") != m_key.toUtf8() ||
        request.header("authorization") != QByteArrayLiteral("Bearer ") + m_key.toUtf8())
        return ScriptedHttpServer::ready(jsonError(401, QStringLiteral("Unauthorized"),
                                                   QStringLiteral("Unauthorized"),
                                                   QStringLiteral("Invalid key")));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    // A missing or non-numeric expiresIn reads as -1. The value is recorded before the check, so
    // lastExpiresIn() also shows rejected values.
    m_lastExpiresIn = body.value(QStringLiteral("expiresIn")).toInt(-1);
    if (m_lastExpiresIn <= 0)
        return ScriptedHttpServer::ready(jsonError(400, QStringLiteral("InvalidRequest"),
                                                   QStringLiteral("invalid"),
                                                   QStringLiteral("expiresIn is required")));
    // Refusal comes after the key and body checks, so a wrong key still gets 401 while signing is
    // refused.
    if (m_refuseStatus != 0)
        return ScriptedHttpServer::ready(
            jsonError(m_refuseStatus, QStringLiteral("Refused"), QStringLiteral("refused"), m_refuseMessage));
    if (m_hold) {
        m_held.append({object, m_server.defer()});
        return m_held.last().second.future();
    }
    return ScriptedHttpServer::ready(sign(object));
}

QHttpServerResponse StorageStandIn::sign(const QString &object)
{
    if (!m_objects.contains(object))
        return jsonError(400, QStringLiteral("NoSuchKey"), QStringLiteral("not_found"),
                         QStringLiteral("Object not found"));
    // Tokens run tok1, tok2, … across all objects and never expire, so one token serves any number
    // of downloads.
    const QString token = QStringLiteral("tok%1").arg(m_nextToken++);
    m_tokens.insert(token, object);
    const QString signedPath = QStringLiteral("/object/sign/") + object + QStringLiteral("?token=") + token;
    m_issued.append(signedPath);
    QJsonObject body;
    body.insert(QStringLiteral("signedURL"), signedPath);
    return ScriptedHttpServer::response(200, QJsonDocument(body).toJson(QJsonDocument::Compact),
                                        QByteArrayLiteral("application/json"));
}

QHttpServerResponse StorageStandIn::download(const QString &object, const QString &token)
{
    // An unknown token, a token minted for another object, or an object removed since signing all
    // give 400 InvalidJWT.
    if (m_tokens.value(token) != object || !m_objects.contains(object))
        return jsonError(400, QStringLiteral("InvalidJWT"), QStringLiteral("InvalidJWT"),
                         QStringLiteral("invalid signature"));
    const Object &found = m_objects[object];
    return ScriptedHttpServer::response(200, found.bytes, found.contentType);
}
