/*
 * Marshals polkit's result as one D-Bus structure. The two operators must keep the same field
 * order, bool, bool, then the string map, matching its (bba{ss}) signature.
 */
#include "platform/dbus/PolkitResult.h"

QDBusArgument &operator<<(QDBusArgument &argument, const PolkitResult &result)
{
    argument.beginStructure();
    argument << result.isAuthorized << result.isChallenge << result.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PolkitResult &result)
{
    argument.beginStructure();
    argument >> result.isAuthorized >> result.isChallenge >> result.details;
    argument.endStructure();
    return argument;
}
