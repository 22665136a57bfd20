#pragma once

#include "database/MemoItem.h"
#include "database/StoreSubscription.h"

#include <QFuture>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class MirelDatabase;

// Item data service: forwards to the store, adding only the defaults of addItem and the field
// mapping of reInsertItem.
class MessageDbService
{
public:
    using Items = QList<MemoItem>;

    explicit MessageDbService(MirelDatabase &db) : m_db(db) {}

    // Inserts with isAnnotation and isLocked false and both thumbnail and metadata written (NULL when
    // not given); SQLite assigns the id and the creation second.
    QFuture<qint64> addItem(qint64 roomId, const QString &content, const QString &type,
                            const std::optional<QString> &thumbnailPath = std::nullopt,
                            const std::optional<QString> &metadata = std::nullopt);
    std::unique_ptr<StoreSubscription> watchItemsForRoom(qint64 roomId,
                                                         std::function<void(const Items &)> onData,
                                                         StoreSubscription::ErrorListener onError = {});
    // The same list newest first, as the timeline shows it.
    std::unique_ptr<StoreSubscription>
    watchItemsForRoomNewestFirst(qint64 roomId, std::function<void(const Items &)> onData,
                                 StoreSubscription::ErrorListener onError = {});
    QFuture<Items> getItemsForRoom(qint64 roomId);
    QFuture<Items> getNewestItemsForRoom(qint64 roomId, int limit);
    QFuture<std::optional<MemoItem>> getItemInRoom(qint64 roomId, qint64 id);
    QFuture<std::optional<MemoItem>> getItem(qint64 id);
    QFuture<Items> getOldestItemsForRoom(qint64 roomId, int limit);
    QFuture<Items> getAllItems();
    QFuture<QList<qint64>> getItemCreationTimes();
    QFuture<Items> getItemsCreatedBetween(qint64 fromSecs, qint64 toSecs);
    QFuture<int> updateItemContent(qint64 id, const QString &content);
    QFuture<int> updateItemCloudUrl(qint64 id, const std::optional<QString> &objectName);
    QFuture<void> addReaction(qint64 id, const QString &reaction);
    QFuture<qint64> copyItem(qint64 id, qint64 targetRoomId);
    QFuture<void> transferItem(qint64 id, qint64 targetRoomId);
    QFuture<int> deleteItem(qint64 id);
    // Restores a (just deleted) item under its old id. Sender, lock flag and cloud preview name are
    // not handed on: they come back as NULL, false and NULL.
    QFuture<void> reInsertItem(const MemoItem &item);

private:
    MirelDatabase &m_db;
};
