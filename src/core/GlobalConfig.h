#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// Version information of the installed app, read once at start-up. The version name and build
// number are fixed by the build (CMake project version and MIREL_BUILD_NUMBER).
class GlobalConfig
{
public:
    static QCoro::Task<> init();
    static bool isInitialized();

    // Reading a member before init() has finished is a programming error and throws.
    static QString appVersion();
    static QString appBuild();
    static QString fullVersionString();

    // Lets tests stand in another installed version.
    static void setForTesting(const QString &version, const QString &build);
};
