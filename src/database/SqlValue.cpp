/*
 * Maps values onto SqlValue's kinds: bools as 0 or 1 to suit the flag columns, and dates as Unix
 * seconds through Clock.
 */
#include "database/SqlValue.h"

#include "core/Clock.h"

SqlValue toSql(qint64 v)
{
    return v;
}

SqlValue toSql(int v)
{
    return qint64(v);
}

SqlValue toSql(bool v)
{
    return qint64(v ? 1 : 0);
}

SqlValue toSql(double v)
{
    return v;
}

SqlValue toSql(const QString &v)
{
    return v;
}

SqlValue toSql(const QDateTime &v)
{
    return Clock::toUnixSeconds(v);
}
