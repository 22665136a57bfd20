#include "database/StoreSubscription.h"

StoreSubscription::StoreSubscription(ChangeNotifier *notifier, StoreTables tables) : m_tables(tables)
{
    connect(notifier, &ChangeNotifier::tablesChanged, this,
            [this](StoreTables changed, UpdateKind) { onTablesChanged(changed); });
}

void StoreSubscription::cancel()
{
    m_cancelled = true;
    disconnect();
}

void StoreSubscription::onTablesChanged(StoreTables tables)
{
    if (m_cancelled || !(tables & m_tables))
        return;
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
    m_runner(this);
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
