#pragma once

#include <memory>

class MirelDatabase;
class RoomDbService;
class MessageDbService;

// The one place where the store is opened. init() runs once at start-up; database(), room() and
// message() are set-once fields: reading one before init() or calling init() twice throws.
class DatabaseService
{
public:
    static DatabaseService &instance();

    // Prepares the lazily opened store in the data directory; no I/O of its own.
    void init();
    bool isInitialized() const;

    MirelDatabase &database() const;
    RoomDbService &room() const;
    MessageDbService &message() const;

    // Tests: closes the store and forgets it, so the next init() opens the current data directory.
    static void resetForTesting();

private:
    DatabaseService() = default;
    std::unique_ptr<MirelDatabase> m_database;
    std::unique_ptr<RoomDbService> m_room;
    std::unique_ptr<MessageDbService> m_message;
};
