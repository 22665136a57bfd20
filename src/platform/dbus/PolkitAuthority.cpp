#include "platform/dbus/PolkitAuthority.h"

#include "platform/DeviceAuth.h"
#include "platform/dbus/PolkitResult.h"
#include "platform/dbus/PolkitSubject.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <qcoro/qcorodbuspendingcall.h>

namespace {
QDBusConnection busAt(const QString &address)
{
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    // One named connection per address, kept for the life of the process like the system bus.
    return QDBusConnection::connectToBus(address, QStringLiteral("mirel-polkit:") + address);
}

QString describe(const QDBusError &error)
{
    return error.message() + QStringLiteral(" (") + error.name() + QLatin1Char(')');
}

QDBusMessage authorityCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(PolkitAuthority::Service),
                                          QString::fromLatin1(PolkitAuthority::Path),
                                          QString::fromLatin1(PolkitAuthority::Interface), method);
}
} // namespace

void PolkitAuthority::registerTypes()
{
    static const bool registered = []() {
        qDBusRegisterMetaType<PolkitSubject>();
        qDBusRegisterMetaType<PolkitResult>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    Q_UNUSED(registered);
}

bool PolkitAuthority::isAvailable(const QString &busAddress)
{
    QDBusConnection bus = busAt(busAddress);
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString service = QString::fromLatin1(Service);
    return bus.interface()->isServiceRegistered(service).value() ||
           bus.interface()->activatableServiceNames().value().contains(service);
}

QCoro::Task<bool> PolkitAuthority::checkAuthorization(QString busAddress, QString actionId)
{
    registerTypes();
    QDBusConnection bus = busAt(busAddress);
    if (!bus.isConnected())
        throw DeviceAuthError(QStringLiteral("the system D-Bus is not reachable: ") +
                              describe(bus.lastError()));

    QDBusMessage call = authorityCall(QStringLiteral("CheckAuthorization"));
    // Lets a check that times out be withdrawn, so the agent's prompt does not linger.
    const QString cancellationId =
        QStringLiteral("mirelmemo-") + QString::number(QRandomGenerator::global()->generate64(), 16);
    // No details: polkit takes them only from privileged callers; the prompt's text is the action's
    // message from its policy file.
    const QMap<QString, QString> details;
    call << QVariant::fromValue(PolkitSubject::currentProcess()) << actionId << QVariant::fromValue(details)
         << uint(AllowUserInteraction) << cancellationId;
    QDBusPendingCall pending = bus.asyncCall(call, CallTimeoutMs);
    co_await pending;
    const QDBusPendingReply<PolkitResult> reply = pending;
    if (reply.isError()) {
        const QDBusError error = reply.error();
        if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout) {
            QDBusMessage cancel = authorityCall(QStringLiteral("CancelCheckAuthorization"));
            cancel << cancellationId;
            bus.send(cancel);
        }
        throw DeviceAuthError(describe(error));
    }
    const PolkitResult result = reply.value();
    if (result.isAuthorized)
        co_return true;
    // With interaction allowed, a challenge means there was no agent to put the question to the user.
    if (result.isChallenge)
        throw DeviceAuthError(
            QStringLiteral("no polkit authentication agent is running to ask for the password"));
    co_return false;
}
