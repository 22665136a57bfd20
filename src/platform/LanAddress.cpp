/*
 * Finds the LAN address by scanning the given interfaces in order of kind. Each interface is first
 * filtered by its flags and name, then by its addresses. current() consults the test override
 * before asking the platform.
 */
#include "platform/LanAddress.h"

#include <QHostAddress>

namespace {
// Two levels of optional: an empty outer value means ask the platform, while an outer value
// holding nullopt forces "no address".
std::optional<std::optional<QString>> g_forced;

std::optional<QString> firstUsableIPv4(const QNetworkInterface &iface)
{
    for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
        const QHostAddress ip = entry.ip();
        // Only the first address that survives is returned; an interface with just loopback or
        // 169.254 addresses yields nothing.
        if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal())
            continue;
        return ip.toString();
    }
    return std::nullopt;
}

bool usable(const QNetworkInterface &iface)
{
    const auto flags = iface.flags();
    // The bridge test goes by name prefix, so "docker0" or "wg0" is dropped but "eth0" is kept.
    return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
           !flags.testFlag(QNetworkInterface::IsLoopBack) && !LanAddress::isVirtualBridge(iface.name());
}
} // namespace

bool LanAddress::isVirtualBridge(const QString &name)
{
    static const char *const prefixes[] = {"docker", "br-",     "veth",  "virbr",   "lxc", "lxd", "podman",
                                           "cni",    "flannel", "vmnet", "vboxnet", "tun", "tap", "wg"};
    for (const char *p : prefixes) {
        // A plain prefix match: "br-" needs the hyphen, so "br0" still counts as a real interface.
        if (name.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

std::optional<QString> LanAddress::pick(const QList<QNetworkInterface> &interfaces)
{
    // Wi-Fi first, then wired Ethernet; an interface whose kind Qt cannot tell comes last (some
    // drivers report Ethernet as Unknown).
    const QNetworkInterface::InterfaceType order[] = {QNetworkInterface::Wifi, QNetworkInterface::Ethernet,
                                                      QNetworkInterface::Unknown};
    // The type loop is outside the interface loop, so a Wi-Fi address wins even when an Ethernet
    // interface comes earlier in the list; interfaces of any other type are never considered.
    for (QNetworkInterface::InterfaceType type : order) {
        for (const QNetworkInterface &iface : interfaces) {
            if (iface.type() != type || !usable(iface))
                continue;
            if (auto ip = firstUsableIPv4(iface))
                return ip;
        }
    }
    return std::nullopt;
}

std::optional<QString> LanAddress::current()
{
    if (g_forced)
        return *g_forced;
    return pick(QNetworkInterface::allInterfaces());
}

void LanAddress::setForTesting(std::optional<std::optional<QString>> address)
{
    g_forced = std::move(address);
}
