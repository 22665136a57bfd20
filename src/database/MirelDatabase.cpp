/*
 * Fronts the SQLite store: each read or write is packed into a lambda that the SqliteWorker runs,
 * and the caller gets a QFuture for its result. Companions are validated on the calling thread,
 * and a failure there comes back as an already failed future. After a write, and after the commit
 * where a transaction is used, the ChangeNotifier is told which table changed and, for items,
 * which ids and rooms. Room watches go through StoreSubscription and item watches through
 * ItemWatch. The worker's setup callback migrates the schema, and its observer passes busy state
 * and the open result to StoreHealth.
 */
#include "database/MirelDatabase.h"

#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "database/ItemWatch.h"
#include "database/Schema.h"
#include "database/StoreErrors.h"
#include "database/StoreJson.h"
#include "database/StoreRows.h"
#include "database/connection/SqliteWorker.h"

#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

using namespace StoreRows;

namespace {
// The tail must be empty or start with a space: roomSelect(" WHERE x") gives SELECT, the room
// columns, FROM "memo_rooms" WHERE x and a closing semicolon.
std::string roomSelect(const char *tail)
{
    return std::string("SELECT ") + RoomColumns + " FROM \"memo_rooms\"" + tail + ";";
}

// Same shape as roomSelect, over memo_items and the item columns.
std::string itemSelect(const char *tail)
{
    return std::string("SELECT ") + ItemColumns + " FROM \"memo_items\"" + tail + ";";
}

// Yields the row with this id, or nullopt when there is none. Callers run it inside their own
// transaction, so the row they act on is the one they read.
std::optional<MemoItem> findItem(SqliteWorker &w, qint64 id)
{
    sqlite3_stmt *s = w.rawStatement(itemSelect(" WHERE \"id\" = ? LIMIT 1"));
    sqlite3_bind_int64(s, 1, id);
    return readOneItem(s);
}

// Returns the number of changed rows, which is 0 when no room has the id; callers use that count
// to decide whether to announce a Rooms change.
int touchRoom(SqliteWorker &w, qint64 roomId, qint64 nowSeconds)
{
    SQLite::Statement &s = w.statement("UPDATE \"memo_rooms\" SET \"updated_at\" = ? WHERE \"id\" = ?;");
    s.bind(1, static_cast<int64_t>(nowSeconds));
    s.bind(2, static_cast<int64_t>(roomId));
    return s.exec();
}

// SQLite parameters count from 1, so column i is bound at i + 1. The last insert rowid of this
// connection is the new row's id, because the insert just ran on the same connection.
qint64 insertRow(SqliteWorker &w, const char *table, const QList<SqlColumn> &columns)
{
    SQLite::Statement &s = w.statement(insertSql(table, columns));
    for (int i = 0; i < columns.size(); ++i)
        bind(s, i + 1, columns[i].value);
    s.exec();
    return w.db().getLastInsertRowid();
}

// Drops the id column so that an update never rewrites the primary key; updateRow binds the id
// separately for the row it targets.
template <typename Companion> QList<SqlColumn> withoutId(const Companion &c)
{
    QList<SqlColumn> cols = c.presentColumns();
    cols.removeIf([](const SqlColumn &col) { return std::string(col.name) == "id"; });
    return cols;
}

// With no columns, returns 0 and runs no statement. Otherwise the values take parameters 1 to n
// and the id takes n + 1: with two columns, the id is bound at 3.
int updateRow(SqliteWorker &w, const char *table, qint64 id, const QList<SqlColumn> &columns)
{
    if (columns.isEmpty())
        return 0;
    SQLite::Statement &s = w.statement(updateSql(table, columns));
    for (int i = 0; i < columns.size(); ++i)
        bind(s, i + 1, columns[i].value);
    s.bind(int(columns.size()) + 1, static_cast<int64_t>(id));
    return s.exec();
}
} // namespace

