/*
 * Passes item operations to MirelDatabase and returns its futures and subscriptions unchanged.
 * Timing, ordering and failures are therefore the store's. The service's own work is limited to
 * the fields addItem fills in and the mapping of a MemoItem onto the raw insert in reInsertItem.
 */
#include "services/db/MessageDbService.h"

#include "database/MemoItemsCompanion.h"
#include "database/MirelDatabase.h"

QFuture<qint64> MessageDbService::addItem(qint64 roomId, const QString &content, const QString &type,
                                          const std::optional<QString> &thumbnailPath,
                                          const std::optional<QString> &metadata)
{
    // Only room and content come from insert(); every other field below is assigned explicitly,
    // including nullopt thumbnail and metadata, so what gets written does not depend on what the
    // companion leaves unset.
    MemoItemsCompanion c = MemoItemsCompanion::insert(roomId, content);
    c.type = type;
    c.isAnnotation = false;
    c.isLocked = false;
    c.thumbnailPath = thumbnailPath;
    c.metadata = metadata;
    return m_db.addItemCompanion(c);
}

std::unique_ptr<StoreSubscription>
MessageDbService::watchItemsForRoom(qint64 roomId, std::function<void(const Items &)> onData,
                                    StoreSubscription::ErrorListener onError)
{
    // Both callbacks are moved into the store's subscription; onError may be empty, which is the
    // header's default.
    return m_db.watchItemsForRoom(roomId, std::move(onData), std::move(onError));
}

// limit is passed through unchanged; how zero or a negative limit is handled is up to the store.
QFuture<MessageDbService::Items> MessageDbService::getNewestItemsForRoom(qint64 roomId, int limit)
{
    return m_db.getNewestItemsForRoom(roomId, limit);
}

QFuture<MessageDbService::Items> MessageDbService::getOldestItemsForRoom(qint64 roomId, int limit)
{
    return m_db.getOldestItemsForRoom(roomId, limit);
}

QFuture<MessageDbService::Items> MessageDbService::getItemsForRoom(qint64 roomId)
{
    return m_db.getItemsForRoom(roomId);
}

std::unique_ptr<StoreSubscription>
MessageDbService::watchItemsForRoomNewestFirst(qint64 roomId, std::function<void(const Items &)> onData,
                                               StoreSubscription::ErrorListener onError)
{
    return m_db.watchItemsForRoomNewestFirst(roomId, std::move(onData), std::move(onError));
}

QFuture<std::optional<MemoItem>> MessageDbService::getItemInRoom(qint64 roomId, qint64 id)
{
    return m_db.getItemInRoom(roomId, id);
}

QFuture<std::optional<MemoItem>> MessageDbService::getItem(qint64 id)
{
    return m_db.getItem(id);
}

QFuture<MessageDbService::Items> MessageDbService::getAllItems()
{
    return m_db.getAllItems();
}

QFuture<QList<qint64>> MessageDbService::getItemCreationTimes()
{
    return m_db.getItemCreationTimes();
}

QFuture<MessageDbService::Items> MessageDbService::getItemsCreatedBetween(qint64 fromSecs, qint64 toSecs)
{
    // fromSecs and toSecs reach the store unchanged, so whether the bounds are inclusive is
    // decided there.
    return m_db.getItemsCreatedBetween(fromSecs, toSecs);
}

QFuture<int> MessageDbService::updateItemContent(qint64 id, const QString &content)
{
    return m_db.updateItemContent(id, content);
}

// A nullopt objectName is passed on as is, letting the store clear the cloud name rather than skip
// the update.
QFuture<int> MessageDbService::updateItemCloudUrl(qint64 id, const std::optional<QString> &objectName)
{
    return m_db.updateItemCloudUrl(id, objectName);
}

QFuture<void> MessageDbService::addReaction(qint64 id, const QString &reaction)
{
    return m_db.addReaction(id, reaction);
}

// Both copy and transfer pass only the item id and the target room; copyItem's future carries the
// store's result for the copy.
QFuture<qint64> MessageDbService::copyItem(qint64 id, qint64 targetRoomId)
{
    return m_db.copyItem(id, targetRoomId);
}

QFuture<void> MessageDbService::transferItem(qint64 id, qint64 targetRoomId)
{
    return m_db.transferItem(id, targetRoomId);
}

QFuture<int> MessageDbService::deleteItem(qint64 id)
{
    return m_db.deleteItem(id);
}

QFuture<void> MessageDbService::reInsertItem(const MemoItem &item)
{
    // item.id and item.createdAt are handed on, so the restored row keeps its original id and
    // creation time; reactions and the annotation flag are restored as well.
    return m_db.insertItemRaw(item.id, item.roomId, item.content, item.type, item.createdAt,
                              item.isAnnotation, item.reactions, item.thumbnailPath, item.metadata);
}
