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
    // The storage of a list delivered earlier, kept on the worker to build a later list in. A fresh
    // array for 100,000 records costs thousands of page faults (tens of milliseconds); one whose
    // pages are already in use costs none. Touched only on the worker.
    struct Spare;
    // previous brought up to date with the current rows of the changed ids. With a spare, the result
    // is built in the storage of a list the listeners have let go of, and previous is kept as the
    // next spare (dropped again after a few idle seconds).
    static QFuture<Items> refresh(SqliteWorker &worker, Items previous, QList<qint64> changed,
                                  std::optional<qint64> room, ItemListDelta::Order order,
                                  std::shared_ptr<Spare> spare = {});
};
