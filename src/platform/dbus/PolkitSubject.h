#pragma once

#include <QDBusArgument>
#include <QString>
#include <QVariantMap>

// The (sa{sv}) subject of a polkit check: who wants to act, e.g. "unix-process" with its pid and
// start time.
struct PolkitSubject
{
    QString kind;
    QVariantMap details;

    // This process ("unix-process" with its pid, start time and uid).
    static PolkitSubject currentProcess();
};

QDBusArgument &operator<<(QDBusArgument &argument, const PolkitSubject &subject);
const QDBusArgument &operator>>(const QDBusArgument &argument, PolkitSubject &subject);

Q_DECLARE_METATYPE(PolkitSubject)
