/*
 * Connects to the given bus under its own connection name, exports itself at the authority path
 * and claims the authority service. It answers CheckAuthorization from m_answer and logs each call
 * in m_requests. The destructor undoes the registration in reverse order and drops the named
 * connection.
 */
#include "support/dbus/PolkitStandIn.h"

#include <QDBusError>

PolkitStandIn::PolkitStandIn(const QString &address)
    : m_connectionName(QStringLiteral("polkit-stand-in")),
      m_bus(QDBusConnection::connectToBus(address, m_connectionName))
{
    PolkitAuthority::registerTypes();
    // The && chain stops at the first failure, so a failed export skips claiming the service name.
    // m_connectionName is declared before m_bus, so it is already set when connectToBus reads it.
    m_registered = m_bus.isConnected() &&
                   m_bus.registerObject(QString::fromLatin1(PolkitAuthority::Path), this,
                                        QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(QString::fromLatin1(PolkitAuthority::Service));
}

PolkitStandIn::~PolkitStandIn()
{
    m_bus.unregisterService(QString::fromLatin1(PolkitAuthority::Service));
    m_bus.unregisterObject(QString::fromLatin1(PolkitAuthority::Path));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

PolkitResult PolkitStandIn::CheckAuthorization(const PolkitSubject &subject, const QString &actionId,
                                               const QMap<QString, QString> &details, uint flags,
                                               const QString &cancellationId)
{
    m_requests.append({subject, actionId, details, flags, cancellationId});
    PolkitResult result;
    switch (m_answer) {
    case Answer::Yes:
        result.isAuthorized = true;
        break;
    case Answer::No:
        break;
    case Answer::Dismissed:
        result.details.insert(QStringLiteral("polkit.dismissed"), QStringLiteral("true"));
        break;
    case Answer::NoAgent:
        result.isChallenge = true;
        break;
    case Answer::NotAuthorised:
        // Once an error reply is sent through QDBusContext, the caller receives that error and the
        // returned result is discarded.
        sendErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.NotAuthorized"),
                       QStringLiteral("Only trusted callers (e.g. uid 0 or an action owner) can use "
                                      "CheckAuthorization() for subjects belonging to other identities"));
        break;
    }
    return result;
}

// Cancellation is accepted and does nothing.
void PolkitStandIn::CancelCheckAuthorization(const QString &) {}
