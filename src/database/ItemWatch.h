#pragma once

#include "database/ItemListDelta.h"
#include "database/StoreSubscription.h"

#include <memory>
#include <optional>

class SqliteWorker;

// Watched item lists (one room's, or all items) that deliver the whole list after every change but
// build it from the previous delivery and the rows the change touched: only a write the notifier
// cannot attribute to rows reads the query whole again.
class ItemWatch
{
public:
    using Items = QList<MemoItem>;

    // room: one room's items (nullopt: all items). order: OldestFirst or NewestFirst for a room,
    // ById for all items.
    static std::unique_ptr<StoreSubscription> create(SqliteWorker &worker, ChangeNotifier *notifier,
                                                     std::optional<qint64> room, ItemListDelta::Order order,
                                                     std::function<void(const Items &)> onData,
                                                     StoreSubscription::ErrorListener onError);

    // The whole list as the watch reads it (its first delivery).
    static QFuture<Items> read(SqliteWorker &worker, std::optional<qint64> room, ItemListDelta::Order order);
    // previous brought up to date with the current rows of the changed ids.
    static QFuture<Items> refresh(SqliteWorker &worker, Items previous, QList<qint64> changed,
                                  std::optional<qint64> room, ItemListDelta::Order order);
};
