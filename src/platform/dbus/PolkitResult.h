#pragma once

#include <QDBusArgument>
#include <QMap>
#include <QString>

// The (bba{ss}) answer of polkit's CheckAuthorization: authorised, a challenge (the user would have
// to authenticate), and details such as "polkit.dismissed".
struct PolkitResult
{
    bool isAuthorized = false;
    bool isChallenge = false;
    QMap<QString, QString> details;
};

QDBusArgument &operator<<(QDBusArgument &argument, const PolkitResult &result);
const QDBusArgument &operator>>(const QDBusArgument &argument, PolkitResult &result);

Q_DECLARE_METATYPE(PolkitResult)
