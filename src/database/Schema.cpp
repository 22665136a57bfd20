#include "database/Schema.h"

#include "database/StoreOpenError.h"

#include <QStringList>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The current time as whole Unix seconds, used as the default of every created_at and updated_at
// column.
const char *const kNow = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

struct Column
{
    const char *name;
    std::string definition; // everything after the quoted name
};

std::string quoted(const char *name)
{
    return std::string("\"") + name + "\"";
}

// For example, flag("is_locked") yields INTEGER NOT NULL DEFAULT 0 CHECK ("is_locked" IN (0, 1)),
// so only 0 and 1 can be stored.
std::string flag(const char *name)
{
    return "INTEGER NOT NULL DEFAULT 0 CHECK (" + quoted(name) + " IN (0, 1))";
}

// AUTOINCREMENT stops SQLite from reusing the ids of deleted rows.
const std::string kId = "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT";
const std::string kTimestamp = std::string("INTEGER NOT NULL DEFAULT ") + kNow;

// The list order sets the column order of a new file. Upgrade steps append their columns at the
// end, so an upgraded file can hold the same columns in a different order.
const std::vector<Column> &roomColumns()
{
    static const std::vector<Column> cols = {
        {"id", kId},
        {"title", "TEXT NOT NULL"},
        {"profile_url", "TEXT NULL"},
        {"pinned_message_id", "INTEGER NULL"},
        {"notice", "TEXT NULL"},
        {"is_favorite", flag("is_favorite")},
        {"is_locked", flag("is_locked")},
        {"sort_order", "INTEGER NOT NULL DEFAULT 0"},
        {"created_at", kTimestamp},
        {"updated_at", kTimestamp},
    };
    return cols;
}

const std::vector<Column> &itemColumns()
{
    static const std::vector<Column> cols = {
        {"id", kId},
        {"room_id", "INTEGER NOT NULL REFERENCES memo_rooms (id) ON UPDATE CASCADE ON DELETE CASCADE"},
        {"content", "TEXT NOT NULL"},
        {"type", "TEXT NOT NULL DEFAULT 'text'"},
        {"sender_id", "TEXT NULL"},
        {"is_annotation", flag("is_annotation")},
        {"reactions", "TEXT NULL"},
        {"created_at", kTimestamp},
        {"is_locked", flag("is_locked")},
        {"thumbnail_path", "TEXT NULL"},
        {"cloud_thumbnail_url", "TEXT NULL"},
        {"metadata", "TEXT NULL"},
    };
    return cols;
}

const std::vector<Column> &userColumns()
{
    static const std::vector<Column> cols = {
        {"id", kId},
        {"email", "TEXT NOT NULL UNIQUE"},
        {"name", "TEXT NOT NULL"},
        {"password_hash", "TEXT NOT NULL"},
        {"created_at", kTimestamp},
    };
    return cols;
}

const std::vector<Column> &linkColumns()
{
    static const std::vector<Column> cols = {
        {"id", kId},
        {"source_id", "INTEGER NOT NULL REFERENCES memo_items (id) ON UPDATE CASCADE ON DELETE CASCADE"},
        {"target_id", "INTEGER NOT NULL REFERENCES memo_items (id) ON UPDATE CASCADE ON DELETE CASCADE"},
        {"strength", "REAL NOT NULL DEFAULT 1.0"},
        {"reason", "TEXT NULL"},
        {"created_at", kTimestamp},
    };
    return cols;
}

// Looks a column up by name; a name absent from the list throws logic_error before any SQL runs.
const Column &column(const std::vector<Column> &cols, const char *name)
{
    for (const Column &c : cols) {
        if (std::string(c.name) == name)
            return c;
    }
    throw std::logic_error(std::string("unknown column ") + name);
}

// IF NOT EXISTS lets the version-0 path keep tables that already passed the check and create only
// the missing optional ones.
void createTable(SQLite::Database &db, const char *table, const std::vector<Column> &cols)
{
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + quoted(table) + " (";
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i)
            sql += ", ";
        sql += quoted(cols[i].name) + " " + cols[i].definition;
    }
    sql += ");";
    db.exec(sql);
}

// Existing rows take the column's default: 0 for flags and NULL for the nullable columns added
// here.
void addColumn(SQLite::Database &db, const char *table, const std::vector<Column> &cols, const char *name)
{
    const Column &c = column(cols, name);
    db.exec(std::string("ALTER TABLE ") + quoted(table) + " ADD COLUMN " + quoted(c.name) + " " +
            c.definition + ";");
}

void setVersion(SQLite::Database &db, int version)
{
    db.exec("PRAGMA user_version = " + std::to_string(version) + ";");
}

// One upgrade step: the changes that take a file from version (to - 1) to version `to`.
void upgradeStep(SQLite::Database &db, int to)
{
    // Each case holds exactly what that version added; a file at version 7, for example, runs case
    // 8 and then case 9.
    switch (to) {
    case 2:
        addColumn(db, "memo_items", itemColumns(), "is_locked");
        break;
    case 3:
        addColumn(db, "memo_rooms", roomColumns(), "notice");
        break;
    case 4:
        addColumn(db, "memo_rooms", roomColumns(), "is_locked");
        break;
    case 5:
        createTable(db, "users", userColumns());
        break;
    case 6:
        createTable(db, "knowledge_links", linkColumns());
        break;
    case 7:
        addColumn(db, "memo_items", itemColumns(), "sender_id");
        break;
    case 8:
        addColumn(db, "memo_rooms", roomColumns(), "is_favorite");
        addColumn(db, "memo_rooms", roomColumns(), "sort_order");
        break;
    case 9:
        addColumn(db, "memo_items", itemColumns(), "thumbnail_path");
        addColumn(db, "memo_items", itemColumns(), "cloud_thumbnail_url");
        addColumn(db, "memo_items", itemColumns(), "metadata");
        break;
    default:
        throw std::logic_error("no upgrade step to version " + std::to_string(to));
    }
}

