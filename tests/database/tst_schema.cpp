// The file layout of the store: a new file column by column, and the upgrade from every older version.
#include "core/AppPaths.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"

#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

struct ColumnInfo
{
    QString name;
    QString type;
    bool notNull;
    // Holds a null QString when the column has no default, so it compares equal to the {} entries
    // in expectedColumns.
    QString defaultValue;
    // True for the primary-key column. With a single-column key, table_info reports 1 there and 0
    // elsewhere.
    bool pk;
};

// Returns the table's columns in declaration order, or an empty list when no such table exists,
// because table_info then yields no rows. The name is spliced into the SQL inside double quotes.
QList<ColumnInfo> columnsOf(SQLite::Database &db, const QString &table)
{
    QList<ColumnInfo> out;
    SQLite::Statement s(db, "PRAGMA table_info(\"" + table.toStdString() + "\");");
    while (s.executeStep()) {
        // table_info's result columns are read by position: 1 name, 2 declared type, 3 notnull
        // flag, 4 default text, 5 pk. Column 0 is skipped.
        out.append({QString::fromStdString(s.getColumn(1).getString()),
                    QString::fromStdString(s.getColumn(2).getString()), s.getColumn(3).getInt() != 0,
                    s.getColumn(4).isNull() ? QString() : QString::fromStdString(s.getColumn(4).getString()),
                    s.getColumn(5).getInt() != 0});
    }
    return out;
}

