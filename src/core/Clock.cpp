/*
 * Answers "now" from a test source set under a mutex, or from the system clock when none is set,
 * and converts between QDateTime and whole Unix seconds.
 */
#include "core/Clock.h"

#include <QMutex>

namespace {
QMutex g_mutex;
std::function<QDateTime()> g_source;
} // namespace

QDateTime Clock::now()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_source)
            return g_source();
    }
    return QDateTime::currentDateTime();
}

qint64 Clock::toUnixSeconds(const QDateTime &t)
{
    // Example: -1500 ms gives -((1500 + 999) / 1000) = -2, where plain division would give -1;
    // 1500 ms gives 1.
    const qint64 ms = t.toMSecsSinceEpoch();
    // Integer division truncates towards zero; times before 1970 must still round down.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QDateTime Clock::fromUnixSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
}

void Clock::setSourceForTesting(std::function<QDateTime()> source)
{
    QMutexLocker lock(&g_mutex);
    g_source = std::move(source);
}