struct Table
{
    const char *name;
    const std::vector<Column> &(*columns)();
    bool required; // without it the file cannot be one of ours
};

const std::vector<Table> &tables()
{
    // Only the two memo tables are required, so an unstamped file lacking users or knowledge_links
    // still passes and has them created.
    static const std::vector<Table> t = {{"memo_rooms", roomColumns, true},
                                         {"memo_items", itemColumns, true},
                                         {"users", userColumns, false},
                                         {"knowledge_links", linkColumns, false}};
    return t;
}

std::set<std::string> namesOf(SQLite::Database &db, const std::string &sql)
{
    // Collects the first column of every row; the set sorts the names and drops duplicates.
    std::set<std::string> out;
    SQLite::Statement s(db, sql);
    while (s.executeStep())
        out.insert(s.getColumn(0).getString());
    return out;
}

// A file at version 0 that already has tables: either a current file that lost its version (then
// every table is one of ours with exactly our columns) or something this app does not understand.
// Stamping the latter would make missing columns read back as nonsense, so it is refused whole.
QStringList unknownParts(SQLite::Database &db, const std::set<std::string> &present)
{
    QStringList problems;
    for (const std::string &name : present) {
        bool ours = false;
        for (const Table &t : tables())
            ours = ours || name == t.name;
        if (!ours)
            problems << QStringLiteral("unknown table %1").arg(QString::fromStdString(name));
    }
    // Columns are compared both ways. For example, a memo_items without metadata gives "memo_items
    // lacks metadata", and an extra column is reported as unknown.
    for (const Table &t : tables()) {
        if (!present.count(t.name)) {
            if (t.required)
                problems << QStringLiteral("no table %1").arg(QString::fromLatin1(t.name));
            continue;
        }
        const std::set<std::string> have =
            namesOf(db, std::string("SELECT name FROM pragma_table_info('") + t.name + "');");
        std::set<std::string> want;
        for (const Column &c : t.columns())
            want.insert(c.name);
        for (const std::string &c : want) {
            if (!have.count(c))
                problems << QStringLiteral("%1 lacks %2")
                                .arg(QString::fromLatin1(t.name), QString::fromStdString(c));
        }
        for (const std::string &c : have) {
            if (!want.count(c))
                problems << QStringLiteral("%1 has an unknown column %2")
                                .arg(QString::fromLatin1(t.name), QString::fromStdString(c));
        }
    }
    return problems;
}

} // namespace

namespace Schema {

int storedVersion(SQLite::Database &db)
{
    // A file never stamped, including a brand-new empty one, reads back 0.
    return db.execAndGet("PRAGMA user_version;").getInt();
}

void migrate(SQLite::Database &db)
{
    const int from = storedVersion(db);
    if (from == Version)
        return;
    // A newer file is refused before anything is written, and the error carries the stored
    // version.
    if (from > Version)
        throw StoreOpenError(StoreOpenError::Kind::NewerSchema,
                             QStringLiteral("the store was written by a newer version of the app (schema %1; "
                                            "this app reads up to schema %2)")
                                 .arg(from)
                                 .arg(Version),
                             from);
    if (from == 0) {
        // The check and the creation share one transaction, so a refused or interrupted file keeps
        // no partial tables.
        SQLite::Transaction tx(db);
        const std::set<std::string> present =
            namesOf(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                        "ESCAPE '\\';");
        // An empty file skips the check and is simply created.
        if (!present.empty()) {
            const QStringList problems = unknownParts(db, present);
            if (!problems.isEmpty())
                throw StoreOpenError(StoreOpenError::Kind::Unrecognised,
                                     QStringLiteral("the file has tables this app does not understand: ") +
                                         problems.join(QStringLiteral("; ")));
        }
        createTable(db, "memo_rooms", roomColumns());
        createTable(db, "memo_items", itemColumns());
        createTable(db, "users", userColumns());
        createTable(db, "knowledge_links", linkColumns());
        // A created file is stamped straight at Version, so no upgrade steps run for it.
        setVersion(db, Version);
        tx.commit();
        return;
    }
    // For example, from 6 the steps 7, 8 and 9 each commit separately; if step 8 throws, its
    // uncommitted transaction rolls back and the file stays at 7.
    for (int to = from + 1; to <= Version; ++to) {
        SQLite::Transaction tx(db);
        upgradeStep(db, to);
        setVersion(db, to);
        tx.commit();
    }
}

void prepareConnection(SQLite::Database &db)
{
    // Without this the cascades of room_id, source_id and target_id would not act.
    db.exec("PRAGMA foreign_keys = ON;");
    // WAL is stored in the file itself, while synchronous = FULL syncs at each commit and must be
    // set on every connection.
    db.exec("PRAGMA journal_mode = WAL;");
    db.exec("PRAGMA synchronous = FULL;");
    // Not part of the schema: lets a room's timeline be read in order without a sort.
    db.exec("CREATE INDEX IF NOT EXISTS \"idx_memo_items_room_created\" ON \"memo_items\" (\"room_id\", "
            "\"created_at\");");
}

} // namespace Schema
