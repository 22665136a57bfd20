#pragma once

#include "database/MemoRoom.h"

#include <QFuture>
#include <QList>

class MirelDatabase;

// Room data service: forwards to the store.
class RoomDbService
{
public:
    explicit RoomDbService(MirelDatabase &db) : m_db(db) {}

    // Favourites first, then sort order, then latest activity.
    QFuture<QList<MemoRoom>> getAllRooms();

private:
    MirelDatabase &m_db;
};
