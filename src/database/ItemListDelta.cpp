/*
 * Merges a sorted previous list with freshly read changed rows in one linear pass. Incoming rows
 * are filtered to the room and sorted with the same comparator; previous entries whose id changed
 * are dropped, and each incoming row is placed before the first kept entry it precedes. An updated
 * item thus leaves its old place and is reinserted where its new values sort.
 */
#include "database/ItemListDelta.h"

#include <QSet>
#include <algorithm>

namespace ItemListDelta {

namespace {
// Ties on creation time fall back to id, so no two distinct items compare equal; ById compares ids
// alone.
bool precedes(const MemoItem &a, const MemoItem &b, Order order)
{
    switch (order) {
    case Order::OldestFirst:
        if (a.createdAt.toMSecsSinceEpoch() != b.createdAt.toMSecsSinceEpoch())
            return a.createdAt.toMSecsSinceEpoch() < b.createdAt.toMSecsSinceEpoch();
        return a.id < b.id;
    case Order::NewestFirst:
        if (a.createdAt.toMSecsSinceEpoch() != b.createdAt.toMSecsSinceEpoch())
            return a.createdAt.toMSecsSinceEpoch() > b.createdAt.toMSecsSinceEpoch();
        return a.id > b.id;
    case Order::ById:
        break;
    }
    return a.id < b.id;
}
} // namespace

QList<MemoItem> apply(const QList<MemoItem> &previous, const QList<qint64> &changed,
                      const QList<MemoItem> &current, std::optional<qint64> room, Order order,
                      QList<MemoItem> buffer)
{
    QList<MemoItem> incoming;
    for (const MemoItem &item : current) {
        if (!room || item.roomId == *room)
            incoming.append(item);
    }
    std::sort(incoming.begin(), incoming.end(),
              [order](const MemoItem &a, const MemoItem &b) { return precedes(a, b, order); });

    // Usually one id changed: compare it directly instead of hashing every id of the list.
    const QSet<qint64> changedSet(changed.cbegin(), changed.cend());
    // single is only read when exactly one id changed, so its 0 default never matches by accident.
    const qint64 single = changed.size() == 1 ? changed.first() : 0;
    auto isChanged = [&](qint64 id) { return changed.size() == 1 ? id == single : changedSet.contains(id); };
    // False when no changed id is listed, as for a fresh insert; with nothing incoming either,
    // such as a deleted row that was never listed, previous is returned as is, still sharing its
    // data.
    const bool dropsAny =
        !changed.isEmpty() && std::any_of(previous.cbegin(), previous.cend(),
                                          [&](const MemoItem &item) { return isChanged(item.id); });
    if (!dropsAny && incoming.isEmpty())
        return previous;

    QList<MemoItem> out = std::move(buffer);
    out.clear(); // keeps the storage of an unshared list
    const qsizetype needed = previous.size() + incoming.size();
    // Room to grow, so that the storage can be built in again after a few more items arrive.
    if (out.capacity() < needed)
        out.reserve(needed + std::max<qsizetype>(64, needed / 32));
    auto next = incoming.cbegin();
    for (const MemoItem &item : previous) {
        if (dropsAny && isChanged(item.id))
            continue;
        // Both sequences are sorted, so each element is visited once and the merge costs
        // O(previous + incoming).
        while (next != incoming.cend() && precedes(*next, item, order))
            out.append(*next++);
        out.append(item);
    }
    // What is left sorts after every kept item and goes at the end.
    while (next != incoming.cend())
        out.append(*next++);
    return out;
}

} // namespace ItemListDelta
