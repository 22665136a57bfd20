#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// Resolves stored file names against the documents directory and lists the pictures kept there.
class ImageUtil
{
public:
    // A bare file name (no "/" and no backslash) is a name in the documents directory; anything else
    // is already a path and comes back unchanged. Raises MediaFileError when the documents directory
    // is needed and cannot be found.
    static QCoro::Task<QString> getFullPath(QString pathOrName);

    // Full paths of the regular files directly in the documents directory whose path ends in ".jpg",
    // ".png" or ".jpeg" (lower case only), in the order the file system lists them. Raises
    // MediaFileError when the documents directory cannot be found.
    static QCoro::Task<QStringList> getLocalImages();

private:
    static QString documentsDir();
};
