#include "utils/PermissionService.h"

#include <QDir>
#include <QRegularExpression>

QCoro::Task<bool> PermissionService::checkPhotoPermission()
{
    co_return true;
}

QCoro::Task<bool> PermissionService::checkCameraPermission()
{
#ifdef Q_OS_LINUX
    co_return hasVideoCaptureDevice(QStringLiteral("/dev"));
#else
    // No way to see a camera here without Qt Multimedia; refusing is the safe answer.
    co_return false;
#endif
}

bool PermissionService::hasVideoCaptureDevice(const QString &deviceDir)
{
    static const QRegularExpression node(QStringLiteral("^video[0-9]+$"));
    // Device nodes are "system" entries to QDir. Plain files named like them count too, so a directory
    // of fixtures can stand in for /dev.
    const QStringList names =
        QDir(deviceDir).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString &name : names) {
        if (node.match(name).hasMatch())
            return true;
    }
    return false;
}
