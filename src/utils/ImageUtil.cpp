#include "utils/ImageUtil.h"

#include "core/AppPaths.h"
#include "utils/MediaFileError.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QCoro::Task<QString> ImageUtil::getFullPath(QString pathOrName)
{
    // Backslashes count too: items written on Windows carry them.
    if (pathOrName.contains(u'/') || pathOrName.contains(u'\\'))
        co_return pathOrName;
    co_return QDir(documentsDir()).filePath(pathOrName);
}

QCoro::Task<QStringList> ImageUtil::getLocalImages()
{
    const QString dir = documentsDir();
    QStringList images;
    // Unsorted on purpose: the gallery shows the file system's order. Hidden files are still files.
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString path = it.next();
        // Case-sensitive by design: "IMG.JPG" is not one of the pictures the app keeps.
        if (path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".png")) ||
            path.endsWith(QLatin1String(".jpeg")))
            images.append(path);
    }
    co_return images;
}

QString ImageUtil::documentsDir()
{
    const QString dir = AppPaths::dataDir();
    if (!QFileInfo(dir).isDir())
        throw MediaFileError(QStringLiteral("Documents directory not found: %1").arg(dir));
    return dir;
}
