#include "utils/MemoSearch.h"

QList<MemoItem> MemoSearch::filter(const QList<MemoItem> &items, const QString &query)
{
    QList<MemoItem> found;
    if (query.isEmpty())
        return found;
    const QString needle = query.toLower();
    for (const MemoItem &item : items) {
        if (item.content.toLower().contains(needle))
            found.append(item);
    }
    return found;
}
