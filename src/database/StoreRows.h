#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"
#include "database/SqlValue.h"

#include <QList>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <string>

struct sqlite3_stmt;

// Row mapping and statement plumbing shared by the store's operations. Runs on the worker only.
namespace StoreRows {

extern const char *const RoomColumns;
extern const char *const ItemColumns;

MemoRoom readRoom(SQLite::Statement &stmt);
QList<MemoRoom> readRooms(SQLite::Statement &stmt);

// Items are read from the plain statement handle (selected with ItemColumns): a room may hold
// 100,000 of them. Texts are copied once, straight from SQLite's UTF-8 into an exactly sized
// QString; the type texts are shared constants; times stay Unix seconds until someone asks.
MemoItem readItem(sqlite3_stmt *stmt);
// Steps the statement to its end (and resets it, also on failure); SQL errors are thrown.
QList<MemoItem> readItems(sqlite3_stmt *stmt);
// The first column of every row, as integers.
QList<qint64> readInt64s(sqlite3_stmt *stmt);
// The one row the statement yields, if any (the statement is reset afterwards).
std::optional<MemoItem> readOneItem(sqlite3_stmt *stmt);

void bind(SQLite::Statement &stmt, int index, const SqlValue &value);
void bindAll(SQLite::Statement &stmt, const QList<SqlValue> &values);

std::string insertSql(const char *table, const QList<SqlColumn> &columns);
std::string updateSql(const char *table, const QList<SqlColumn> &columns);

} // namespace StoreRows
