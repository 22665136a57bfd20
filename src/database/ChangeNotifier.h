#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <optional>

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

// What one write did to the items, as far as the write knows it. Watched item lists use it to
// update their previous result instead of reading everything again.
struct ItemScope
{
    // The items the write inserted, changed or deleted; nullopt when the write cannot tell (a full
    // re-read is then needed). An empty list: no item row changed.
    std::optional<QList<qint64>> ids;
    // The rooms whose item lists the write may have changed; nullopt: possibly any room.
    std::optional<QList<qint64>> rooms;

    static ItemScope unknown() { return {}; }
    static ItemScope none() { return {QList<qint64>(), QList<qint64>()}; }
    static ItemScope items(QList<qint64> ids, std::optional<QList<qint64>> rooms = std::nullopt)
    {
        return {std::move(ids), std::move(rooms)};
    }
    // The items of these rooms changed, but which ones is not known.
    static ItemScope wholeRooms(QList<qint64> rooms) { return {std::nullopt, std::move(rooms)}; }
};

struct StoreChange
{
    StoreTables tables; // with the cascades
    UpdateKind kind = UpdateKind::Update;
    ItemScope items;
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

    // Callable from any thread; the signals are emitted on this object's thread. Without a scope the
    // write is not attributed to rows: watched item lists read their query again.
    void markChanged(StoreTable table, UpdateKind kind, ItemScope items = ItemScope::unknown());

Q_SIGNALS:
    void changed(const StoreChange &change);
    void tablesChanged(StoreTables tables, UpdateKind kind);
};
