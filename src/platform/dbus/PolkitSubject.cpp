#include "platform/dbus/PolkitSubject.h"

#include <QFile>
#include <unistd.h>

namespace {
// Field 22 of /proc/self/stat: when this process started, in clock ticks since boot. Together with
// the pid it names this process even after the pid is reused. Counted after the last ')', because
// the command name in parentheses may itself hold blanks and parentheses.
quint64 processStartTime()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After ") " comes the line's third field, so the start time is the 20th from here.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}
} // namespace

PolkitSubject PolkitSubject::currentProcess()
{
    PolkitSubject subject;
    subject.kind = QStringLiteral("unix-process");
    subject.details.insert(QStringLiteral("pid"), QVariant::fromValue(quint32(::getpid())));
    subject.details.insert(QStringLiteral("start-time"), QVariant::fromValue(processStartTime()));
    subject.details.insert(QStringLiteral("uid"), QVariant::fromValue(qint32(::getuid())));
    return subject;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PolkitSubject &subject)
{
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PolkitSubject &subject)
{
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}
