// Rows of a store file are outside input too: another tool (or a damaged file) can put any SQLite
// value in any column. The input is decoded into the cells of one memo_items row and one memo_rooms
// row (each cell: a kind byte, then for integers and reals 8 bytes, for texts and blobs a length
// byte and that many bytes); the rows are read back the way the store reads them and turned into
// every form the app makes of a record.
#include "database/MemoItem.h"
#include "database/MemoRoom.h"
#include "database/StoreRows.h"
#include "utils/ChecklistFormat.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {
const char *const kItemColumns[] = {
    "id",        "room_id",    "content",   "type",           "sender_id",           "is_annotation",
    "reactions", "created_at", "is_locked", "thumbnail_path", "cloud_thumbnail_url", "metadata"};
const char *const kRoomColumns[] = {"id",         "title",       "profile_url", "pinned_message_id",
                                    "notice",     "is_favorite", "is_locked",   "sort_order",
                                    "created_at", "updated_at"};

struct Input
{
    const uint8_t *data;
    size_t size;

    uint8_t byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    std::string bytes(size_t n)
    {
        n = std::min(n, size);
        std::string out(reinterpret_cast<const char *>(data), n);
        data += n;
        size -= n;
        return out;
    }
};

// Columns without types or constraints: whatever the file holds reaches the reader.
SQLite::Database &database()
{
    static std::unique_ptr<SQLite::Database> db = [] {
        auto d = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        std::string items = "CREATE TABLE memo_items (";
        for (size_t i = 0; i < std::size(kItemColumns); ++i)
            items += std::string(i ? ", " : "") + "\"" + kItemColumns[i] + "\"";
        d->exec(items + ");");
        std::string rooms = "CREATE TABLE memo_rooms (";
        for (size_t i = 0; i < std::size(kRoomColumns); ++i)
            rooms += std::string(i ? ", " : "") + "\"" + kRoomColumns[i] + "\"";
        d->exec(rooms + ");");
        return d;
    }();
    return *db;
}

void bindCell(SQLite::Statement &stmt, int index, Input &in)
{
    switch (in.byte() % 5) {
    case 0:
        stmt.bind(index);
        break;
    case 1: {
        int64_t v = 0;
        const std::string raw = in.bytes(8);
        std::memcpy(&v, raw.data(), raw.size());
        stmt.bind(index, v);
        break;
    }
    case 2: {
        double v = 0;
        const std::string raw = in.bytes(8);
        std::memcpy(&v, raw.data(), raw.size());
        stmt.bind(index, v);
        break;
    }
    case 3:
        stmt.bind(index, in.bytes(in.byte()));
        break;
    default: {
        const std::string raw = in.bytes(in.byte());
        stmt.bind(index, raw.data(), int(raw.size()));
        break;
    }
    }
}

void insertRow(const char *table, size_t columns, Input &in)
{
    std::string marks;
    for (size_t i = 0; i < columns; ++i)
        marks += i ? ", ?" : "?";
    SQLite::Statement insert(database(), std::string("INSERT INTO ") + table + " VALUES (" + marks + ");");
    for (size_t i = 0; i < columns; ++i)
        bindCell(insert, int(i + 1), in);
    insert.exec();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SQLite::Database &db = database();
    db.exec("DELETE FROM memo_items; DELETE FROM memo_rooms;");
    Input in{data, size};
    insertRow("memo_items", std::size(kItemColumns), in);
    insertRow("memo_rooms", std::size(kRoomColumns), in);

    SQLite::Statement items(db, std::string("SELECT ") + StoreRows::ItemColumns + " FROM memo_items;");
    for (const MemoItem &item : StoreRows::readItems(items)) {
        (void)item.toString();
        (void)item.toJson();
        (void)qHash(item);
        (void)ChecklistFormat::isChecklist(item.content);
        const QList<ChecklistFormat::Line> lines = ChecklistFormat::parse(item.content);
        if (!lines.isEmpty())
            (void)ChecklistFormat::toggle(item.content, lines.first().raw);
    }
    SQLite::Statement rooms(db, std::string("SELECT ") + StoreRows::RoomColumns + " FROM memo_rooms;");
    for (const MemoRoom &room : StoreRows::readRooms(rooms)) {
        (void)room.toString();
        (void)room.toJson();
        (void)qHash(room);
    }
    return 0;
}
