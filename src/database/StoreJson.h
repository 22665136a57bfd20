#pragma once

#include "database/RecordFormat.h"

struct sqlite3_stmt;

// Items written as JSON straight from their rows, in the form MemoItem::writeJson gives, without
// making records first. SQLite keeps text as UTF-8 and JSON wants UTF-8: a store of 100,000
// items is sent without a round trip through UTF-16 or 100,000 records to build and free.
// Runs on the worker only.
namespace StoreJson {

// Steps a statement selected with StoreRows::ItemColumns to its end (and resets it), writing one
// object per row into the open array of `w`. SQL errors are thrown.
void writeItems(sqlite3_stmt *stmt, RecordFormat::JsonWriter &w);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const char *bytes, size_t size);

} // namespace StoreJson
