#pragma once

#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// A storage request that did not give what was asked; the text is readable and never holds the key.
class StorageError : public std::runtime_error
{
public:
    explicit StorageError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

// The hosted backend's file storage, through the app's SupabaseClient.
class StorageClient
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{15000};
    // A sign answer is a line of JSON; anything much larger is refused while it arrives.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;

    // A download address of `path` in `bucket` that is good for `expiresInSeconds`:
    // POST <base>/storage/v1/object/sign/<bucket>/<path> with {"expiresIn":N}; the answer's
    // "signedURL" is relative to <base>/storage/v1. Raises StorageError when the cloud is not
    // configured, the server refuses (its message is passed on), nothing answers in time, or the
    // answer is larger than MaxAnswerBytes.
    static QCoro::Task<QString> createSignedUrl(QString bucket, QString path, int expiresInSeconds,
                                                std::chrono::milliseconds timeout = DefaultTimeout);

    // Stores the file at `localFile` as `path` in `bucket`, replacing an object of that name, with a
    // cache lifetime of 3600 seconds and the content type its extension implies. The file is read
    // while it is sent. Raises CloudError ("upload to <bucket>: <server message>").
    static QCoro::Task<> upload(QString bucket, QString path, QString localFile,
                                std::chrono::milliseconds timeout = UploadTimeout);
    static constexpr std::chrono::milliseconds UploadTimeout{600000};

    // The address that downloads `path` of a public `bucket` without credentials (built here, no
    // request). Raises CloudError when the cloud is not configured.
    static QString publicUrl(const QString &bucket, const QString &path);

    // "image/jpeg" for "a.JPG"; application/octet-stream when the extension says nothing.
    static QByteArray contentTypeFor(const QString &fileName);

    // Each segment percent-encoded where it leaves [A-Za-z0-9._-]; the slashes between them kept.
    static QString encodeObjectPath(const QString &path);
};
