#include "utils/MediaUtil.h"

#include "core/AppPaths.h"
#include "core/ConsoleLog.h"
#include "utils/MediaFileError.h"
#include "utils/MediaToolUnavailable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <qcoro/qcorofuture.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

template <typename R> struct Outcome
{
    std::optional<R> value;
    std::exception_ptr error;
};

// Runs blocking file work on the thread pool. The exception travels beside the result rather than
// through the future, because QtConcurrent would wrap it as QUnhandledException and callers would
// lose its type and text.
template <typename R> QCoro::Task<R> runOffThread(std::function<R()> work)
{
    // The future is a named local on purpose: GCC 12 destroys a lambda passed as a temporary inside a
    // co_await expression twice (here the closure holding `work`), which corrupts the heap.
    QFuture<Outcome<R>> future = QtConcurrent::run([work]() {
        Outcome<R> out;
        try {
            out.value = work();
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    const Outcome<R> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return *outcome.value;
}

void writeString(rapidjson::Writer<rapidjson::StringBuffer> &w, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

} // namespace

QString MediaUtil::FileMetadata::toJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("name");
    writeString(w, name);
    w.Key("size");
    w.Int64(size);
    w.Key("extension");
    writeString(w, extension);
    w.Key("updatedAt");
    // An explicit format: Qt's ISO forms may append an offset, and the stored text has none.
    writeString(w, updatedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    w.EndObject();
    return QString::fromUtf8(buffer.GetString(), qsizetype(buffer.GetSize()));
}

QCoro::Task<QString> MediaUtil::persistFile(QString path)
{
    // Resolved here, on the caller's thread, so the copy goes where the profile pointed at call time.
    const QString documentsDir = AppPaths::dataDir();
    return runOffThread<QString>([path, documentsDir] { return keepCopy(path, documentsDir); });
}

QCoro::Task<std::optional<QString>> MediaUtil::generateImageThumbnail(QString path)
{
    const QString target =
        QDir(AppPaths::thumbnailsDir()).filePath(QStringLiteral("thumb_") + QFileInfo(path).fileName());
    return runOffThread<std::optional<QString>>([path, target] { return writeThumbnail(path, target); });
}

QCoro::Task<QString> MediaUtil::extractVideoThumbnail(QString path)
{
    // No video decoder is linked into the desktop build, so there is no frame to take. Media sends
    // catch this and store the video without a preview.
    throw MediaToolUnavailable(
        QStringLiteral("The video frame tool is not available on this desktop (no preview for %1)")
            .arg(QFileInfo(path).fileName()));
    co_return QString();
}

MediaUtil::FileMetadata MediaUtil::extractMetadata(const QString &path)
{
    const QFileInfo info(path);
    FileMetadata meta;
    meta.name = info.fileName();
    meta.extension = lastExtension(meta.name);
    if (info.exists()) {
        meta.size = info.size();
        meta.updatedAt = info.lastModified();
    } else {
        // What a failed status read reports: no size, and the epoch as the modification time.
        meta.size = -1;
        meta.updatedAt = QDateTime::fromMSecsSinceEpoch(0);
    }
    return meta;
}

QString MediaUtil::keepCopy(const QString &sourcePath, const QString &documentsDir)
{
    const QFileInfo source(sourcePath);
    if (!source.exists())
        throw MediaFileError(QStringLiteral("File to keep not found: %1").arg(sourcePath));
    if (!source.isFile())
        throw MediaFileError(QStringLiteral("Not a regular file: %1").arg(sourcePath));

    const QDir documents(documentsDir);
    const QString name = source.fileName();
    // Handing back a kept copy (a file item re-shared, a gallery picture) must not duplicate it.
    if (source.canonicalPath() == QFileInfo(documentsDir).canonicalFilePath())
        return documents.filePath(name);

    // Items store the copy's path, so an existing copy is never overwritten: older items would
    // silently show the new file and the first one would be lost.
    for (int number = 0;; ++number) {
        const QString candidate = documents.filePath(number == 0 ? name : numberedName(name, number));
        const QFileInfo taken(candidate);
        if (taken.exists() || taken.isSymLink()) {
            if (sameContent(sourcePath, candidate))
                return candidate;
            continue;
        }
        QFile file(sourcePath);
        // QFile::copy writes to a temporary file and renames it without replacing, so a name taken
        // by a concurrent copy in the meantime fails here instead of being overwritten.
        if (file.copy(candidate)) {
            if (number > 0)
                ConsoleLog::debug(QStringLiteral("Kept %1 as %2: another file of that name is already kept")
                                      .arg(name, QFileInfo(candidate).fileName()));
            return candidate;
        }
        if (QFileInfo(candidate).exists())
            continue;
        throw MediaFileError(QStringLiteral("Could not copy %1 into %2: %3")
                                 .arg(sourcePath, documentsDir, file.errorString()));
    }
}

std::optional<QString> MediaUtil::writeThumbnail(const QString &picturePath, const QString &targetPath)
{
    if (!QFileInfo(picturePath).isFile())
        throw MediaFileError(QStringLiteral("Picture not found: %1").arg(picturePath));

    QImageReader reader(picturePath);
    reader.setAutoTransform(true);
    // Decoding a large photo only to shrink it wastes memory; JPEG can decode at a reduced size.
    const QSize stored = reader.size();
    if (stored.isValid() && (stored.width() > ThumbnailMaxEdge || stored.height() > ThumbnailMaxEdge))
        reader.setScaledSize(stored.scaled(ThumbnailMaxEdge, ThumbnailMaxEdge, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) {
        ConsoleLog::debug(QStringLiteral("No preview for %1: %2").arg(picturePath, reader.errorString()));
        return std::nullopt;
    }
    if (image.width() > ThumbnailMaxEdge || image.height() > ThumbnailMaxEdge)
        image =
            image.scaled(ThumbnailMaxEdge, ThumbnailMaxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // JPEG has no alpha: left to the encoder, transparent areas would turn black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }

    // The thumbnails folder is created with the first thumbnail of a profile.
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    QImageWriter writer(targetPath, "jpeg");
    writer.setQuality(ThumbnailQuality);
    if (!writer.write(flat))
        throw MediaFileError(
            QStringLiteral("Could not write preview %1: %2").arg(targetPath, writer.errorString()));
    return targetPath;
}

bool MediaUtil::sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size())
        return false;
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 Chunk = 64 * 1024;
    while (!first.atEnd()) {
        const QByteArray left = first.read(Chunk);
        if (left.isEmpty() || left != second.read(left.size()))
            return false;
    }
    return second.atEnd();
}

QString MediaUtil::numberedName(const QString &fileName, int number)
{
    // The number goes before the last extension so the copy keeps its type: "photo (1).jpg".
    const QString extension = lastExtension(fileName);
    const QString base = fileName.left(fileName.size() - extension.size());
    return base + QStringLiteral(" (") + QString::number(number) + u')' + extension;
}

QString MediaUtil::lastExtension(const QString &fileName)
{
    // From the last dot on; a leading dot names a hidden file and is no extension (".bashrc").
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.mid(dot) : QString();
}
