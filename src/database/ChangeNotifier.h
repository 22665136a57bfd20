#pragma once

#include <QFlags>
#include <QObject>

enum class StoreTable : unsigned
{
    Rooms = 1u << 0,
    Items = 1u << 1,
    Users = 1u << 2,
    KnowledgeLinks = 1u << 3,
};
Q_DECLARE_FLAGS(StoreTables, StoreTable)
Q_DECLARE_OPERATORS_FOR_FLAGS(StoreTables)

enum class UpdateKind
{
    Insert,
    Update,
    Delete
};

// Announces, on the thread it lives on (the UI thread), which tables a write changed. Writes that
// SQLite carries on by cascade are announced too: a room update or delete also marks items, an item
// update or delete also marks knowledge links. An insert marks only its own table.
class ChangeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static StoreTables withCascades(StoreTable table, UpdateKind kind);

    // Callable from any thread; the signal is emitted on this object's thread.
    void markChanged(StoreTable table, UpdateKind kind);

Q_SIGNALS:
    void tablesChanged(StoreTables tables, UpdateKind kind);
};
