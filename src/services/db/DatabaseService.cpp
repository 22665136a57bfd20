/*
 * Opens the store once and builds the room and item services on it, as one process-wide object.
 * The services hold references to the store, so the store is created first and destroyed last.
 */
#include "services/db/DatabaseService.h"

#include "core/AppPaths.h"
#include "database/MirelDatabase.h"
#include "services/db/MessageDbService.h"
#include "services/db/RoomDbService.h"

#include <stdexcept>

namespace {
[[noreturn]] void notReady(const char *field)
{
    throw std::logic_error(std::string("DatabaseService.") + field + " read before init()");
}
} // namespace

DatabaseService &DatabaseService::instance()
{
    static DatabaseService service;
    return service;
}

void DatabaseService::init()
{
    // m_database alone stands for "initialised", because init() sets all three fields together.
    if (m_database)
        throw std::logic_error("DatabaseService.init() called twice");
    // Only the paths are handed over here; the header states that the store opens lazily.
    m_database = std::make_unique<MirelDatabase>(AppPaths::databasePath(), AppPaths::tempDir());
    m_room = std::make_unique<RoomDbService>(*m_database);
    m_message = std::make_unique<MessageDbService>(*m_database);
}

bool DatabaseService::isInitialized() const
{
    return m_database != nullptr;
}

MirelDatabase &DatabaseService::database() const
{
    if (!m_database)
        notReady("database");
    return *m_database;
}

RoomDbService &DatabaseService::room() const
{
    if (!m_room)
        notReady("room");
    return *m_room;
}

MessageDbService &DatabaseService::message() const
{
    if (!m_message)
        notReady("message");
    return *m_message;
}

void DatabaseService::resetForTesting()
{
    DatabaseService &s = instance();
    // The services go before the store they refer to, the reverse of init()'s order.
    s.m_message.reset();
    s.m_room.reset();
    s.m_database.reset();
}