// Returns the CREATE TABLE text SQLite stored for the table, or an empty string if there is none.
// CHECK, REFERENCES, UNIQUE and AUTOINCREMENT do not appear in table_info, so the tests search
// this text for them.
QString tableSql(SQLite::Database &db, const QString &table)
{
    SQLite::Statement s(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?;");
    s.bind(1, table.toStdString());
    return s.executeStep() ? QString::fromStdString(s.getColumn(0).getString()) : QString();
}

// The timestamp default expression as expectedColumns spells it. SQLite reports the default with
// the parentheses it was written with, and the comparison strips every parenthesis on both sides,
// so "(CAST(strftime(...)))" and kNow meet as the same text.
const QString kNow = QStringLiteral("CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)");

// What a new file must hold: name, type, NOT NULL, default, primary key.
QList<ColumnInfo> expectedColumns(const QString &table)
{
    // Entries are compared by index against table_info, so their order must be the declaration
    // order of a newly created file, not only the same set.
    if (table == QLatin1String("memo_rooms"))
        return {{"id", "INTEGER", true, {}, true},
                {"title", "TEXT", true, {}, false},
                {"profile_url", "TEXT", false, {}, false},
                {"pinned_message_id", "INTEGER", false, {}, false},
                {"notice", "TEXT", false, {}, false},
                {"is_favorite", "INTEGER", true, "0", false},
                {"is_locked", "INTEGER", true, "0", false},
                {"sort_order", "INTEGER", true, "0", false},
                {"created_at", "INTEGER", true, kNow, false},
                {"updated_at", "INTEGER", true, kNow, false}};
    if (table == QLatin1String("memo_items"))
        return {{"id", "INTEGER", true, {}, true},
                {"room_id", "INTEGER", true, {}, false},
                {"content", "TEXT", true, {}, false},
                {"type", "TEXT", true, "'text'", false},
                {"sender_id", "TEXT", false, {}, false},
                {"is_annotation", "INTEGER", true, "0", false},
                {"reactions", "TEXT", false, {}, false},
                {"created_at", "INTEGER", true, kNow, false},
                {"is_locked", "INTEGER", true, "0", false},
                {"thumbnail_path", "TEXT", false, {}, false},
                {"cloud_thumbnail_url", "TEXT", false, {}, false},
                {"metadata", "TEXT", false, {}, false}};
    if (table == QLatin1String("users"))
        return {{"id", "INTEGER", true, {}, true},
                {"email", "TEXT", true, {}, false},
                {"name", "TEXT", true, {}, false},
                {"password_hash", "TEXT", true, {}, false},
                {"created_at", "INTEGER", true, kNow, false}};
    // Any name other than the three above falls through to this list, which is the knowledge_links
    // layout.
    return {{"id", "INTEGER", true, {}, true},         {"source_id", "INTEGER", true, {}, false},
            {"target_id", "INTEGER", true, {}, false}, {"strength", "REAL", true, "1.0", false},
            {"reason", "TEXT", false, {}, false},      {"created_at", "INTEGER", true, kNow, false}};
}

// The file as each earlier version of the app left it. Columns are appended by later versions,
// so these are the new file's columns minus what each upgrade step adds.
QStringList oldSchema(int version)
{
    // SQLite accepts an expression as a column default only inside parentheses, so the same
    // expression used bare in kNow is wrapped here.
    const QString now = QStringLiteral("(") + kNow + QStringLiteral(")");
    // This is the version 1 memo_rooms. Later columns are concatenated after updated_at, so an
    // upgraded file orders them differently from a new one; the upgrade test therefore checks
    // column counts, not positions.
    QString rooms =
        "CREATE TABLE memo_rooms (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
        "profile_url TEXT NULL, pinned_message_id INTEGER NULL, created_at INTEGER NOT NULL DEFAULT " +
        now + ", updated_at INTEGER NOT NULL DEFAULT " + now;
    // Each threshold is the version whose upgrade added the column. For example, oldSchema(4)
    // gives memo_rooms eight columns: the six base ones plus notice and is_locked. The upgrade to
    // 9 brings that to 10.
    if (version >= 3)
        rooms += ", notice TEXT NULL";
    if (version >= 4)
        rooms += ", is_locked INTEGER NOT NULL DEFAULT 0 CHECK (is_locked IN (0, 1))";
    if (version >= 8)
        rooms +=
            ", is_favorite INTEGER NOT NULL DEFAULT 0 CHECK (is_favorite IN (0, 1)), sort_order INTEGER NOT "
            "NULL DEFAULT 0";
    // Only now is the CREATE statement closed, after every optional column has been appended.
    rooms += ");";
    // Version 1 memo_items already carries the cascading foreign key, so a cascade is expected to
    // work after upgrading from any version.
    QString items =
        "CREATE TABLE memo_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, room_id INTEGER NOT "
        "NULL REFERENCES memo_rooms (id) ON UPDATE CASCADE ON DELETE CASCADE, content TEXT NOT NULL, "
        "type TEXT NOT NULL DEFAULT 'text', is_annotation INTEGER NOT NULL DEFAULT 0 CHECK "
        "(is_annotation IN (0, 1)), reactions TEXT NULL, created_at INTEGER NOT NULL DEFAULT " +
        now;
    // Version 2 adds is_locked and version 7 adds sender_id. The three columns that exist only in
    // version 9 are never written here.
    if (version >= 2)
        items += ", is_locked INTEGER NOT NULL DEFAULT 0 CHECK (is_locked IN (0, 1))";
    if (version >= 7)
        items += ", sender_id TEXT NULL";
    items += ");";
    // memo_rooms is created before memo_items, so the REFERENCES target exists when the item table
    // is declared.
    QStringList sql = {rooms, items};
    // users appears from version 5 and knowledge_links from version 6, each in its current column
    // set.
    if (version >= 5)
        sql << "CREATE TABLE users (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL "
               "UNIQUE, "
               "name TEXT NOT NULL, password_hash TEXT NOT NULL, created_at INTEGER NOT NULL DEFAULT " +
                   now + ");";
    if (version >= 6)
        sql << "CREATE TABLE knowledge_links (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, source_id "
               "INTEGER NOT "
               "NULL REFERENCES memo_items (id) ON UPDATE CASCADE ON DELETE CASCADE, target_id INTEGER NOT "
               "NULL "
               "REFERENCES memo_items (id) ON UPDATE CASCADE ON DELETE CASCADE, strength REAL NOT NULL "
               "DEFAULT "
               "1.0, reason TEXT NULL, created_at INTEGER NOT NULL DEFAULT " +
                   now + ");";
    // The seed rows name only columns that exist in version 1, so the same INSERTs run for every
    // version. Explicit ids and timestamps let the upgrade test check that each value survives
    // unchanged.
    sql << "INSERT INTO memo_rooms (id, title, profile_url, created_at, updated_at) VALUES (7, 'Old room', "
           "'dots:ff112233', 1700000000, 1700000100);";
    // A non-default type 'link' and a reactions value check that values differing from the
    // defaults are carried through the upgrade.
    sql << "INSERT INTO memo_items (id, room_id, content, type, reactions, created_at) VALUES (42, 7, 'kept "
           "text', "
           "'link', '👍', 1700000050);";
    // Written last, as the version the store reads to choose which upgrade steps to run.
    sql << QStringLiteral("PRAGMA user_version = %1;").arg(version);
    return sql;
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private:
    // Replaced for every test function by init and released by cleanup.
    std::unique_ptr<TestProfile> m_profile;

    // Any query opens the file and runs creation or upgrade.
    void openStore() { await(DatabaseService::instance().database().getAllRooms()); }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup() { m_profile.reset(); }

    void newFileHasEveryColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("memo_rooms") << "memo_rooms";
        QTest::newRow("memo_items") << "memo_items";
        QTest::newRow("users") << "users";
        QTest::newRow("knowledge_links") << "knowledge_links";
    }
    // Each data row gets a new profile, so openStore creates the file from nothing. The file is
    // then read back over a separate SQLiteCpp connection.
    void newFileHasEveryColumn()
    {
        QFETCH(QString, table);
        openStore();
        SQLite::Database db(AppPaths::databasePath().toStdString());
        const QList<ColumnInfo> actual = columnsOf(db, table);
        const QList<ColumnInfo> expected = expectedColumns(table);
        // The sizes are checked first so that the indexed loop below never runs past the shorter
        // list.
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // The failure message names the column as table.column, so a mismatch shows which
            // column broke.
            const QByteArray where = (table + "." + expected[i].name).toUtf8();
            QVERIFY2(actual[i].name == expected[i].name, where);
            QVERIFY2(actual[i].type == expected[i].type, where);
            QVERIFY2(actual[i].notNull == expected[i].notNull, where);
            // Parentheses are removed from both sides, so a default written as (expr) and one
            // written as expr compare equal. The actual value is appended to the message.
            QVERIFY2(QString(actual[i].defaultValue).remove('(').remove(')') ==
                         QString(expected[i].defaultValue).remove('(').remove(')'),
                     where + " default " + actual[i].defaultValue.toUtf8());
            QVERIFY2(actual[i].pk == expected[i].pk, where);
        }
        // AUTOINCREMENT leaves no trace in table_info, so it is searched for in the stored SQL.
        // The quoted "id" matches how the creating code spells identifiers.
        QVERIFY(tableSql(db, table).contains("\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"));
    }

    void newFileConstraintsAndVersion()
    {
        openStore();
        SQLite::Database db(AppPaths::databasePath().toStdString());
        // 9 is the current version, one above the highest starting version, 8, that the upgrade
        // test uses.
        QCOMPARE(db.execAndGet("PRAGMA user_version;").getInt(), 9);
        const QString rooms = tableSql(db, "memo_rooms");
        QVERIFY(rooms.contains(R"(CHECK ("is_favorite" IN (0, 1)))"));
        QVERIFY(rooms.contains(R"(CHECK ("is_locked" IN (0, 1)))"));
        const QString items = tableSql(db, "memo_items");
        QVERIFY(items.contains(R"(CHECK ("is_annotation" IN (0, 1)))"));
        QVERIFY(items.contains(R"(CHECK ("is_locked" IN (0, 1)))"));
        QVERIFY(items.contains("REFERENCES memo_rooms (id) ON UPDATE CASCADE ON DELETE CASCADE"));
        const QString links = tableSql(db, "knowledge_links");
        // Exactly two cascading references: one for source_id and one for target_id.
        QCOMPARE(links.count("REFERENCES memo_items (id) ON UPDATE CASCADE ON DELETE CASCADE"), 2);
        QVERIFY(tableSql(db, "users").contains("UNIQUE"));
        // Tables in creation order.
        SQLite::Statement order(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                    "'sqlite_%' ORDER BY rowid;");
        QStringList names;
        while (order.executeStep())
            names << QString::fromStdString(order.getColumn(0).getString());
        QCOMPARE(names, QStringList({"memo_rooms", "memo_items", "users", "knowledge_links"}));
    }

    void flagChecksRefuseOtherValues()
    {
        openStore();
        // The file is opened read-write so the insert reaches the CHECK. A value of 2 for
        // is_favorite fails the IN (0, 1) check, and SQLiteCpp throws.
        SQLite::Database db(AppPaths::databasePath().toStdString(), SQLite::OPEN_READWRITE);
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                                 db.exec("INSERT INTO memo_rooms (title, is_favorite) VALUES ('x', 2);"));
    }

    void storeConnectionHasForeignKeysWalAndFullSync()
    {
        auto &store = DatabaseService::instance().database();
        const QStringList pragmas = await(store.worker().run<QStringList>([](SqliteWorker &w) {
            auto &db = w.db();
            return QStringList({QString::number(db.execAndGet("PRAGMA foreign_keys;").getInt()),
                                QString::fromStdString(db.execAndGet("PRAGMA journal_mode;").getString()),
                                QString::number(db.execAndGet("PRAGMA synchronous;").getInt())});
        }));
        QCOMPARE(pragmas, QStringList({"1", "wal", "2"}));
    }

    void upgradesFromEveryVersion_data()
    {
        QTest::addColumn<int>("version");
        // Rows v1 through v8 cover every version below the current 9.
        for (int v = 1; v <= 8; ++v)
            QTest::addRow("v%d", v) << v;
    }
    void upgradesFromEveryVersion()
    {
        QFETCH(int, version);
        // The service is reset before the old file is written, and init runs only after that. The
        // store therefore first opens the file in its old layout.
        DatabaseService::resetForTesting();
        {
            // The inner scope closes this connection before the store opens the same file.
            SQLite::Database db(AppPaths::databasePath().toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            for (const QString &sql : oldSchema(version))
                db.exec(sql.toStdString());
        }
        DatabaseService::instance().init();
        auto &store = DatabaseService::instance().database();

        const QList<MemoRoom> rooms = await(store.getAllRooms());
        QCOMPARE(rooms.size(), 1);
        const MemoRoom &room = rooms.first();
        QCOMPARE(room.id, 7);
        QCOMPARE(room.title, QString("Old room"));
        QCOMPARE(room.profileUrl, std::optional<QString>("dots:ff112233"));
        QCOMPARE(room.createdAt.toSecsSinceEpoch(), 1700000000);
        QCOMPARE(room.updatedAt.toSecsSinceEpoch(), 1700000100);
        // notice stays null even for versions that had the column, because the seed INSERT never
        // set it. New NOT NULL columns read back as their defaults.
        QCOMPARE(room.notice, std::nullopt);
        QCOMPARE(room.isFavorite, false);
        QCOMPARE(room.isLocked, false);
        QCOMPARE(room.sortOrder, 0);

        const QList<MemoItem> items = await(store.getItemsForRoom(7));
        QCOMPARE(items.size(), 1);
        const MemoItem &item = items.first();
        QCOMPARE(item.id, 42);
        QCOMPARE(item.content, QString("kept text"));
        QCOMPARE(item.type, QString("link"));
        QCOMPARE(item.reactions, std::optional<QString>("👍"));
        QCOMPARE(item.createdAt.toSecsSinceEpoch(), 1700000050);
        QCOMPARE(item.isLocked, false);
        QCOMPARE(item.senderId, std::nullopt);
        QCOMPARE(item.thumbnailPath, std::nullopt);
        QCOMPARE(item.cloudThumbnailUrl, std::nullopt);
        QCOMPARE(item.metadata, std::nullopt);

        SQLite::Database db(AppPaths::databasePath().toStdString());
        QCOMPARE(db.execAndGet("PRAGMA user_version;").getInt(), 9);
        // Counts rather than names, because appended columns leave an upgraded file in a different
        // order from a new one.
        QCOMPARE(columnsOf(db, "memo_rooms").size(), 10);
        QCOMPARE(columnsOf(db, "memo_items").size(), 12);
        QCOMPARE(columnsOf(db, "users").size(), 5);
        QCOMPARE(columnsOf(db, "knowledge_links").size(), 6);

        // The upgraded store works as a new one does: cascades included.
        const qint64 added = await(store.addItem(7, "after upgrade"));
        // AUTOINCREMENT issues an id above the largest one ever used, and that is 42 from the
        // seed.
        QVERIFY(added > 42);
        // Deleting the room must also remove item 42 and the new item through ON DELETE CASCADE.
        // This relies on foreign_keys being on in the store's connection.
        QCOMPARE(await(store.deleteRoom(7)), 1);
        QCOMPARE(await(store.getAllItems()).size(), 0);
    }

    // Version 8 already has every room column and every table, so the step to 9 only extends
    // memo_items.
    void versionEightGetsOnlyTheThreeItemColumns()
    {
        DatabaseService::resetForTesting();
        {
            SQLite::Database db(AppPaths::databasePath().toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            for (const QString &sql : oldSchema(8))
                db.exec(sql.toStdString());
        }
        // The layouts before the upgrade are read over a connection that is closed before the
        // store opens the file.
        QList<ColumnInfo> roomsBefore;
        QList<ColumnInfo> itemsBefore;
        {
            SQLite::Database db(AppPaths::databasePath().toStdString());
            roomsBefore = columnsOf(db, "memo_rooms");
            itemsBefore = columnsOf(db, "memo_items");
        }
        DatabaseService::instance().init();
        openStore();
        SQLite::Database db(AppPaths::databasePath().toStdString());
        const QList<ColumnInfo> roomsAfter = columnsOf(db, "memo_rooms");
        const QList<ColumnInfo> itemsAfter = columnsOf(db, "memo_items");
        QCOMPARE(roomsAfter.size(), roomsBefore.size());
        // The version 8 memo_items has nine columns, so twelve are expected afterwards.
        QCOMPARE(itemsAfter.size(), itemsBefore.size() + 3);
        QStringList added;
        // New columns are appended, so the entries past the old count are exactly the added ones,
        // in the order they were added.
        for (int i = int(itemsBefore.size()); i < itemsAfter.size(); ++i)
            added << itemsAfter[i].name;
        QCOMPARE(added, QStringList({"thumbnail_path", "cloud_thumbnail_url", "metadata"}));
    }

    void fileFromNewerAppIsRefused()
    {
        DatabaseService::resetForTesting();
        {
            SQLite::Database db(AppPaths::databasePath().toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // Version 10 is one above the current 9, as a newer build would leave it.
            db.exec("PRAGMA user_version = 10;");
        }
        DatabaseService::instance().init();
        // Any non-empty failure text passes here; the test only requires that the query is
        // refused.
        QVERIFY(!failureOf(DatabaseService::instance().database().getAllRooms()).isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
