#include "platform/DeviceAuth.h"

namespace {
DeviceAuth::Handler &handler()
{
    static DeviceAuth::Handler h;
    return h;
}
} // namespace

QCoro::Task<bool> DeviceAuth::authenticate(QString reason)
{
    // A copy: a test may swap the handler while this request is waiting.
    const Handler h = handler();
    if (h) {
        const bool passed = co_await h(reason);
        co_return passed;
    }
    co_return false;
}

bool DeviceAuth::isAvailable()
{
    return false;
}

void DeviceAuth::setHandlerForTesting(Handler handler_)
{
    handler() = std::move(handler_);
}
