#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Keeps picked files in the documents directory and makes the preview picture and the file facts
// that a media item stores. File work runs on the thread pool; the tasks resume on the caller's thread.
class MediaUtil
{
public:
    // The facts a media item records about its file. The JSON text is stored as the item's metadata
    // and handed on as it is (cloud mirror, backup), so its member order is part of the format.
    struct FileMetadata
    {
        QString name;
        qint64 size = -1;
        QString extension;
        QDateTime updatedAt;

        // {"name", "size", "extension", "updatedAt"} in this order; updatedAt as local time with
        // milliseconds and no zone designator.
        QString toJson() const;
    };

    // Copies a picked file into the documents directory under its own name and returns the copy's
    // path. A kept file of that name with other content is never replaced: the copy then gets the
    // first free name "name (1).ext", "name (2).ext", ... Picking a file whose content is already
    // kept under one of those names returns that copy; a file that already lives directly in the
    // documents directory returns its own path. Raises MediaFileError.
    static QCoro::Task<QString> persistFile(QString path);

    // Writes a reduced JPEG of the picture to the temporary directory as "thumb_" + its file name and
    // returns that path; nothing when the file is not a picture Qt can decode. Raises MediaFileError
    // when the picture is missing or the preview cannot be written.
    static QCoro::Task<std::optional<QString>> generateImageThumbnail(QString path);

    // Always raises MediaToolUnavailable: there is no video frame tool in this build.
    static QCoro::Task<QString> extractVideoThumbnail(QString path);

    // Never raises: a path without a file gives size -1 and the start of 1970 (UTC) in local time.
    static FileMetadata extractMetadata(const QString &path);

    // Longest edge of a picture preview, in pixels, and its JPEG quality.
    static constexpr int ThumbnailMaxEdge = 512;
    static constexpr int ThumbnailQuality = 75;

private:
    static QString keepCopy(const QString &sourcePath, const QString &documentsDir);
    static std::optional<QString> writeThumbnail(const QString &picturePath, const QString &targetPath);
    static bool sameContent(const QString &a, const QString &b);
    static QString numberedName(const QString &fileName, int number);
    static QString lastExtension(const QString &fileName);
};
