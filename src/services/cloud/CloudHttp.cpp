/*
 * Sends requests to the hosted backend over the shared network manager and turns each reply into
 * an Answer or a CloudError. request adds the key headers and turns off the network cache. send
 * and sendDevice start the reply with a transfer timeout and then pass it to finish. finish
 * collects the body through a Collector on each readyRead, waits up to the timeout, and checks in
 * turn for an abandoned reply, a timeout, an oversized body, a transport error and a status
 * outside 2xx.
 */
#include "services/cloud/CloudHttp.h"

#include "services/NetworkAccess.h"
#include "services/ReplyRelease.h"
#include "services/cloud/CloudError.h"
#include "services/cloud/CloudJson.h"
#include "services/cloud/SupabaseClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace {
// Collects an answer while it arrives and hangs up once it passes the cap. Only the bytes that have
// arrived are asked for: read(n) reserves n bytes first, and the cap here is large.
struct Collector
{
    QByteArray bytes;
    bool overflowed = false;

    void take(QNetworkReply *reply)
    {
        if (overflowed)
            return;
        // Asks only for the bytes that have arrived, capped at one byte past the limit. Reading
        // that one extra byte is what reveals an overflow; with 10 bytes already held, at most
        // MaxAnswerBytes - 9 more are read.
        const qint64 available = reply->bytesAvailable();
        if (available > 0)
            bytes += reply->read(qMin(CloudHttp::MaxAnswerBytes + 1 - bytes.size(), available));
        if (bytes.size() > CloudHttp::MaxAnswerBytes) {
            overflowed = true;
            // Dropping the bytes frees a refused answer's memory, and every later take returns
            // early.
            bytes.clear();
            if (reply->isRunning())
                reply->abort();
        }
    }
};

// Gives the first non-empty string among "message", "msg" and "error". A body that is not a JSON
// object gives an empty string.
QString serverMessage(const QByteArray &body)
{
    CloudJson::Row row;
    if (!CloudJson::parseObject(body, row, nullptr))
        return QString();
    for (const char *name : {"message", "msg", "error"}) {
        const QVariant value = row.value(QLatin1String(name));
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString();
    }
    return QString();
}

QCoro::Task<CloudHttp::Answer> finish(QString operation, QNetworkReply *started,
                                      std::chrono::milliseconds timeout)
{
    ReplyRelease release{started};
    // The collector is shared between this frame and the readyRead lambda.
    const auto body = std::make_shared<Collector>();
    QObject::connect(started, &QNetworkReply::readyRead, started, [started, body]() { body->take(started); });
    const bool finished = co_await qCoro(started).waitForFinished(timeout);
    // The reply is treated as abandoned when release no longer holds it after the wait.
    if (!release.reply)
        throw CloudError(operation, QStringLiteral("request abandoned"));
    QNetworkReply *reply = release.reply;
    if (!finished)
        throw CloudError(operation, QStringLiteral("no answer within %1 ms").arg(timeout.count()));
    // A final take picks up bytes that arrived after the last readyRead.
    body->take(reply);
    if (body->overflowed)
        throw CloudError(operation,
                         QStringLiteral("answer larger than %1 bytes").arg(CloudHttp::MaxAnswerBytes));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP status arrived, so the network error text is reported instead.
    if (status == 0)
        throw CloudError(operation, reply->errorString());
    if (status < 200 || status >= 300) {
        const QString message = serverMessage(body->bytes);
        // Example: a 409 with {"message":"duplicate key"} gives "duplicate key (HTTP 409)"; a 500
        // with no message gives "HTTP 500".
        throw CloudError(operation, message.isEmpty()
                                        ? QStringLiteral("HTTP %1").arg(status)
                                        : QStringLiteral("%1 (HTTP %2)").arg(message).arg(status));
    }
    co_return CloudHttp::Answer{status, body->bytes, reply->rawHeader(QByteArrayLiteral("Content-Range"))};
}
} // namespace

QNetworkRequest CloudHttp::request(const QUrl &url)
{
    const SupabaseClient *client = SupabaseClient::instance();
    if (!client)
        throw CloudError(QStringLiteral("the cloud backend is not configured"));
    QNetworkRequest request(url);
    const QByteArray key = client->apiKey().toUtf8();
    request.setRawHeader(QByteArrayLiteral("apikey"), key);
    request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key);
    // Rows and uploads must never come from or land in the picture cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

QCoro::Task<CloudHttp::Answer> CloudHttp::send(QString operation, QByteArray verb, QNetworkRequest request,
                                               QByteArray body, std::chrono::milliseconds timeout)
{
    // The same limit serves both as the network layer's transfer timeout and as the wait in
    // finish.
    request.setTransferTimeout(int(timeout.count()));
    // GET goes out without a body; every other verb is sent as a custom request carrying the body.
    QNetworkReply *reply = verb == "GET" ? NetworkAccess::shared()->get(request)
                                         : NetworkAccess::shared()->sendCustomRequest(request, verb, body);
    co_return co_await finish(std::move(operation), reply, timeout);
}

QCoro::Task<CloudHttp::Answer> CloudHttp::sendDevice(QString operation, QByteArray verb,
                                                     QNetworkRequest request, QIODevice *device,
                                                     std::chrono::milliseconds timeout)
{
    request.setTransferTimeout(int(timeout.count()));
    QNetworkReply *reply = NetworkAccess::shared()->sendCustomRequest(request, verb, device);
    co_return co_await finish(std::move(operation), reply, timeout);
}
