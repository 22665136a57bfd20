#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// A client of the polkit authority (org.freedesktop.PolicyKit1): asks whether this process may
// perform an action, letting the desktop's authentication agent ask the user when the action's
// policy says so (for an auth_self action: the user's own password). This header shows no D-Bus
// types, so the code that asks needs none of the D-Bus headers.
class PolkitAuthority
{
public:
    static constexpr const char *Service = "org.freedesktop.PolicyKit1";
    static constexpr const char *Path = "/org/freedesktop/PolicyKit1/Authority";
    static constexpr const char *Interface = "org.freedesktop.PolicyKit1.Authority";
    // The action that lifts the seal of an item; its policy file ships with the app.
    static constexpr const char *UnsealAction = "org.mirelmemo.memo.unseal";
    static constexpr unsigned AllowUserInteraction = 0x1;
    // The agent's prompt waits for the user; a password typed slowly is still an answer.
    static constexpr int CallTimeoutMs = 5 * 60 * 1000;

    // Asks on the system bus, or on the bus at `busAddress` when one is given. True when the user
    // passed; false when the check was refused or the user dismissed the prompt. Raises
    // DeviceAuthError when no answer could be had: no bus, no polkit, the action not installed, no
    // authentication agent to ask the user, or the authority refused the request itself.
    static QCoro::Task<bool> checkAuthorization(QString busAddress, QString actionId);

    // Whether the authority answers on that bus (registered or activatable).
    static bool isAvailable(const QString &busAddress);

    // The D-Bus types of the check, registered once (the stand-in authority of the tests needs them too).
    static void registerTypes();
};
