#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Camera and storage permissions. A desktop asks no one: pictures are always readable, and the
// camera counts as granted only when the machine has one.
class PermissionService
{
public:
    static QCoro::Task<bool> checkPhotoPermission();
    static QCoro::Task<bool> checkCameraPermission();

    // True when deviceDir holds a video capture node (video0, video1, ...), the way Linux exposes
    // cameras under /dev. Without Qt Multimedia this is how a camera is found.
    static bool hasVideoCaptureDevice(const QString &deviceDir);
};
