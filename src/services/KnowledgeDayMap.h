#pragma once

#include "database/MemoItem.h"

#include <QDate>
#include <QFuture>
#include <QHash>
#include <QList>

// Items grouped by the local calendar day of their creation, for the knowledge calendar. Grouping a
// large store takes longer than a frame, so the screen has it done on a pool thread.
class KnowledgeDayMap
{
public:
    using Days = QHash<QDate, QList<MemoItem>>;

    // The day an item belongs to: year, month and day of its creation time in local time.
    static QDate dayKey(const QDateTime &createdAt);
    // Each day's items keep the order they come in.
    static Days group(const QList<MemoItem> &items);
    // group() on a pool thread. The list is taken over, so its last copy also dies over there.
    static QFuture<Days> groupInBackground(QList<MemoItem> items);
    // Lets go of a map on a pool thread: dropping a hundred thousand items costs more than a frame.
    static void releaseInBackground(Days days);
};
