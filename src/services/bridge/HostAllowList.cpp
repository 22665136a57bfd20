/*
 * hostPart strips brackets and any port from a Host value. allows then accepts IP literals,
 * localhost and the machine's own name, ignoring case and one trailing dot.
 */
#include "services/bridge/HostAllowList.h"

#include <QHostAddress>

QString HostAllowList::hostPart(const QByteArray &hostHeader)
{
    QString host = QString::fromLatin1(hostHeader).trimmed();
    if (host.startsWith(QLatin1Char('['))) {
        const int close = host.indexOf(QLatin1Char(']'));
        return close < 0 ? QString() : host.mid(1, close - 1);
    }
    const int colon = host.indexOf(QLatin1Char(':'));
    // A single colon means host:port. Two or more mean an unbracketed IPv6 literal, which is kept
    // whole: "::1" stays "::1".
    if (colon >= 0 && host.indexOf(QLatin1Char(':'), colon + 1) < 0)
        host.truncate(colon);
    return host;
}

bool HostAllowList::allows(const QByteArray &hostHeader, const QString &ownHostName)
{
    QString host = hostPart(hostHeader);
    // A trailing dot is dropped, so "localhost." is accepted like "localhost".
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty())
        return false;
    if (QHostAddress().setAddress(host))
        return true;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString own = ownHostName;
    if (own.endsWith(QLatin1Char('.')))
        own.chop(1);
    // An empty own name never matches.
    return !own.isEmpty() && host.compare(own, Qt::CaseInsensitive) == 0;
}
