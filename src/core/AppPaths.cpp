/*
 * Keeps the profile and temporary directories process-wide under one mutex. Each is resolved
 * lazily on first use unless a setter chose it. Every getter also creates its directory, while the
 * file paths are only derived from the data directory.
 */
#include "core/AppPaths.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex g_mutex;
QString g_dataDir;
QString g_tempDir;

QString ensured(const QString &dir)
{
    QDir().mkpath(dir);
    return dir;
}
} // namespace

QString AppPaths::dataDir()
{
    QMutexLocker lock(&g_mutex);
    if (g_dataDir.isEmpty()) {
        const QString env = qEnvironmentVariable("MIREL_DATA_DIR");
        // Priority order: the environment variable, then the standard app data location, then a
        // folder under home. The result is made absolute and kept until setDataDir.
        g_dataDir = !env.isEmpty() ? env : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (g_dataDir.isEmpty())
            g_dataDir = QDir::homePath() + QStringLiteral("/.mirelmemo");
        g_dataDir = QDir(g_dataDir).absolutePath();
    }
    // mkpath runs on every call, so a directory deleted while the program runs is created again.
    return ensured(g_dataDir);
}

QString AppPaths::tempDir()
{
    QMutexLocker lock(&g_mutex);
    if (g_tempDir.isEmpty())
        g_tempDir =
            QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/mirelmemo");
    return ensured(g_tempDir);
}

QString AppPaths::databasePath()
{
    return QDir(dataDir()).filePath(QString::fromLatin1(DatabaseFileName));
}

QString AppPaths::preferencesPath()
{
    return QDir(dataDir()).filePath(QString::fromLatin1(PreferencesFileName));
}

void AppPaths::setDataDir(const QString &dir)
{
    QMutexLocker lock(&g_mutex);
    // An empty value clears the choice, so the next dataDir call resolves it again from the
    // environment and the standard locations.
    g_dataDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

void AppPaths::setTempDir(const QString &dir)
{
    QMutexLocker lock(&g_mutex);
    g_tempDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString AppPaths::thumbnailsDir()
{
    // Only the data directory is created here; the thumbnails folder itself is not.
    return QDir(dataDir()).filePath(QString::fromLatin1(ThumbnailsDirName));
}
