#pragma once

#include <QByteArray>
#include <QString>

// The pieces of the bridge's file route that do not touch the store: the requested path with its
// dot segments resolved, the content type by the path's ending, and the Content-Disposition value.
class BridgeFiles
{
public:
    // "." and ".." segments resolved and repeated slashes folded; the path is otherwise kept.
    static QString resolveDotSegments(const QString &path);
    static QByteArray contentType(const QString &path);
    // "attachment" or "inline", then the last segment percent-encoded as a URI component.
    static QByteArray contentDisposition(const QString &path, bool download);
};