MirelDatabase::MirelDatabase(const QString &databasePath, const QString &tempDir)
    : m_notifier(std::make_unique<ChangeNotifier>()), m_health(std::make_unique<StoreHealth>(databasePath))
{
    // The observer lambdas hold this raw pointer, so the StoreHealth must outlive every callback
    // the worker makes.
    StoreHealth *health = m_health.get();
    SqliteWorker::Observer observer;
    observer.busyChanged = [health](bool busy) { health->reportBusy(busy); };
    observer.opened = [health](const std::optional<StoreOpenError> &failure) {
        health->reportOpenResult(failure);
    };
    m_worker = std::make_unique<SqliteWorker>(
        databasePath, tempDir,
        [](SQLite::Database &db) {
            // Migration comes before connection preparation, so the prepared connection works on
            // the migrated schema.
            Schema::migrate(db);
            Schema::prepareConnection(db);
        },
        std::move(observer));
}

MirelDatabase::~MirelDatabase() = default;

QString MirelDatabase::databasePath() const
{
    return m_worker->databasePath();
}

// ---- Rooms ----

QFuture<MirelDatabase::Rooms> MirelDatabase::getAllRooms()
{
    // Favourites come first, then ascending sort_order, then the most recently updated rooms.
    return m_worker->run<Rooms>([](SqliteWorker &w) {
        SQLite::Statement &s = w.statement(
            roomSelect(" ORDER BY \"is_favorite\" DESC, \"sort_order\" ASC, \"updated_at\" DESC"));
        return readRooms(s);
    });
}

QFuture<qint64> MirelDatabase::createRoom(const MemoRoomsCompanion &room)
{
    // Validation runs on the calling thread; an exception becomes a failed future, so callers see
    // errors only through the future.
    try {
        room.validate(true);
    } catch (...) {
        return failedFuture<qint64>(std::current_exception());
    }
    const QList<SqlColumn> columns = room.presentColumns();
    ChangeNotifier *n = m_notifier.get();
    // The columns are captured by value because the lambda runs later on the worker.
    return m_worker->run<qint64>([columns, n](SqliteWorker &w) {
        const qint64 id = insertRow(w, "memo_rooms", columns);
        n->markChanged(StoreTable::Rooms, UpdateKind::Insert);
        return id;
    });
}

QFuture<qint64> MirelDatabase::createRoomWithSeed(const MemoRoomsCompanion &room, const QStringList &seeds)
{
    try {
        room.validate(true);
    } catch (...) {
        return failedFuture<qint64>(std::current_exception());
    }
    const QList<SqlColumn> columns = room.presentColumns();
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<qint64>([columns, seeds, n](SqliteWorker &w) {
        // A room is only ever seen together with its seed: a room without it would never be
        // seeded again, since only missing rooms are created.
        SQLite::Transaction tx(w.db(), SQLite::TransactionBehavior::IMMEDIATE);
        // Each seed becomes a text item in the new room, stamped with the current time.
        const qint64 id = insertRow(w, "memo_rooms", columns);
        for (const QString &seed : seeds) {
            MemoItemsCompanion c = MemoItemsCompanion::insert(id, seed);
            c.type = ItemType::Text;
            c.createdAt = Clock::now();
            insertRow(w, "memo_items", c.presentColumns());
        }
        // The change is announced only after the commit. If any insert throws, the Transaction
        // rolls back when it is destroyed and nothing is announced.
        tx.commit();
        n->markChanged(StoreTable::Rooms, UpdateKind::Insert);
        // Items are announced only when at least one seed row was written.
        if (!seeds.isEmpty())
            n->markChanged(StoreTable::Items, UpdateKind::Insert);
        return id;
    });
}

// A nullopt argument leaves its column untouched, so this form cannot set notice, pinnedMessageId
// or profileUrl to NULL. updateRoom(5, "Ideas", nullopt, nullopt, nullopt) writes only the title.
QFuture<int> MirelDatabase::updateRoom(qint64 id, std::optional<QString> title, std::optional<QString> notice,
                                       std::optional<qint64> pinnedMessageId,
                                       std::optional<QString> profileUrl)
{
    MemoRoomsCompanion c;
    c.id = id;
    if (title)
        c.title = *title;
    if (notice)
        c.notice = std::optional<QString>(*notice);
    if (pinnedMessageId)
        c.pinnedMessageId = std::optional<qint64>(*pinnedMessageId);
    if (profileUrl)
        c.profileUrl = std::optional<QString>(*profileUrl);
    return updateRoomCompanion(c);
}

