#pragma once

#include "platform/dbus/PolkitAuthority.h"
#include "platform/dbus/PolkitResult.h"
#include "platform/dbus/PolkitSubject.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>

// Stands in for the polkit authority (org.freedesktop.PolicyKit1) on a private bus and answers
// CheckAuthorization as polkit does: authorised, refused, dismissed by the user, "challenge" when
// no authentication agent could ask, or the error polkit returns to a caller that may not ask.
class PolkitStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PolicyKit1.Authority")
public:
    enum class Answer
    {
        Yes,
        No,
        Dismissed,
        NoAgent,
        NotAuthorised
    };

    struct Request
    {
        PolkitSubject subject;
        QString actionId;
        QMap<QString, QString> details;
        uint flags = 0;
        QString cancellationId;
    };

    // Registers the authority on the bus at `address`; isRegistered() tells whether that worked.
    explicit PolkitStandIn(const QString &address);
    ~PolkitStandIn() override;

    bool isRegistered() const { return m_registered; }
    void setAnswer(Answer answer) { m_answer = answer; }
    const QList<Request> &requests() const { return m_requests; }

public Q_SLOTS:
    PolkitResult CheckAuthorization(const PolkitSubject &subject, const QString &actionId,
                                    const QMap<QString, QString> &details, uint flags,
                                    const QString &cancellationId);
    void CancelCheckAuthorization(const QString &cancellationId);

private:
    QString m_connectionName;
    QDBusConnection m_bus;
    Answer m_answer = Answer::Yes;
    QList<Request> m_requests;
    bool m_registered = false;
};
