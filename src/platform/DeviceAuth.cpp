/*
 * Sends the owner check either to an installed handler or to the polkit authority on the
 * configured bus; both settings live in function-local statics.
 */
#include "platform/DeviceAuth.h"

#include "platform/dbus/PolkitAuthority.h"

namespace {
DeviceAuth::Handler &handler()
{
    static DeviceAuth::Handler h;
    return h;
}

// Empty: the system bus.
QString &polkitBus()
{
    static QString address;
    return address;
}
} // namespace

QCoro::Task<bool> DeviceAuth::authenticate(QString reason)
{
    // A copy: a test may swap the handler while this request is waiting.
    const Handler h = handler();
    // An installed handler replaces polkit entirely; its result or exception passes through
    // unchanged.
    if (h) {
        const bool passed = co_await h(reason);
        co_return passed;
    }
    const QString bus = polkitBus();
    // Otherwise the unseal action is checked on the stored bus address, where empty means the
    // system bus.
    const QString action = QString::fromLatin1(PolkitAuthority::UnsealAction);
    const bool passed = co_await PolkitAuthority::checkAuthorization(bus, action);
    co_return passed;
}

bool DeviceAuth::isAvailable()
{
    // The check counts as available whenever a handler is set, even without polkit.
    return handler() || PolkitAuthority::isAvailable(polkitBus());
}

void DeviceAuth::setHandlerForTesting(Handler handler_)
{
    handler() = std::move(handler_);
}

void DeviceAuth::setPolkitBusForTesting(const QString &address)
{
    polkitBus() = address;
}