QFuture<int> MirelDatabase::updateRoomCompanion(const MemoRoomsCompanion &room)
{
    try {
        // An update without an id is rejected before reaching the worker; validate(false) then
        // checks only the length of a title that is present.
        if (!room.id.present())
            throw InvalidDataError("memo_rooms.id: an update needs the id of its row");
        room.validate(false);
    } catch (...) {
        return failedFuture<int>(std::current_exception());
    }
    const qint64 id = room.id.value();
    const QList<SqlColumn> columns = withoutId(room);
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<int>([id, columns, n](SqliteWorker &w) {
        // Gives 0 when no room has the id or when no column besides the id is present, and then
        // nothing is announced.
        const int rows = updateRow(w, "memo_rooms", id, columns);
        // The id itself is never written, so no item follows the room by cascade.
        if (rows > 0)
            n->markChanged(StoreTable::Rooms, UpdateKind::Update, ItemScope::none());
        return rows;
    });
}

QFuture<int> MirelDatabase::deleteRoom(qint64 id)
{
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<int>([id, n](SqliteWorker &w) {
        SQLite::Statement &s = w.statement("DELETE FROM \"memo_rooms\" WHERE \"id\" = ?;");
        s.bind(1, static_cast<int64_t>(id));
        // The delete is announced with the whole room as its item scope, so watches of that room's
        // items are reached as well.
        const int rows = s.exec();
        if (rows > 0)
            n->markChanged(StoreTable::Rooms, UpdateKind::Delete, ItemScope::wholeRooms({id}));
        return rows;
    });
}

