#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"
#include "database/SqlValue.h"

#include <QList>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <string>

// Row mapping and statement plumbing shared by the store's operations. Runs on the worker only.
namespace StoreRows {

extern const char *const RoomColumns;
extern const char *const ItemColumns;

MemoRoom readRoom(SQLite::Statement &stmt);
MemoItem readItem(SQLite::Statement &stmt);
QList<MemoRoom> readRooms(SQLite::Statement &stmt);
QList<MemoItem> readItems(SQLite::Statement &stmt);

void bind(SQLite::Statement &stmt, int index, const SqlValue &value);
void bindAll(SQLite::Statement &stmt, const QList<SqlValue> &values);

std::string insertSql(const char *table, const QList<SqlColumn> &columns);
std::string updateSql(const char *table, const QList<SqlColumn> &columns);

} // namespace StoreRows
