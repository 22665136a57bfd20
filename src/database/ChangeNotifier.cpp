/*
 * Works out which tables a write reaches by cascade and queues the announcement onto the
 * notifier's own thread.
 */
#include "database/ChangeNotifier.h"

#include <QMetaObject>

StoreTables ChangeNotifier::withCascades(StoreTable table, UpdateKind kind)
{
    StoreTables out(table);
    // Example: an Items update gives Items|KnowledgeLinks, a Rooms delete gives
    // Rooms|Items|KnowledgeLinks.
    if (kind == UpdateKind::Insert)
        return out;
    if (table == StoreTable::Rooms)
        out |= StoreTable::Items;
    if (out.testFlag(StoreTable::Items))
        out |= StoreTable::KnowledgeLinks;
    return out;
}

void ChangeNotifier::markChanged(StoreTable table, UpdateKind kind, ItemScope items)
{
    StoreChange change{withCascades(table, kind), kind, std::move(items)};
    // The change is captured by value, so the queued call owns its copy after the caller returns.
    QMetaObject::invokeMethod(
        this,
        [this, change]() {
            Q_EMIT changed(change);
            Q_EMIT tablesChanged(change.tables, change.kind);
        },
        Qt::QueuedConnection);
}
