/*
 * Runs the cycle of one subscription. onChanged folds each matching change into the pending state,
 * startRun hands that state to the runner and clears it, and finishRun starts exactly one further
 * run when changes arrived while a run was in flight. Cancelling stops later runs and deliveries.
 */
#include "database/StoreSubscription.h"

StoreSubscription::StoreSubscription(ChangeNotifier *notifier, StoreTables tables, std::optional<qint64> room)
    : m_tables(tables), m_room(room)
{
    connect(notifier, &ChangeNotifier::changed, this,
            [this](const StoreChange &change) { onChanged(change); });
}

void StoreSubscription::cancel()
{
    m_cancelled = true;
    disconnect();
}

void StoreSubscription::onChanged(const StoreChange &change)
{
    if (m_cancelled || !(change.tables & m_tables))
        return;
    const ItemScope &scope = change.items;
    // For room 5: a change scoped to rooms {7} adds nothing pending but still starts a run with no
    // ids. A change scoped to {5} without ids forces a full read, and one with ids queues those
    // ids.
    const bool otherRooms = m_room && scope.rooms && !scope.rooms->contains(*m_room);
    if (!m_incremental || (!otherRooms && !scope.ids)) {
        m_pendingFull = true;
    } else if (!otherRooms) {
        for (qint64 id : *scope.ids)
            m_pendingIds.insert(id);
    }
    if (m_running) {
        m_dirty = true;
        return;
    }
    startRun();
}

void StoreSubscription::startRun()
{
    if (m_cancelled)
        return;
    m_running = true;
    m_dirty = false;
    Refresh refresh;
    refresh.full = m_pendingFull;
    if (!refresh.full)
        refresh.itemIds = QList<qint64>(m_pendingIds.cbegin(), m_pendingIds.cend());
    m_pendingFull = false;
    m_pendingIds.clear();
    // The pending state is cleared before the runner is called, so changes made during the run
    // gather afresh for the next one.
    m_runner(this, refresh);
}

bool StoreSubscription::finishRun()
{
    m_running = false;
    if (m_cancelled)
        return false;
    if (m_dirty)
        startRun();
    return true;
}
