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
    // Asks for the device owner with a reason shown in the prompt; both biometrics and the screen
    // lock credential would be accepted. Yields true when the owner passed, false when the check
    // failed or was cancelled; raises DeviceAuthError when it could not be performed. This desktop
    // build has no owner check to ask, so without a handler every request yields false.
    static QCoro::Task<bool> authenticate(QString reason);

    // Whether a platform owner check exists on this build (false on this desktop build).
    static bool isAvailable();

    // Replaces the platform check (tests answer, fail or raise through it); an empty handler
    // restores the platform's.
    using Handler = std::function<QCoro::Task<bool>(QString reason)>;
    static void setHandlerForTesting(Handler handler);
};
