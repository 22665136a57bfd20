#pragma once

#include "database/MemoItem.h"

#include <QList>
#include <QString>

// The memo search of a room: which of the room's current items a query finds.
class MemoSearch
{
public:
    // The items, in their given order, whose content holds the query when both are lower-cased.
    // Only the content is searched, whatever the item type; the query is not trimmed, so a single
    // space finds every content with a space. An empty query finds nothing.
    static QList<MemoItem> filter(const QList<MemoItem> &items, const QString &query);
    // Whether a content holds an already lower-cased, non-empty query, compared as filter() does.
    static bool matches(const QString &content, const QString &lowerQuery);
};
