#pragma once

#include "database/ChangeNotifier.h"
#include "database/MemoItem.h"
#include "database/MemoItemsCompanion.h"
#include "database/MemoRoom.h"
#include "database/MemoRoomsCompanion.h"
#include "database/StoreHealth.h"
#include "database/StoreSubscription.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SqliteWorker;

// The store: typed operations on the tables of mirel_vault.sqlite. Every operation runs its SQL on
// the store's worker thread and returns a future; writes announce the tables they changed through
// notifier(), which drives the watched queries. Construction does no I/O: the file opens at the
// first query. Lives on (and must be used from) the thread that created it.
class MirelDatabase
{
public:
    using Rooms = QList<MemoRoom>;
    using Items = QList<MemoItem>;

    MirelDatabase(const QString &databasePath, const QString &tempDir);
    ~MirelDatabase();
    MirelDatabase(const MirelDatabase &) = delete;
    MirelDatabase &operator=(const MirelDatabase &) = delete;

    static constexpr int schemaVersion = 9;

    ChangeNotifier *notifier() const { return m_notifier.get(); }
    // Whether the file opened, and whether another process keeps it locked.
    StoreHealth *health() const { return m_health.get(); }
    QString databasePath() const;

    // Rooms
    QFuture<Rooms> getAllRooms();
    QFuture<qint64> createRoom(const MemoRoomsCompanion &room);
    // A room and its seed items (type text, created now) in one transaction: both or neither.
    QFuture<qint64> createRoomWithSeed(const MemoRoomsCompanion &room, const QStringList &seeds);
    QFuture<int> updateRoom(qint64 id, std::optional<QString> title = std::nullopt,
                            std::optional<QString> notice = std::nullopt,
                            std::optional<qint64> pinnedMessageId = std::nullopt,
                            std::optional<QString> profileUrl = std::nullopt);
    QFuture<int> updateRoomCompanion(const MemoRoomsCompanion &room);
    QFuture<int> deleteRoom(qint64 id);
    QFuture<void> insertRoomRaw(qint64 id, const QString &title, const std::optional<QString> &profileUrl,
                                const QDateTime &createdAt, const QDateTime &updatedAt, bool isFavorite);
    std::unique_ptr<StoreSubscription> watchAllRooms(std::function<void(const Rooms &)> onData,
                                                     StoreSubscription::ErrorListener onError = {});

    // Items
    QFuture<Items> getAllItems();
    // Every room (in getAllRooms' order) and every item as one JSON object
    // {"rooms":[...],"items":[...]} in the records' JSON form, read in one snapshot.
    QFuture<QByteArray> getAllAsJson();
    // How many items the store holds (all rooms), counted by SQLite.
    QFuture<qint64> countItems();
    // The creation time of every item, in Unix seconds (in no particular order): one number a row
    // instead of a record, for views that only need to know when things were written.
    QFuture<QList<qint64>> getItemCreationTimes();
    // The items created in [fromSecs, toSecs), in getAllItems' order.
    QFuture<Items> getItemsCreatedBetween(qint64 fromSecs, qint64 toSecs);
    QFuture<Items> getItemsForRoom(qint64 roomId);
    // The item with this id if it is in this room: the same record getItemsForRoom would hold for it.
    QFuture<std::optional<MemoItem>> getItemInRoom(qint64 roomId, qint64 id);
    // The item with this id, whichever room holds it.
    QFuture<std::optional<MemoItem>> getItem(qint64 id);
    // The newest `limit` items of a room, oldest of them first (the tail of getItemsForRoom).
    QFuture<Items> getNewestItemsForRoom(qint64 roomId, int limit);
    // The oldest `limit` items of a room, oldest first (the head of getItemsForRoom).
    QFuture<Items> getOldestItemsForRoom(qint64 roomId, int limit);
    std::unique_ptr<StoreSubscription> watchItemsForRoom(qint64 roomId,
                                                         std::function<void(const Items &)> onData,
                                                         StoreSubscription::ErrorListener onError = {});
    // The same list newest first (the timeline's order), delivered without a reversed copy.
    std::unique_ptr<StoreSubscription>
    watchItemsForRoomNewestFirst(qint64 roomId, std::function<void(const Items &)> onData,
                                 StoreSubscription::ErrorListener onError = {});
    std::unique_ptr<StoreSubscription> watchAllItems(std::function<void(const Items &)> onData,
                                                     StoreSubscription::ErrorListener onError = {});
    QFuture<Items> getMessagesByType(const QString &type);
    QFuture<qint64> addItem(qint64 roomId, const QString &content);
    QFuture<qint64> addItemCompanion(const MemoItemsCompanion &item);
    QFuture<void> insertItemRaw(qint64 id, qint64 roomId, const QString &content, const QString &type,
                                const QDateTime &createdAt, bool isAnnotation,
                                const std::optional<QString> &reactions,
                                const std::optional<QString> &thumbnailPath = std::nullopt,
                                const std::optional<QString> &metadata = std::nullopt);
    QFuture<int> updateItemContent(qint64 id, const QString &content);
    QFuture<int> updateItemCloudUrl(qint64 id, const std::optional<QString> &objectName);
    QFuture<void> addReaction(qint64 id, const QString &reaction);
    QFuture<qint64> copyItem(qint64 id, qint64 targetRoomId);
    QFuture<void> transferItem(qint64 id, qint64 targetRoomId);
    QFuture<int> deleteItem(qint64 id);

    // Runs an arbitrary job on the store's worker (for tests and diagnostics, e.g. integrity checks).
    SqliteWorker &worker() { return *m_worker; }

private:
    std::unique_ptr<ChangeNotifier> m_notifier;
    std::unique_ptr<StoreHealth> m_health;
    std::unique_ptr<SqliteWorker> m_worker;
};
