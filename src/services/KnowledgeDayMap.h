#pragma once

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <utility>

// How many items were created on each local calendar day, for the knowledge calendar's markers.
// Built from creation times alone, so a store of 100,000 items costs one number a row, not a record.
class KnowledgeDayMap
{
public:
    using Counts = QHash<QDate, int>;

    // The day an item belongs to: year, month and day of its creation time in local time.
    static QDate dayKey(const QDateTime &createdAt);
    // Counts Unix seconds by local day. The times are sorted first, so that the time-zone lookup is
    // made once a day rather than once a row.
    static Counts count(QList<qint64> createdSecs);
    // count() on a pool thread.
    static QFuture<Counts> countInBackground(QList<qint64> createdSecs);
    // The Unix seconds [first, next day's first) that make up a local day. A day whose midnight is
    // skipped by a clock change starts at its first moment.
    static std::pair<qint64, qint64> bounds(QDate day);
};
