/*
 * Reports the transport medium from the test override if set, otherwise from Qt's network
 * information backend, which is loaded lazily on first use.
 */
#include "platform/NetworkMedium.h"

namespace {
std::optional<NetworkMedium::Medium> g_forced;

QNetworkInformation *backend()
{
    // Loading is tried once: a failed load is not retried on every picture.
    static bool tried = false;
    // If no backend loads, later calls return null quickly. If a backend already exists, none is
    // loaded and tried stays false.
    if (!tried && !QNetworkInformation::instance()) {
        tried = true;
        if (!QNetworkInformation::loadDefaultBackend())
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::TransportMedium);
    }
    return QNetworkInformation::instance();
}
} // namespace

NetworkMedium::Medium NetworkMedium::current()
{
    if (g_forced)
        return *g_forced;
    QNetworkInformation *info = backend();
    if (!info || !info->supports(QNetworkInformation::Feature::TransportMedium))
        return Medium::Unknown;
    return info->transportMedium();
}

void NetworkMedium::setForTesting(std::optional<Medium> medium)
{
    g_forced = medium;
}
