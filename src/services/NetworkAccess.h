#pragma once

#include <QtGlobal>

class QNetworkAccessManager;
class QString;

// The app's one network manager, made on first use on the UI thread and kept for the life of the
// process. Pictures fetched through it are kept in a disk cache in the data directory, so a card
// that scrolls back into view (or a later run) does not download its picture again.
class NetworkAccess
{
public:
    static QNetworkAccessManager *shared();

    // Points the manager's disk cache at the current data directory's "cache/images" folder (again,
    // when a test moved the data directory). Requests that must not be cached say so themselves.
    static void ensureDiskCache();
    static QString diskCacheDir();

    static constexpr qint64 DiskCacheBytes = 100LL * 1024 * 1024;
};
