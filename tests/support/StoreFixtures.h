#pragma once

#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"

// Small store helpers shared by the tests: a room made now, and single rows read back by id.
namespace StoreFixtures {

inline MirelDatabase &db()
{
    return DatabaseService::instance().database();
}

inline qint64 makeRoom(const QString &title)
{
    MemoRoomsCompanion c = MemoRoomsCompanion::insert(title);
    c.updatedAt = Clock::now();
    return await(db().createRoom(c));
}

// The stored item with this id, or a default record when there is none.
inline MemoItem findItem(qint64 id)
{
    for (const MemoItem &i : await(db().getAllItems()))
        if (i.id == id)
            return i;
    return {};
}

inline MemoRoom findRoom(qint64 id)
{
    for (const MemoRoom &r : await(db().getAllRooms()))
        if (r.id == id)
            return r;
    return {};
}

} // namespace StoreFixtures
