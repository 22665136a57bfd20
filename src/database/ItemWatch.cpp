#include "database/ItemWatch.h"

#include "database/StoreRows.h"
#include "database/connection/SqliteWorker.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <sqlite3.h>

using ItemListDelta::Order;

struct ItemWatch::Spare
{
    Items list;
    // Which refresh kept the list: an idle drop leaves a newer one alone.
    quint64 keptBy = 0;

    ~Spare()
    {
        // The watch may end on the UI thread: dropping a room's records is a pool thread's work.
        if (list.size() > 2000)
            (void)QtConcurrent::run([](Items dropped) { dropped = {}; }, std::move(list));
    }
};

namespace {
// How long a kept list may wait for the next change before its memory is given back.
constexpr std::chrono::seconds kSpareKeptFor(5);

std::string selectFor(std::optional<qint64> room, Order order)
{
    std::string sql = std::string("SELECT ") + StoreRows::ItemColumns + " FROM \"memo_items\"";
    if (room)
        sql += " WHERE \"room_id\" = ?";
    switch (order) {
    case Order::OldestFirst:
        // Ties of one second come in id order: the room's index holds the row id after created_at.
        return sql + " ORDER BY \"created_at\" ASC, \"id\" ASC;";
    case Order::NewestFirst:
        return sql + " ORDER BY \"created_at\" DESC, \"id\" DESC;";
    case Order::ById:
        break;
    }
    return sql + " ORDER BY \"id\" ASC;";
}

QFuture<ItemWatch::Items> ready(const ItemWatch::Items &items)
{
    QPromise<ItemWatch::Items> promise;
    QFuture<ItemWatch::Items> future = promise.future();
    promise.start();
    promise.addResult(items);
    promise.finish();
    return future;
}
} // namespace

QFuture<ItemWatch::Items> ItemWatch::read(SqliteWorker &worker, std::optional<qint64> room, Order order)
{
    return worker.run<Items>([room, order](SqliteWorker &w) {
        sqlite3_stmt *s = w.rawStatement(selectFor(room, order));
        if (room)
            sqlite3_bind_int64(s, 1, *room);
        return StoreRows::readItems(s);
    });
}

QFuture<ItemWatch::Items> ItemWatch::refresh(SqliteWorker &worker, Items previous, QList<qint64> changed,
                                             std::optional<qint64> room, Order order,
                                             std::shared_ptr<Spare> spare)
{
    // Nothing of this list changed (a write to another room): the previous list is the current one.
    if (changed.isEmpty())
        return ready(previous);
    return worker.run<Items>([previous, changed, room, order, spare](SqliteWorker &w) {
        Items current;
        sqlite3_stmt *s = w.rawStatement(std::string("SELECT ") + StoreRows::ItemColumns +
                                         " FROM \"memo_items\" WHERE \"id\" = ?;");
        for (qint64 id : changed) {
            sqlite3_bind_int64(s, 1, id);
            if (std::optional<MemoItem> item = StoreRows::readOneItem(s))
                current.append(std::move(*item));
        }
        if (!spare)
            return ItemListDelta::apply(previous, changed, current, room, order);
        // Unshared means every listener has moved on from it; otherwise it is of no use.
        Items buffer = std::exchange(spare->list, {});
        if (!buffer.isDetached())
            buffer = {};
        Items next = ItemListDelta::apply(previous, changed, current, room, order, std::move(buffer));
        if (next.constData() != previous.constData()) {
            spare->list = previous;
            const quint64 keptBy = ++spare->keptBy;
            w.runLater(kSpareKeptFor, [weak = std::weak_ptr<Spare>(spare), keptBy]() {
                if (const std::shared_ptr<Spare> s = weak.lock(); s && s->keptBy == keptBy)
                    s->list = {};
            });
        }
        return next;
    });
}

std::unique_ptr<StoreSubscription> ItemWatch::create(SqliteWorker &worker, ChangeNotifier *notifier,
                                                     std::optional<qint64> room, Order order,
                                                     std::function<void(const Items &)> onData,
                                                     StoreSubscription::ErrorListener onError)
{
    SqliteWorker *w = &worker;
    auto spare = std::make_shared<Spare>();
    return StoreSubscription::createIncremental<Items>(
        notifier, StoreTable::Items, room, [w, room, order]() { return read(*w, room, order); },
        [w, room, order, spare](const Items &previous, const StoreSubscription::Refresh &r) {
            return refresh(*w, previous, r.itemIds, room, order, spare);
        },
        std::move(onData), std::move(onError));
}
