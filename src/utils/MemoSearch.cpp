#include "utils/MemoSearch.h"

bool MemoSearch::matches(const QString &content, const QString &lowerQuery)
{
    // Lower-casing a copy of every content is what a keystroke costs most. Look at the text as it
    // is first; only a content with a character that lower-casing changes needs the copy.
    if (content.contains(lowerQuery))
        return true;
    bool changes = false;
    for (const QChar c : content) {
        if (c.isSurrogate() || c.toLower() != c) {
            changes = true;
            break;
        }
    }
    return changes && content.toLower().contains(lowerQuery);
}

QList<MemoItem> MemoSearch::filter(const QList<MemoItem> &items, const QString &query)
{
    QList<MemoItem> found;
    if (query.isEmpty())
        return found;
    const QString needle = query.toLower();
    for (const MemoItem &item : items) {
        if (matches(item.content, needle))
            found.append(item);
    }
    return found;
}
