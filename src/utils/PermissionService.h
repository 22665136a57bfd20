#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// Camera and storage permissions. A desktop asks no one: pictures are always readable, and the
// camera counts as granted only when Qt Multimedia finds a video input on this machine (on every
// system, not only where cameras are device files).
class PermissionService
{
public:
    static QCoro::Task<bool> checkPhotoPermission();
    static QCoro::Task<bool> checkCameraPermission();

    // How many video inputs the machine has, as Qt Multimedia lists them.
    static int videoInputCount();
    // Tests fix the count (an empty function goes back to asking Qt Multimedia).
    static void setVideoInputCountForTesting(std::function<int()> count);
};
