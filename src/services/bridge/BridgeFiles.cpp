/*
 * Computes the pure parts of the bridge's file route from the requested path alone: the normalised
 * path, a MIME type chosen by the file ending, and a Content-Disposition value with a
 * percent-encoded file name.
 */
#include "services/bridge/BridgeFiles.h"

#include <QDir>
#include <QUrl>

QString BridgeFiles::resolveDotSegments(const QString &path)
{
    // For example, "/a/./b/../c//d" becomes "/a/c/d".
    return QDir::cleanPath(path);
}

QByteArray BridgeFiles::contentType(const QString &path)
{
    // Lower-cased first, so "PHOTO.JPG" matches ".jpg"; an unknown ending gets the generic binary
    // type.
    const QString p = path.toLower();
    if (p.endsWith(QLatin1String(".jpg")) || p.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    if (p.endsWith(QLatin1String(".png")))
        return "image/png";
    if (p.endsWith(QLatin1String(".gif")))
        return "image/gif";
    if (p.endsWith(QLatin1String(".webp")))
        return "image/webp";
    if (p.endsWith(QLatin1String(".pdf")))
        return "application/pdf";
    if (p.endsWith(QLatin1String(".docx")))
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    return "application/octet-stream";
}

QByteArray BridgeFiles::contentDisposition(const QString &path, bool download)
{
    // Taking the section after the last slash keeps only the file name; a path with no slash is
    // used whole.
    const QString name = path.section(QLatin1Char('/'), -1);
    // encodeURIComponent: letters, digits and - _ . ! ~ * ' ( ) stay; everything else as UTF-8 %XX.
    const QByteArray encoded = QUrl::toPercentEncoding(name, "!~*'()");
    // Quote characters in the name are percent-encoded, so they cannot end the quoted filename;
    // "My file.pdf" becomes filename="My%20file.pdf".
    return QByteArray(download ? "attachment" : "inline") + "; filename=\"" + encoded + "\"";
}
