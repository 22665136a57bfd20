/*
 * Answers permission checks without asking the platform: photos are always allowed, and the camera
 * only when a video input exists.
 */
#include "utils/PermissionService.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace {
std::function<int()> &countForTesting()
{
    static std::function<int()> count;
    return count;
}
} // namespace

QCoro::Task<bool> PermissionService::checkPhotoPermission()
{
    co_return true;
}

QCoro::Task<bool> PermissionService::checkCameraPermission()
{
    co_return videoInputCount() > 0;
}

int PermissionService::videoInputCount()
{
    // An installed test function replaces the real device count.
    if (countForTesting())
        return countForTesting()();
    return int(QMediaDevices::videoInputs().size());
}

void PermissionService::setVideoInputCountForTesting(std::function<int()> count)
{
    countForTesting() = std::move(count);
}
