#pragma once

#include <QDateTime>
#include <functional>

// The app's notion of "now". Tests replace it to place writes at a chosen instant.
class Clock
{
public:
    static QDateTime now();
    static qint64 nowMs() { return now().toMSecsSinceEpoch(); }
    // Whole seconds since 1970, rounded towards negative infinity: the store's time unit.
    static qint64 toUnixSeconds(const QDateTime &t);
    static QDateTime fromUnixSeconds(qint64 seconds);

    static void setSourceForTesting(std::function<QDateTime()> source);
    static void resetForTesting() { setSourceForTesting({}); }
};
