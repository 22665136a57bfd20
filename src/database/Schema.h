#pragma once

#include <SQLiteCpp/Database.h>

// The tables of the store, their creation and their upgrades from every earlier version.
namespace Schema {

constexpr int Version = 9;

// Brings a freshly opened file to the current version: creates the tables of a new file, or runs
// the upgrade steps of an older one. Each step runs in its own transaction together with the
// version it reaches, so a crash leaves the file at a whole step and the next open resumes there.
void migrate(SQLite::Database &db);

// Runs on every open after migrate(): foreign keys, journal, durability.
void prepareConnection(SQLite::Database &db);

int storedVersion(SQLite::Database &db);

} // namespace Schema
