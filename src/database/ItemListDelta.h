#pragma once

#include "database/MemoItem.h"

#include <QList>
#include <optional>

// Brings a watched item list up to date from its previous value and the rows a write touched, so a
// send into a room of 100,000 items costs what the changed rows cost, not a second read of the room.
// The result equals what the list's own query would read now.
namespace ItemListDelta {

enum class Order
{
    OldestFirst, // created_at, then id (the order of the room's index)
    NewestFirst, // the reverse
    ById,
};

// previous: the last result, in `order`. changed: the ids of the items that changed since (inserted,
// updated, moved or deleted). current: those of them that exist now, read after the change. Items of
// other rooms than `room` (when given) are left out. Returns `previous` itself when nothing in it
// changes. buffer: an unshared list whose storage the result may take over (its items are dropped),
// so that a room of 100,000 items does not need a freshly allocated array for every change.
QList<MemoItem> apply(const QList<MemoItem> &previous, const QList<qint64> &changed,
                      const QList<MemoItem> &current, std::optional<qint64> room, Order order,
                      QList<MemoItem> buffer = {});

} // namespace ItemListDelta
