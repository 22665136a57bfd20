/*
 * Maps SQLite rows to MemoRoom and MemoItem records and builds the INSERT and UPDATE text for
 * column lists. Rooms are read through the SQLiteCpp wrapper, while items and integer lists are
 * read through plain sqlite3_stmt handles. Each plain read is guarded by ResetOnExit, so the
 * statement is reset whether stepping ends, throws or returns early. The column indexes in
 * readRoom and readItem follow the order of RoomColumns and ItemColumns, so each pair must change
 * together. A step that ends in anything but SQLITE_DONE is thrown as an SQLite::Exception built
 * from the statement's connection.
 */
#include "database/StoreRows.h"

#include "core/Clock.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace StoreRows {

// Each name's position is the index readRoom reads it from: title at 1, through updated_at at 9.
const char *const RoomColumns =
    "\"id\", \"title\", \"profile_url\", \"pinned_message_id\", \"notice\", "
    "\"is_favorite\", \"is_locked\", \"sort_order\", \"created_at\", \"updated_at\"";
// Each name's position is the index readItem reads it from: id at 0, through metadata at 11.
const char *const ItemColumns =
    "\"id\", \"room_id\", \"content\", \"type\", \"sender_id\", \"is_annotation\", "
    "\"reactions\", \"created_at\", \"is_locked\", \"thumbnail_path\", "
    "\"cloud_thumbnail_url\", \"metadata\"";

namespace {
QString text(SQLite::Statement &stmt, int i)
{
    return QString::fromStdString(stmt.getColumn(i).getString());
}

// NULL becomes nullopt, so a NULL column and an empty text stay distinct.
std::optional<QString> optText(SQLite::Statement &stmt, int i)
{
    SQLite::Column c = stmt.getColumn(i);
    if (c.isNull())
        return std::nullopt;
    return QString::fromStdString(c.getString());
}

std::optional<qint64> optInt(SQLite::Statement &stmt, int i)
{
    SQLite::Column c = stmt.getColumn(i);
    if (c.isNull())
        return std::nullopt;
    return c.getInt64();
}

// The column holds Unix seconds, which Clock turns into a QDateTime.
QDateTime time(SQLite::Statement &stmt, int i)
{
    return Clock::fromUnixSeconds(stmt.getColumn(i).getInt64());
}
} // namespace

MemoRoom readRoom(SQLite::Statement &s)
{
    MemoRoom r;
    r.id = s.getColumn(0).getInt64();
    r.title = text(s, 1);
    r.profileUrl = optText(s, 2);
    r.pinnedMessageId = optInt(s, 3);
    r.notice = optText(s, 4);
    // Any non-zero integer counts as true.
    r.isFavorite = s.getColumn(5).getInt64() != 0;
    r.isLocked = s.getColumn(6).getInt64() != 0;
    r.sortOrder = s.getColumn(7).getInt64();
    r.createdAt = time(s, 8);
    r.updatedAt = time(s, 9);
    return r;
}

QList<MemoRoom> readRooms(SQLite::Statement &stmt)
{
    QList<MemoRoom> out;
    while (stmt.executeStep())
        out.append(readRoom(stmt));
    return out;
}

namespace {
// Resets a statement when reading ends, so that no read transaction outlives the job.
struct ResetOnExit
{
    sqlite3_stmt *stmt;
    ~ResetOnExit() { sqlite3_reset(stmt); }
};

QString utf16(sqlite3_stmt *s, int i)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    // sqlite3_column_text is called first so that sqlite3_column_bytes gives the length of that
    // UTF-8 form. For 30 Hangul characters (90 bytes) the capacity is about 90 against a size of
    // 30, so the text is squeezed; pure ASCII keeps capacity equal to size and is not squeezed.
    QString out = QString::fromUtf8(bytes, sqlite3_column_bytes(s, i));
    // The conversion reserves one unit per byte; multi-byte characters (Hangul: three bytes) would
    // leave up to two thirds of the text's memory unused for as long as the record lives.
    if (out.capacity() > out.size() + 8)
        out.squeeze();
    return out;
}

std::optional<QString> optUtf16(sqlite3_stmt *s, int i)
{
    // The type is tested before any text is read, so that NULL becomes nullopt rather than an
    // empty QString.
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return utf16(s, i);
}

// A known type returns its shared ItemType constant, so every item of that type holds the same
// string. Bytes are compared as Latin-1, and a text that matches no constant is copied like any
// other text.
QString typeText(sqlite3_stmt *s, int i)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
    const QLatin1StringView v(bytes, sqlite3_column_bytes(s, i));
    for (const QString *known : {&ItemType::Text, &ItemType::Link, &ItemType::Image, &ItemType::File,
                                 &ItemType::Audio, &ItemType::Video}) {
        if (*known == v)
            return *known;
    }
    return utf16(s, i);
}

