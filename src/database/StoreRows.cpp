#include "database/StoreRows.h"

#include "core/Clock.h"

namespace StoreRows {

const char *const RoomColumns =
    "\"id\", \"title\", \"profile_url\", \"pinned_message_id\", \"notice\", "
    "\"is_favorite\", \"is_locked\", \"sort_order\", \"created_at\", \"updated_at\"";
const char *const ItemColumns =
    "\"id\", \"room_id\", \"content\", \"type\", \"sender_id\", \"is_annotation\", "
    "\"reactions\", \"created_at\", \"is_locked\", \"thumbnail_path\", "
    "\"cloud_thumbnail_url\", \"metadata\"";

namespace {
QString text(SQLite::Statement &stmt, int i)
{
    return QString::fromStdString(stmt.getColumn(i).getString());
}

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
    r.isFavorite = s.getColumn(5).getInt64() != 0;
    r.isLocked = s.getColumn(6).getInt64() != 0;
    r.sortOrder = s.getColumn(7).getInt64();
    r.createdAt = time(s, 8);
    r.updatedAt = time(s, 9);
    return r;
}

MemoItem readItem(SQLite::Statement &s)
{
    MemoItem i;
    i.id = s.getColumn(0).getInt64();
    i.roomId = s.getColumn(1).getInt64();
    i.content = text(s, 2);
    i.type = text(s, 3);
    i.senderId = optText(s, 4);
    i.isAnnotation = s.getColumn(5).getInt64() != 0;
    i.reactions = optText(s, 6);
    i.createdAt = time(s, 7);
    i.isLocked = s.getColumn(8).getInt64() != 0;
    i.thumbnailPath = optText(s, 9);
    i.cloudThumbnailUrl = optText(s, 10);
    i.metadata = optText(s, 11);
    return i;
}

QList<MemoRoom> readRooms(SQLite::Statement &stmt)
{
    QList<MemoRoom> out;
    while (stmt.executeStep())
        out.append(readRoom(stmt));
    return out;
}

QList<MemoItem> readItems(SQLite::Statement &stmt)
{
    QList<MemoItem> out;
    while (stmt.executeStep())
        out.append(readItem(stmt));
    return out;
}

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

void bindAll(SQLite::Statement &stmt, const QList<SqlValue> &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(stmt, i + 1, values[i]);
}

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
    if (columns.isEmpty())
        return std::string("INSERT INTO \"") + table + "\" DEFAULT VALUES;";
    return std::string("INSERT INTO \"") + table + "\" (" + names + ") VALUES (" + marks + ");";
}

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
