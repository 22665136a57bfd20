#include "services/KnowledgeDayMap.h"

#include <QtConcurrent/QtConcurrentRun>

QDate KnowledgeDayMap::dayKey(const QDateTime &createdAt)
{
    return createdAt.toLocalTime().date();
}

KnowledgeDayMap::Days KnowledgeDayMap::group(const QList<MemoItem> &items)
{
    Days days;
    for (const MemoItem &item : items)
        days[dayKey(item.createdAt)].append(item);
    return days;
}

QFuture<KnowledgeDayMap::Days> KnowledgeDayMap::groupInBackground(QList<MemoItem> items)
{
    return QtConcurrent::run(
        [](QList<MemoItem> list) {
            Days days = group(list);
            list = {};
            return days;
        },
        std::move(items));
}

void KnowledgeDayMap::releaseInBackground(Days days)
{
    if (days.isEmpty())
        return;
    (void)QtConcurrent::run([](Days d) { d = {}; }, std::move(days));
}
