/*
 * Groups creation times by local calendar day. count sorts the seconds and reuses one day's bounds
 * for the rows that follow, and bounds gives those limits.
 */
#include "services/KnowledgeDayMap.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

QDate KnowledgeDayMap::dayKey(const QDateTime &createdAt)
{
    return createdAt.toLocalTime().date();
}

std::pair<qint64, qint64> KnowledgeDayMap::bounds(QDate day)
{
    return {day.startOfDay(Qt::LocalTime).toSecsSinceEpoch(),
            day.addDays(1).startOfDay(Qt::LocalTime).toSecsSinceEpoch()};
}

KnowledgeDayMap::Counts KnowledgeDayMap::count(QList<qint64> createdSecs)
{
    std::sort(createdSecs.begin(), createdSecs.end());
    Counts counts;
    QDate day;
    // The current day's seconds; while first == next every row looks its day up.
    qint64 first = 0;
    qint64 next = 0;
    for (const qint64 secs : createdSecs) {
        // With first = next = 0, the first row always misses. For rows at 100 and 200 seconds on
        // the same local day, only the first looks its day up, because the second falls within
        // [first, next).
        if (secs < first || secs >= next) {
            day = QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).date();
            if (day.isValid())
                std::tie(first, next) = bounds(day);
            else
                first = next = 0;
        }
        ++counts[day];
    }
    return counts;
}

QFuture<KnowledgeDayMap::Counts> KnowledgeDayMap::countInBackground(QList<qint64> createdSecs)
{
    return QtConcurrent::run([](QList<qint64> secs) { return count(std::move(secs)); },
                             std::move(createdSecs));
}
