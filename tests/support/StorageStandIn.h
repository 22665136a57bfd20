#pragma once

#include "support/ScriptedHttpServer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

// The hosted backend's file storage as far as signed downloads go, on a loopback server:
//   POST /storage/v1/object/sign/<bucket>/<path>  {"expiresIn":N}  → {"signedURL":"/object/sign/...?token=T"}
//   GET  /storage/v1/object/sign/<bucket>/<path>?token=T           → the object's bytes
// Signing needs the apikey and "Authorization: Bearer <key>" headers (401 otherwise) and an existing
// object (400 with a NoSuchKey body otherwise); a download needs a token issued for that very
// object (400 otherwise) and no key. Sign requests can be held and answered in any order.
class StorageStandIn
{
public:
    explicit StorageStandIn(QString apiKey);

    QString base() const { return m_server.base(); }
    ScriptedHttpServer &server() { return m_server; }

    void putObject(const QString &bucket, const QString &path, const QByteArray &bytes,
                   const QByteArray &contentType = QByteArrayLiteral("image/png"));

    void removeObject(const QString &bucket, const QString &path)
    {
        m_objects.remove(bucket + QLatin1Char('/') + path);
    }

    // Held sign requests wait until released (by their order of arrival).
    void setHoldSigning(bool hold) { m_hold = hold; }
    int heldCount() const { return int(m_held.size()); }
    void releaseHeld(int index);
    // Every sign request is refused with this status and message from now on (0: no longer).
    void refuseSigning(int status, const QString &message);

    int signRequests() const { return m_server.count("POST", QStringLiteral("/storage/v1/object/sign/")); }
    int downloads() const { return m_server.count("GET", QStringLiteral("/storage/v1/object/sign/")); }
    // The signed path ("/object/sign/...?token=...") of every answer sent, in order.
    const QStringList &issued() const { return m_issued; }
    // Seen on the last sign request.
    int lastExpiresIn() const { return m_lastExpiresIn; }

private:
    struct Object
    {
        QByteArray bytes;
        QByteArray contentType;
    };
    QFuture<QHttpServerResponse> handle(const ReceivedRequest &request);
    QHttpServerResponse sign(const QString &object);
    QHttpServerResponse download(const QString &object, const QString &token);

    QList<std::pair<QString, DeferredAnswer>> m_held;
    ScriptedHttpServer m_server;
    QString m_key;
    QHash<QString, Object> m_objects; // "<bucket>/<path>"
    QHash<QString, QString> m_tokens; // token → object it was issued for
    QStringList m_issued;
    bool m_hold = false;
    int m_refuseStatus = 0;
    QString m_refuseMessage;
    int m_lastExpiresIn = -1;
    int m_nextToken = 1;
};
