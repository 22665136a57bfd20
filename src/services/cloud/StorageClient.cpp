/*
 * Talks to the backend's storage API: it builds object paths and public addresses, requests signed
 * addresses and uploads local files. createSignedUrl() posts to the sign endpoint itself, caps the
 * answer body, waits under its own timeout, then turns the answer into an absolute address.
 * upload() streams an open file through CloudHttp::sendDevice(). createSignedUrl() throws
 * StorageError, while publicUrl() and upload() throw CloudError.
 */
#include "services/cloud/StorageClient.h"

#include "core/JsonInput.h"
#include "services/CappedBody.h"
#include "services/NetworkAccess.h"
#include "services/ReplyRelease.h"
#include "services/cloud/CloudError.h"
#include "services/cloud/CloudHttp.h"
#include "services/cloud/SupabaseClient.h"

#include <QFile>
#include <QMimeDatabase>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

namespace {
// Returns empty when the document is not an object or the member is absent or not a string, so
// callers treat a missing field and a wrong type alike.
QString textMember(const rapidjson::Document &doc, const char *name)
{
    if (!doc.IsObject())
        return QString();
    const auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || !it->value.IsString())
        return QString();
    return QString::fromUtf8(it->value.GetString(), qsizetype(it->value.GetStringLength()));
}

// Every trailing slash is removed, so appending "/storage/v1/..." never doubles one.
QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}
} // namespace

// Each segment is escaped on its own, keeping "/" as the separator, e.g. "previews/thumb 1.jpg"
// gives "previews/thumb%201.jpg".
QString StorageClient::encodeObjectPath(const QString &path)
{
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment, QByteArrayLiteral("._-")));
    return segments.join(QLatin1Char('/'));
}

QCoro::Task<QString> StorageClient::createSignedUrl(QString bucket, QString path, int expiresInSeconds,
                                                    std::chrono::milliseconds timeout)
{
    const SupabaseClient *client = SupabaseClient::instance();
    if (!client)
        throw StorageError(QStringLiteral("the cloud backend is not configured"));
    const QString base = withoutTrailingSlashes(client->projectUrl().toString(QUrl::FullyEncoded));
    // Leading slashes are dropped, so "/a.jpg" and "a.jpg" name the same object.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QString object = encodeObjectPath(bucket) + QLatin1Char('/') + encodeObjectPath(path);
    QNetworkRequest request(
        QUrl(base + QStringLiteral("/storage/v1/object/sign/") + object, QUrl::StrictMode));
    const QByteArray key = client->apiKey().toUtf8();
    request.setRawHeader(QByteArrayLiteral("apikey"), key);
    request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(int(timeout.count()));
    // The body is {"expiresIn":N}, with N in seconds.
    const QByteArray body = QByteArrayLiteral("{\"expiresIn\":") + QByteArray::number(expiresInSeconds) + '}';

    ReplyRelease release{NetworkAccess::shared()->post(request, body)};
    const auto answerBody = CappedBody::attach(release.reply, MaxAnswerBytes);
    // release.reply is checked right after the wait, because the reply can be deleted while this
    // coroutine is suspended.
    const bool finished = co_await qCoro(release.reply.data()).waitForFinished(timeout);
    if (!release.reply)
        throw StorageError(QStringLiteral("request abandoned"));
    QNetworkReply *reply = release.reply;
    if (!finished)
        throw StorageError(QStringLiteral("no answer within %1 ms").arg(timeout.count()));

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer over MaxAnswerBytes is rejected before it is parsed.
    if (answerBody->overflowed())
        throw StorageError(QStringLiteral("answer larger than %1 bytes").arg(MaxAnswerBytes));
    answerBody->finish(reply);
    rapidjson::Document doc;
    // The body is parsed before the status is checked, so an error answer's message can be quoted,
    // e.g. message "m" with status 400 gives "m (HTTP 400)".
    const bool json = JsonInput::parse(doc, answerBody->bytes());
    // Status 0 means no HTTP answer arrived, so only then is the network error text used.
    if (status == 0 && reply->error() != QNetworkReply::NoError)
        throw StorageError(reply->errorString());
    if (status < 200 || status >= 300) {
        const QString message = json ? textMember(doc, "message") : QString();
        throw StorageError(message.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                             : QStringLiteral("%1 (HTTP %2)").arg(message).arg(status));
    }
    // Both spellings of the field are accepted.
    QString signedPath = json ? textMember(doc, "signedURL") : QString();
    if (signedPath.isEmpty() && json)
        signedPath = textMember(doc, "signedUrl");
    if (signedPath.isEmpty())
        throw StorageError(QStringLiteral("the answer holds no signed address"));
    // An absolute address is returned as is; a relative one such as "/object/sign/b/x?token=t" is
    // placed under base + "/storage/v1".
    if (signedPath.startsWith(QLatin1String("http://")) || signedPath.startsWith(QLatin1String("https://")))
        co_return signedPath;
    if (!signedPath.startsWith(QLatin1Char('/')))
        signedPath.prepend(QLatin1Char('/'));
    co_return base + QStringLiteral("/storage/v1") + signedPath;
}

QByteArray StorageClient::contentTypeFor(const QString &fileName)
{
    // The database is built once and shared by every call; the type comes only from the file
    // name's extension, so the contents are never read.
    static const QMimeDatabase mimes;
    return mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name().toUtf8();
}

// This only builds the address; nothing checks that the bucket is public.
QString StorageClient::publicUrl(const QString &bucket, const QString &path)
{
    const SupabaseClient *client = SupabaseClient::instance();
    if (!client)
        throw CloudError(QStringLiteral("the cloud backend is not configured"));
    return withoutTrailingSlashes(client->projectUrl().toString(QUrl::FullyEncoded)) +
           QStringLiteral("/storage/v1/object/public/") + encodeObjectPath(bucket) + QLatin1Char('/') +
           encodeObjectPath(path);
}

QCoro::Task<> StorageClient::upload(QString bucket, QString path, QString localFile,
                                    std::chrono::milliseconds timeout)
{
    const QString operation = QStringLiteral("upload to %1").arg(bucket);
    const SupabaseClient *client = SupabaseClient::instance();
    if (!client)
        throw CloudError(operation, QStringLiteral("the cloud backend is not configured"));
    QFile file(localFile);
    // A file that cannot be opened fails the upload before any request is made.
    if (!file.open(QIODevice::ReadOnly))
        throw CloudError(operation, file.errorString());
    const QString base = withoutTrailingSlashes(client->projectUrl().toString(QUrl::FullyEncoded));
    QNetworkRequest request =
        CloudHttp::request(QUrl(base + QStringLiteral("/storage/v1/object/") + encodeObjectPath(bucket) +
                                    QLatin1Char('/') + encodeObjectPath(path),
                                QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentTypeFor(localFile));
    // The length is declared up front from the file size, because the body is streamed from the
    // device.
    request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
    request.setRawHeader(QByteArrayLiteral("cache-control"), QByteArrayLiteral("max-age=3600"));
    // x-upsert lets the upload replace an existing object at the same path.
    request.setRawHeader(QByteArrayLiteral("x-upsert"), QByteArrayLiteral("true"));
    // `file` lives in this frame until the reply has finished.
    co_await CloudHttp::sendDevice(operation, "POST", request, &file, timeout);
}