// Builds the exception from the statement's own connection so that its code and message go with
// it.
[[noreturn]] void throwStepError(sqlite3_stmt *stmt, int rc)
{
    throw SQLite::Exception(sqlite3_db_handle(stmt), rc);
}
} // namespace

// The indexes follow ItemColumns, and the flag columns count any non-zero value as true.
MemoItem readItem(sqlite3_stmt *s)
{
    MemoItem i;
    i.id = sqlite3_column_int64(s, 0);
    i.roomId = sqlite3_column_int64(s, 1);
    i.content = utf16(s, 2);
    i.type = typeText(s, 3);
    i.senderId = optUtf16(s, 4);
    i.isAnnotation = sqlite3_column_int64(s, 5) != 0;
    i.reactions = optUtf16(s, 6);
    i.createdAt = LocalTimestamp::fromSecsSinceEpoch(sqlite3_column_int64(s, 7));
    i.isLocked = sqlite3_column_int64(s, 8) != 0;
    i.thumbnailPath = optUtf16(s, 9);
    i.cloudThumbnailUrl = optUtf16(s, 10);
    i.metadata = optUtf16(s, 11);
    return i;
}

QList<MemoItem> readItems(sqlite3_stmt *stmt)
{
    // The guard's destructor resets the statement after the loop, after the throw, or when
    // readItem throws.
    ResetOnExit reset{stmt};
    QList<MemoItem> out;
    int rc;
    // Any code other than SQLITE_ROW ends the loop, and only SQLITE_DONE counts as a clean end.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out.append(readItem(stmt));
    if (rc != SQLITE_DONE)
        throwStepError(stmt, rc);
    // The list grew by doubling; what it holds may live as long as the room is open.
    out.squeeze();
    return out;
}

// Only column 0 is read; a NULL there reads as 0.
QList<qint64> readInt64s(sqlite3_stmt *stmt)
{
    ResetOnExit reset{stmt};
    QList<qint64> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out.append(sqlite3_column_int64(stmt, 0));
    if (rc != SQLITE_DONE)
        throwStepError(stmt, rc);
    return out;
}

// The statement is stepped once only, so rows after the first are never read and the reset
// discards them.
std::optional<MemoItem> readOneItem(sqlite3_stmt *stmt)
{
    ResetOnExit reset{stmt};
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return readItem(stmt);
    if (rc != SQLITE_DONE)
        throwStepError(stmt, rc);
    return std::nullopt;
}

// monostate binds NULL, and each other alternative binds as its own SQLite type, with QString
// passed as UTF-8.
void bind(SQLite::Statement &stmt, int index, const SqlValue &value)
{
    if (std::holds_alternative<std::monostate>(value))
        stmt.bind(index);
    else if (const auto *i = std::get_if<qint64>(&value))
        stmt.bind(index, static_cast<int64_t>(*i));
    else if (const auto *d = std::get_if<double>(&value))
        stmt.bind(index, *d);
    else
        stmt.bind(index, std::get<QString>(value).toStdString());
}

// SQLite parameters start at 1, so values[0] binds to the first ?.
void bindAll(SQLite::Statement &stmt, const QList<SqlValue> &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(stmt, i + 1, values[i]);
}

// For table "t" with columns a and b this gives INSERT INTO "t" ("a", "b") VALUES (?, ?);, and
// values bind in column order.
std::string insertSql(const char *table, const QList<SqlColumn> &columns)
{
    std::string names;
    std::string marks;
    for (const SqlColumn &c : columns) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += std::string("\"") + c.name + "\"";
        marks += "?";
    }
    // An empty column list uses DEFAULT VALUES, because an empty VALUES () is not valid SQL.
    if (columns.isEmpty())
        return std::string("INSERT INTO \"") + table + "\" DEFAULT VALUES;";
    return std::string("INSERT INTO \"") + table + "\" (" + names + ") VALUES (" + marks + ");";
}

// The id placeholder comes last, so for columns a and b the id binds at index 3, after "a" = ? and
// "b" = ?.
std::string updateSql(const char *table, const QList<SqlColumn> &columns)
{
    std::string sets;
    for (const SqlColumn &c : columns) {
        if (!sets.empty())
            sets += ", ";
        sets += std::string("\"") + c.name + "\" = ?";
    }
    return std::string("UPDATE \"") + table + "\" SET " + sets + " WHERE \"id\" = ?;";
}

} // namespace StoreRows
