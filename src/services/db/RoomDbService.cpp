/*
 * Forwards room reads to MirelDatabase unchanged.
 */
#include "services/db/RoomDbService.h"

#include "database/MirelDatabase.h"

QFuture<QList<MemoRoom>> RoomDbService::getAllRooms()
{
    return m_db.getAllRooms();
}
