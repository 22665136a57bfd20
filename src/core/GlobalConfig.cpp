/*
 * Keeps the version name and build number in file-level globals that init() fills from build-time
 * macros or setForTesting sets directly; each getter calls requireReady first, so a read before
 * either throws std::logic_error.
 */
#include "core/GlobalConfig.h"

#include <stdexcept>

namespace {
bool g_ready = false;
QString g_version;
QString g_build;

void requireReady()
{
    if (!g_ready)
        throw std::logic_error("GlobalConfig read before init()");
}
} // namespace

QCoro::Task<> GlobalConfig::init()
{
    g_version = QStringLiteral(MIREL_VERSION_NAME);
    g_build = QStringLiteral(MIREL_BUILD_NUMBER);
    g_ready = true;
    co_return;
}

bool GlobalConfig::isInitialized()
{
    return g_ready;
}

QString GlobalConfig::appVersion()
{
    requireReady();
    return g_version;
}

QString GlobalConfig::appBuild()
{
    requireReady();
    return g_build;
}

QString GlobalConfig::fullVersionString()
{
    requireReady();
    // Example: version "1.2.0" and build "45" give "v1.2.0 (Build 45 - Release)".
    return QStringLiteral("v") + g_version + QStringLiteral(" (Build ") + g_build + QStringLiteral(" - ") +
           QStringLiteral("Release") + QStringLiteral(")");
}

void GlobalConfig::setForTesting(const QString &version, const QString &build)
{
    g_version = version;
    g_build = build;
    g_ready = true;
}
