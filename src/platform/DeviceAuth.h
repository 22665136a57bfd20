#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

// The platform's check that the device owner is present (biometrics or the device's own screen
// lock). Raised by DeviceAuth::authenticate when the check itself fails, as opposed to the owner
// cancelling or not passing it.
class DeviceAuthError : public std::runtime_error
{
public:
    explicit DeviceAuthError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class DeviceAuth
{
public:
    // Asks for the device owner with a reason shown in the prompt. On Linux the owner check is
    // polkit's: the app's unseal action (auth_self) makes the desktop's authentication agent ask for
    // the user's own password, and the agent shows the action's message, which is the reason the
    // seal gives ("봉인된 지식을 해제합니다."). Yields true when the owner passed, false when the
    // check failed or was dismissed; raises DeviceAuthError when it could not be performed (no
    // system bus, no polkit, the action not installed, no agent).
    static QCoro::Task<bool> authenticate(QString reason);

    // Whether the owner check can be asked on this machine: the bus is there and polkit answers on it.
    static bool isAvailable();

    // Replaces the platform check (tests answer, fail or raise through it); an empty handler
    // restores the platform's.
    using Handler = std::function<QCoro::Task<bool>(QString reason)>;
    static void setHandlerForTesting(Handler handler);
    // Asks the polkit authority on the bus at `address` instead of the system bus (a private bus
    // with a stand-in authority); an empty address restores the system bus.
    static void setPolkitBusForTesting(const QString &address);
};
