#pragma once

#include <QNetworkInformation>
#include <optional>

// Which kind of link the machine is online through, for the "media over mobile data" warning.
// The answer comes from Qt's network information backend. Where no backend can tell the medium
// (no backend at all, or one without that feature, as on a Linux desktop without NetworkManager),
// the medium is Unknown.
class NetworkMedium
{
public:
    using Medium = QNetworkInformation::TransportMedium;

    static Medium current();
    // True only for a cellular link. A wired LAN, Wi-Fi, Bluetooth and Unknown are not mobile data:
    // a desktop that cannot tell its medium is almost always on a fixed line, and warning on every
    // picture there would only teach the user to click the warning away.
    static bool isMobileData() { return current() == Medium::Cellular; }

    // Replaces the platform's answer (nullopt returns to the platform).
    static void setForTesting(std::optional<Medium> medium);
};
