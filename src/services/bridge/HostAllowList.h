#pragma once

#include <QByteArray>
#include <QString>

// Guards the bridge against DNS rebinding: a page of some other site whose name has been pointed
// at this machine sends that name in its Host header. Only an IP literal, "localhost" and this
// machine's own host name are accepted (the port, if any, is ignored).
class HostAllowList
{
public:
    // ownHostName: QHostInfo::localHostName() in the app; tests pass their own.
    static bool allows(const QByteArray &hostHeader, const QString &ownHostName);
    // The host part of a Host header value: "[::1]:8080" gives "::1", "a.b:80" gives "a.b".
    static QString hostPart(const QByteArray &hostHeader);
};
