/*
 * Holds the process-wide network manager, which is created on first use and never deleted. It also
 * points the manager's disk cache at the data directory's image folder.
 */
#include "services/NetworkAccess.h"

#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QThread>

namespace {
QNetworkAccessManager *g_manager = nullptr;
}

QNetworkAccessManager *NetworkAccess::shared()
{
    // Checked in debug builds: the manager is made and used only on the application's thread.
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!g_manager)
        g_manager = new QNetworkAccessManager(); // never torn down, like the other process-wide services
    return g_manager;
}

QString NetworkAccess::diskCacheDir()
{
    return QDir(AppPaths::dataDir()).filePath(QStringLiteral("cache/images"));
}

void NetworkAccess::ensureDiskCache()
{
    QNetworkAccessManager *manager = shared();
    const QString dir = diskCacheDir();
    auto *current = qobject_cast<QNetworkDiskCache *>(manager->cache());
    // Absolute paths are compared, so an unchanged directory keeps its current cache instead of
    // getting a new one.
    if (current && QDir(current->cacheDirectory()).absolutePath() == QDir(dir).absolutePath())
        return;
    auto *cache = new QNetworkDiskCache();
    cache->setCacheDirectory(dir);
    cache->setMaximumCacheSize(DiskCacheBytes);
    manager->setCache(cache); // takes ownership and drops the previous one
}
