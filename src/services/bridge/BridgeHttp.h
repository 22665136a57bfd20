#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QString>

// One request of the bridge as plain values, taken from the server's request object before the
// handler first waits (that object belongs to the connection and is reused or freed with it).
struct BridgeRequest
{
    QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
    QString path;
    QString rawQuery;                      // as sent, still percent-encoded
    QHash<QByteArray, QByteArray> headers; // names in lower case; the first of repeated names wins
    QByteArray body;

    static BridgeRequest from(const QHttpServerRequest &request);
    QByteArray header(const QByteArray &lowerCaseName) const { return headers.value(lowerCaseName); }
    bool hasHeader(const QByteArray &lowerCaseName) const { return headers.contains(lowerCaseName); }
    // A query value decoded the way forms encode them: percent escapes, and "+" for a space.
    // Names match with their case. Absent gives a null string.
    QString queryValue(const QString &name) const;
};

// The answer of a bridge route: status, headers (Content-Length is added when it is written) and body.
struct BridgeResponse
{
    using Status = QHttpServerResponder::StatusCode;

    Status status = Status::Ok;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static BridgeResponse text(Status status, const QByteArray &body);
    static BridgeResponse json(const QByteArray &body, bool withContentType = true);
    QByteArray header(const QByteArray &name) const;
    void addHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append(qMakePair(name, value));
    }
};
