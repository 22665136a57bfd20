#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"

#include <QByteArray>
#include <QList>

// The body of the bridge's "/api/sync": {"rooms":[…],"items":[…]}, each record with its members in
// the order the records write them, written by one RapidJSON writer into one growing buffer.
class BridgeSyncJson
{
public:
    static QByteArray build(const QList<MemoRoom> &rooms, const QList<MemoItem> &items);
};
