#pragma once

#include <QNetworkInterface>
#include <QString>
#include <optional>

// The IPv4 address under which other machines of the local network reach this one: the first
// usable address of an interface that is up and running, a Wi-Fi interface before a wired
// Ethernet one. Loopback, link-local (169.254/16) and the bridges and veths of containers and
// virtual machines never count, so the address shown is one a PC on the same network can open.
class LanAddress
{
public:
    static std::optional<QString> current();
    // The choice over a given set of interfaces (the platform's list in current()).
    static std::optional<QString> pick(const QList<QNetworkInterface> &interfaces);
    // True for interface names of container and virtual-machine bridges.
    static bool isVirtualBridge(const QString &name);

    // Replaces the platform's answer; nullopt inside the optional means "no address".
    static void setForTesting(std::optional<std::optional<QString>> address);
};
