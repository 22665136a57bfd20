#include "database/ChangeNotifier.h"

#include <QMetaObject>

StoreTables ChangeNotifier::withCascades(StoreTable table, UpdateKind kind)
{
    StoreTables out(table);
    if (kind == UpdateKind::Insert)
        return out;
    if (table == StoreTable::Rooms)
        out |= StoreTable::Items;
    if (out.testFlag(StoreTable::Items))
        out |= StoreTable::KnowledgeLinks;
    return out;
}

void ChangeNotifier::markChanged(StoreTable table, UpdateKind kind)
{
    const StoreTables tables = withCascades(table, kind);
    QMetaObject::invokeMethod(
        this, [this, tables, kind]() { Q_EMIT tablesChanged(tables, kind); }, Qt::QueuedConnection);
}