QFuture<void> MirelDatabase::insertRoomRaw(qint64 id, const QString &title,
                                           const std::optional<QString> &profileUrl,
                                           const QDateTime &createdAt, const QDateTime &updatedAt,
                                           bool isFavorite)
{
    // Only the title is checked, through an insert companion built from it; the id and the other
    // values go straight to the statement.
    MemoRoomsCompanion c = MemoRoomsCompanion::insert(title);
    try {
        c.validate(true);
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
    // The order must match the six placeholders of the statement below.
    const QList<SqlValue> values = {toSql(id),        toSql(title),     toSql(profileUrl),
                                    toSql(createdAt), toSql(updatedAt), toSql(isFavorite)};
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<void>([values, n](SqliteWorker &w) {
        // An upsert: an existing id has the listed columns overwritten, while notice,
        // pinned_message_id, is_locked and sort_order keep their stored values.
        SQLite::Statement &s = w.statement(
            "INSERT INTO \"memo_rooms\" (\"id\", \"title\", \"profile_url\", \"created_at\", \"updated_at\", "
            "\"is_favorite\") VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(\"id\") DO UPDATE SET "
            "\"title\" = excluded.\"title\", \"profile_url\" = excluded.\"profile_url\", "
            "\"created_at\" = excluded.\"created_at\", \"updated_at\" = excluded.\"updated_at\", "
            "\"is_favorite\" = excluded.\"is_favorite\";");
        bindAll(s, values);
        s.exec();
        // Announced as an insert even when the row already existed and was updated.
        n->markChanged(StoreTable::Rooms, UpdateKind::Insert);
    });
}

std::unique_ptr<StoreSubscription> MirelDatabase::watchAllRooms(std::function<void(const Rooms &)> onData,
                                                                StoreSubscription::ErrorListener onError)
{
    return StoreSubscription::create<Rooms>(
        m_notifier.get(), StoreTable::Rooms,
        [this]() {
            return m_worker->run<Rooms>([](SqliteWorker &w) {
                // No ORDER BY, unlike getAllRooms, so SQL leaves the row order of each delivery
                // unspecified.
                SQLite::Statement &s = w.statement(roomSelect(""));
                return readRooms(s);
            });
        },
        std::move(onData), std::move(onError));
}

// ---- Items ----

QFuture<MirelDatabase::Items> MirelDatabase::getAllItems()
{
    // No ORDER BY: the rows come in whatever order SQLite returns them.
    return m_worker->run<Items>([](SqliteWorker &w) { return readItems(w.rawStatement(itemSelect(""))); });
}

QFuture<QByteArray> MirelDatabase::getAllAsJson()
{
    return m_worker->run<QByteArray>([](SqliteWorker &w) {
        // The transaction keeps rooms and items on one snapshot of the database; committing it
        // only ends that read.
        SQLite::Transaction snapshot(w.db());
        SQLite::Statement &roomsRead = w.statement(
            roomSelect(" ORDER BY \"is_favorite\" DESC, \"sort_order\" ASC, \"updated_at\" DESC"));
        const Rooms rooms = readRooms(roomsRead);
        sqlite3_stmt *items = w.rawStatement(itemSelect(""));
        rapidjson::StringBuffer buffer;
        RecordFormat::JsonWriter json(buffer);
        json.StartObject();
        json.Key("rooms");
        json.StartArray();
        for (const MemoRoom &room : rooms)
            room.writeJson(json);
        json.EndArray();
        json.Key("items");
        json.StartArray();
        // Items are written straight from the statement into the JSON writer, with no list of
        // MemoItem built first.
        StoreJson::writeItems(items, json);
        json.EndArray();
        json.EndObject();
        snapshot.commit();
        // The result has the shape {"rooms":[...],"items":[...]}, with rooms in the getAllRooms
        // order.
        return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
    });
}

QFuture<qint64> MirelDatabase::countItems()
{
    return m_worker->run<qint64>([](SqliteWorker &w) {
        SQLite::Statement &s = w.statement("SELECT count(*) FROM \"memo_items\";");
        s.executeStep();
        // count(*) always yields exactly one row, so a single step is enough.
        return qint64(s.getColumn(0).getInt64());
    });
}

QFuture<QList<qint64>> MirelDatabase::getItemCreationTimes()
{
    return m_worker->run<QList<qint64>>([](SqliteWorker &w) {
        // Raw created_at values, one per item, in no set order.
        return readInt64s(w.rawStatement("SELECT \"created_at\" FROM \"memo_items\";"));
    });
}

QFuture<MirelDatabase::Items> MirelDatabase::getItemsCreatedBetween(qint64 fromSecs, qint64 toSecs)
{
    return m_worker->run<Items>([fromSecs, toSecs](SqliteWorker &w) {
        // A half-open range: with fromSecs 100 and toSecs 200, items at 100 and 199 are included
        // and an item at 200 is not.
        sqlite3_stmt *s = w.rawStatement(itemSelect(" WHERE \"created_at\" >= ? AND \"created_at\" < ?"));
        sqlite3_bind_int64(s, 1, fromSecs);
        sqlite3_bind_int64(s, 2, toSecs);
        return readItems(s);
    });
}

QFuture<MirelDatabase::Items> MirelDatabase::getItemsForRoom(qint64 roomId)
{
    return m_worker->run<Items>([roomId](SqliteWorker &w) {
        sqlite3_stmt *s =
            w.rawStatement(itemSelect(" WHERE \"room_id\" = ? ORDER BY \"created_at\" ASC, \"id\" ASC"));
        sqlite3_bind_int64(s, 1, roomId);
        return readItems(s);
    });
}

QFuture<std::optional<MemoItem>> MirelDatabase::getItemInRoom(qint64 roomId, qint64 id)
{
    return m_worker->run<std::optional<MemoItem>>([roomId, id](SqliteWorker &w) {
        // Gives nullopt both when the id is unknown and when the item belongs to another room.
        sqlite3_stmt *s = w.rawStatement(itemSelect(" WHERE \"id\" = ? AND \"room_id\" = ?"));
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_int64(s, 2, roomId);
        return readOneItem(s);
    });
}

QFuture<std::optional<MemoItem>> MirelDatabase::getItem(qint64 id)
{
    return m_worker->run<std::optional<MemoItem>>([id](SqliteWorker &w) {
        sqlite3_stmt *s = w.rawStatement(itemSelect(" WHERE \"id\" = ?"));
        sqlite3_bind_int64(s, 1, id);
        return readOneItem(s);
    });
}

QFuture<MirelDatabase::Items> MirelDatabase::getNewestItemsForRoom(qint64 roomId, int limit)
{
    return m_worker->run<Items>([roomId, limit](SqliteWorker &w) {
        // Same order as getItemsForRoom (the index keeps ties of one second in id order), read from
        // the newest end and turned round.
        sqlite3_stmt *s = w.rawStatement(
            itemSelect(" WHERE \"room_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC LIMIT ?"));
        sqlite3_bind_int64(s, 1, roomId);
        // SQLite treats a negative LIMIT as no limit, so a negative value reads the whole room.
        sqlite3_bind_int(s, 2, limit);
        Items newestFirst = readItems(s);
        // Reversed to oldest first: with items at seconds 1 to 5 and a limit of 3, the query reads
        // 5, 4, 3 and this returns 3, 4, 5.
        return Items(newestFirst.crbegin(), newestFirst.crend());
    });
}

QFuture<MirelDatabase::Items> MirelDatabase::getOldestItemsForRoom(qint64 roomId, int limit)
{
    return m_worker->run<Items>([roomId, limit](SqliteWorker &w) {
        // The room's timeline index walks from the oldest end and stops after `limit` rows.
        sqlite3_stmt *s = w.rawStatement(
            itemSelect(" WHERE \"room_id\" = ? ORDER BY \"created_at\" ASC, \"id\" ASC LIMIT ?"));
        sqlite3_bind_int64(s, 1, roomId);
        sqlite3_bind_int(s, 2, limit);
        return readItems(s);
    });
}

std::unique_ptr<StoreSubscription> MirelDatabase::watchItemsForRoom(qint64 roomId,
                                                                    std::function<void(const Items &)> onData,
                                                                    StoreSubscription::ErrorListener onError)
{
    return ItemWatch::create(*m_worker, m_notifier.get(), roomId, ItemListDelta::Order::OldestFirst,
                             std::move(onData), std::move(onError));
}

std::unique_ptr<StoreSubscription>
MirelDatabase::watchItemsForRoomNewestFirst(qint64 roomId, std::function<void(const Items &)> onData,
                                            StoreSubscription::ErrorListener onError)
{
    return ItemWatch::create(*m_worker, m_notifier.get(), roomId, ItemListDelta::Order::NewestFirst,
                             std::move(onData), std::move(onError));
}

std::unique_ptr<StoreSubscription> MirelDatabase::watchAllItems(std::function<void(const Items &)> onData,
                                                                StoreSubscription::ErrorListener onError)
{
    return ItemWatch::create(*m_worker, m_notifier.get(), std::nullopt, ItemListDelta::Order::ById,
                             std::move(onData), std::move(onError));
}

QFuture<MirelDatabase::Items> MirelDatabase::getMessagesByType(const QString &type)
{
    // The UTF-8 bytes are made once on the calling thread and captured by value. SQLITE_STATIC
    // makes SQLite use those bytes in place without copying them.
    const QByteArray t = type.toUtf8();
    return m_worker->run<Items>([t](SqliteWorker &w) {
        // Newest first, with no id tie-break, so items of the same second have no set order.
        sqlite3_stmt *s = w.rawStatement(itemSelect(" WHERE \"type\" = ? ORDER BY \"created_at\" DESC"));
        sqlite3_bind_text(s, 1, t.constData(), int(t.size()), SQLITE_STATIC);
        return readItems(s);
    });
}

QFuture<qint64> MirelDatabase::addItem(qint64 roomId, const QString &content)
{
    // The short form stamps the text type and the current time before the shared insert path.
    MemoItemsCompanion c = MemoItemsCompanion::insert(roomId, content);
    c.type = ItemType::Text;
    c.createdAt = Clock::now();
    return addItemCompanion(c);
}

QFuture<qint64> MirelDatabase::addItemCompanion(const MemoItemsCompanion &item)
{
    try {
        item.validate(true);
    } catch (...) {
        return failedFuture<qint64>(std::current_exception());
    }
    const QList<SqlColumn> columns = item.presentColumns();
    // validate has already demanded roomId on insert, so the value here is present; it names the
    // room in the notification scope.
    const qint64 roomId = item.roomId.value();
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<qint64>([columns, roomId, n](SqliteWorker &w) {
        const qint64 id = insertRow(w, "memo_items", columns);
        n->markChanged(StoreTable::Items, UpdateKind::Insert, ItemScope::items({id}, QList<qint64>{roomId}));
        return id;
    });
}

QFuture<void> MirelDatabase::insertItemRaw(qint64 id, qint64 roomId, const QString &content,
                                           const QString &type, const QDateTime &createdAt, bool isAnnotation,
                                           const std::optional<QString> &reactions,
                                           const std::optional<QString> &thumbnailPath,
                                           const std::optional<QString> &metadata)
{
    // The order must match the nine placeholders of the statement below.
    const QList<SqlValue> values = {toSql(id),        toSql(roomId),        toSql(content),
                                    toSql(type),      toSql(createdAt),     toSql(isAnnotation),
                                    toSql(reactions), toSql(thumbnailPath), toSql(metadata)};
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<void>([values, id, n](SqliteWorker &w) {
        // An upsert on id: cloud_thumbnail_url is set to NULL both on insert and on conflict,
        // while sender_id and is_locked are not listed, so an existing row keeps them.
        SQLite::Statement &s = w.statement(
            "INSERT INTO \"memo_items\" (\"id\", \"room_id\", \"content\", \"type\", \"created_at\", "
            "\"is_annotation\", \"reactions\", \"thumbnail_path\", \"metadata\", \"cloud_thumbnail_url\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) ON CONFLICT(\"id\") DO UPDATE SET "
            "\"room_id\" = excluded.\"room_id\", \"content\" = excluded.\"content\", \"type\" = "
            "excluded.\"type\", "
            "\"created_at\" = excluded.\"created_at\", \"is_annotation\" = excluded.\"is_annotation\", "
            "\"reactions\" = excluded.\"reactions\", \"thumbnail_path\" = excluded.\"thumbnail_path\", "
            "\"metadata\" = excluded.\"metadata\", \"cloud_thumbnail_url\" = NULL;");
        bindAll(s, values);
        s.exec();
        // A row with this id may have been in another room: the rooms are not known.
        n->markChanged(StoreTable::Items, UpdateKind::Insert, ItemScope::items({id}));
    });
}

QFuture<int> MirelDatabase::updateItemContent(qint64 id, const QString &content)
{
    MemoItemsCompanion c;
    c.content = content;
    // Only content is present, so the SET clause writes content alone. The scope names the id but
    // no room, since no row is read here.
    const QList<SqlColumn> columns = c.presentColumns();
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<int>([id, columns, n](SqliteWorker &w) {
        const int rows = updateRow(w, "memo_items", id, columns);
        if (rows > 0)
            n->markChanged(StoreTable::Items, UpdateKind::Update, ItemScope::items({id}));
        return rows;
    });
}

QFuture<int> MirelDatabase::updateItemCloudUrl(qint64 id, const std::optional<QString> &objectName)
{
    MemoItemsCompanion c;
    // Assigning the optional makes the slot present even when it holds nullopt, so nullopt clears
    // the column to NULL.
    c.cloudThumbnailUrl = objectName;
    const QList<SqlColumn> columns = c.presentColumns();
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<int>([id, columns, n](SqliteWorker &w) {
        const int rows = updateRow(w, "memo_items", id, columns);
        if (rows > 0)
            n->markChanged(StoreTable::Items, UpdateKind::Update, ItemScope::items({id}));
        return rows;
    });
}

QFuture<void> MirelDatabase::addReaction(qint64 id, const QString &reaction)
{
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<void>([id, reaction, n](SqliteWorker &w) {
        // Read and write both run on the worker, but not in one transaction. A missing item leaves
        // the future completing with nothing written or announced.
        const std::optional<MemoItem> item = findItem(w, id);
        if (!item)
            return;
        const QString old = item->reactions.value_or(QString());
        // A comma-separated list: an old value of "like" with "star" gives "like,star", while a
        // NULL or empty old value gives just "star".
        const QString updated = old.isEmpty() ? reaction : old + QLatin1Char(',') + reaction;
        MemoItemsCompanion c;
        c.reactions = std::optional<QString>(updated);
        if (updateRow(w, "memo_items", id, c.presentColumns()) > 0)
            n->markChanged(StoreTable::Items, UpdateKind::Update,
                           ItemScope::items({id}, QList<qint64>{item->roomId}));
    });
}

QFuture<qint64> MirelDatabase::copyItem(qint64 id, qint64 targetRoomId)
{
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<qint64>([id, targetRoomId, n](SqliteWorker &w) -> qint64 {
        // The copy and the touch of its room land together or not at all.
        SQLite::Transaction tx(w.db(), SQLite::TransactionBehavior::IMMEDIATE);
        // A missing source gives -1; leaving here destroys the transaction uncommitted, so nothing
        // is kept.
        const std::optional<MemoItem> item = findItem(w, id);
        if (!item) {
            ConsoleLog::line(QStringLiteral("DB COPY"), QStringLiteral("FAILED: Item %1 not found").arg(id));
            return -1;
        }
        ConsoleLog::line(QStringLiteral("DB COPY"),
                         QStringLiteral("Copying item %1 to %2").arg(id).arg(targetRoomId));
        // Copies content, type, the annotation flag and reactions, with a fresh creation time. The
        // sender, thumbnails, metadata and lock flag are left to the insert's defaults.
        MemoItemsCompanion c = MemoItemsCompanion::insert(targetRoomId, item->content);
        c.type = item->type;
        c.isAnnotation = item->isAnnotation;
        c.reactions = item->reactions.toOptional();
        c.createdAt = Clock::now();
        const qint64 newId = insertRow(w, "memo_items", c.presentColumns());
        // Counts as touched only when the target room row exists; otherwise no Rooms change is
        // announced.
        const bool touched = touchRoom(w, targetRoomId, Clock::toUnixSeconds(Clock::now())) > 0;
        tx.commit();
        n->markChanged(StoreTable::Items, UpdateKind::Insert,
                       ItemScope::items({newId}, QList<qint64>{targetRoomId}));
        ConsoleLog::line(QStringLiteral("DB COPY"), QStringLiteral("Success: New item ID is %1").arg(newId));
        if (touched)
            n->markChanged(StoreTable::Rooms, UpdateKind::Update, ItemScope::none());
        return newId;
    });
}

QFuture<void> MirelDatabase::transferItem(qint64 id, qint64 targetRoomId)
{
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<void>([id, targetRoomId, n](SqliteWorker &w) {
        // The move and the touches of both rooms land together or not at all.
        SQLite::Transaction tx(w.db(), SQLite::TransactionBehavior::IMMEDIATE);
        const std::optional<MemoItem> item = findItem(w, id);
        if (!item) {
            ConsoleLog::line(QStringLiteral("DB TRANSFER"),
                             QStringLiteral("FAILED: Item %1 not found").arg(id));
            return;
        }
        // The source room is taken before the update, because after it the row names only the
        // target room.
        const qint64 sourceRoomId = item->roomId;
        ConsoleLog::line(
            QStringLiteral("DB TRANSFER"),
            QStringLiteral("Moving item %1 from %2 to %3").arg(id).arg(sourceRoomId).arg(targetRoomId));
        MemoItemsCompanion c;
        c.roomId = targetRoomId;
        const int rows = updateRow(w, "memo_items", id, c.presentColumns());
        const qint64 now = Clock::toUnixSeconds(Clock::now());
        // Both rooms get the same timestamp; the sum is above 0 when either room row exists.
        int touched = touchRoom(w, sourceRoomId, now);
        touched += touchRoom(w, targetRoomId, now);
        tx.commit();
        if (rows > 0)
            n->markChanged(StoreTable::Items, UpdateKind::Update,
                           ItemScope::items({id}, QList<qint64>{sourceRoomId, targetRoomId}));
        ConsoleLog::line(QStringLiteral("DB TRANSFER"), QStringLiteral("Rows affected: %1").arg(rows));
        if (touched > 0)
            n->markChanged(StoreTable::Rooms, UpdateKind::Update, ItemScope::none());
    });
}

QFuture<int> MirelDatabase::deleteItem(qint64 id)
{
    ChangeNotifier *n = m_notifier.get();
    return m_worker->run<int>([id, n](SqliteWorker &w) {
        SQLite::Statement &s = w.statement("DELETE FROM \"memo_items\" WHERE \"id\" = ?;");
        s.bind(1, static_cast<int64_t>(id));
        const int rows = s.exec();
        if (rows > 0)
            n->markChanged(StoreTable::Items, UpdateKind::Delete, ItemScope::items({id}));
        return rows;
    });
}
