// Power loss at random moments, simulated below SQLite (support/CrashVfs): whatever the store
// acknowledged survives whole, operations of several statements are all there or not at all,
// upgrades stop at a whole step, and the file passes its integrity check. The same run with
// synchronous=OFF loses acknowledged writes, which shows the simulation can catch a store that
// acknowledges too early.
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "support/Await.h"
#include "support/CrashVfs.h"

#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <random>

namespace {

// What the store acknowledged, to be found after the crash.
struct Acknowledged
{
    QMap<qint64, std::pair<qint64, QString>> items; // id -> room, content
    QStringList rooms;                              // titles
    // A transfer that was under way at the crash may have landed without its answer (the sync
    // went through, a write after it did not): item -> the room it was going to.
    QMap<qint64, qint64> inFlightTransfer;
};

// Rooms created with their seeds in one operation, acknowledged or not: title -> seeds.
const QMap<QString, QStringList> kSeeded = {
    {"A", {"seed a1", "seed a2"}}, {"C", {"seed c"}}, {"E", {"seed e"}}};

// Runs the script until the store refuses (the crash) and records every acknowledged result.
void runScript(MirelDatabase &db, Acknowledged &ack)
{
    QMap<QString, qint64> roomIds;
    auto seeded = [&](const QString &title) {
        const qint64 id =
            await(db.createRoomWithSeed(MemoRoomsCompanion::insert(title), kSeeded.value(title)));
        roomIds[title] = id;
        ack.rooms << title;
        const QList<MemoItem> seeds = await(db.getItemsForRoom(id));
        for (const MemoItem &i : seeds)
            ack.items[i.id] = {id, i.content};
    };
    auto plain = [&](const QString &title) {
        roomIds[title] = await(db.createRoom(MemoRoomsCompanion::insert(title)));
        ack.rooms << title;
    };
    auto add = [&](const QString &room, const QString &content) {
        const qint64 id = await(db.addItem(roomIds[room], content));
        ack.items[id] = {roomIds[room], content};
        return id;
    };
    seeded("A");
    plain("B");
    for (int block = 0; block < 3; ++block) {
        const qint64 first = add("A", QStringLiteral("note %1 first").arg(block));
        const qint64 second = add("A", QStringLiteral("note %1 second ").arg(block).repeated(40));
        for (int i = 0; i < 4; ++i)
            add("B", QStringLiteral("b %1.%2").arg(block).arg(i));
        const qint64 copy = await(db.copyItem(first, roomIds["B"]));
        ack.items[copy] = {roomIds["B"], ack.items[first].second};
        ack.inFlightTransfer[second] = roomIds["B"];
        await(db.transferItem(second, roomIds["B"]));
        ack.items[second].first = roomIds["B"];
        ack.inFlightTransfer.remove(second);
        if (block == 0)
            seeded("C");
        if (block == 1)
            seeded("E");
    }
}

// A file as the first version of the app left it, with a room and an item.
void writeVersionOne(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE memo_rooms (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
        "profile_url TEXT NULL, pinned_message_id INTEGER NULL, created_at INTEGER NOT NULL DEFAULT 0, "
        "updated_at INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE memo_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, room_id INTEGER NOT NULL "
        "REFERENCES memo_rooms (id) ON UPDATE CASCADE ON DELETE CASCADE, content TEXT NOT NULL, type TEXT "
        "NOT NULL DEFAULT 'text', is_annotation INTEGER NOT NULL DEFAULT 0, reactions TEXT NULL, "
        "created_at INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO memo_rooms (id, title) VALUES (7, 'Old room');"
        "INSERT INTO memo_items (id, room_id, content) VALUES (42, 7, 'kept text');"
        "PRAGMA user_version = 1;");
}

int columnCount(SQLite::Database &db, const char *table)
{
    return db.execAndGet(std::string("SELECT COUNT(*) FROM pragma_table_info('") + table + "');").getInt();
}

// The columns a file has at each version, as the upgrade steps add them.
std::pair<int, int> columnsAtVersion(int v)
{
    const int rooms = 6 + (v >= 3) + (v >= 4) + 2 * (v >= 8);
    const int items = 7 + (v >= 2) + (v >= 7) + 3 * (v >= 9);
    return {rooms, items};
}

struct RoundResult
{
    bool crashed = false;
    QStringList lost;     // acknowledged but missing
    QStringList problems; // integrity or atomicity broken
};

} // namespace

class TestPowerLoss : public QObject
{
    Q_OBJECT

private:
    int m_scriptOperations = 0;
    int m_upgradeOperations = 0;
    int m_unsyncedOperations = 0;

    // One round: fresh file, crash armed at `crashAt`, script, then the disk examined.
    RoundResult operationsRound(int crashAt, bool tear, std::uint32_t seed, bool syncOff,
                                int *operations = nullptr)
    {
        RoundResult result;
        QTemporaryDir dir;
        const QString path = dir.filePath("mirel_vault.sqlite");
        Acknowledged ack;
        CrashVfs::install();
        {
            MirelDatabase db(path, dir.filePath("tmp"));
            await(db.getAllRooms()); // creates the file before the crash is armed
            if (syncOff)
                await(
                    db.worker().run<void>([](SqliteWorker &w) { w.db().exec("PRAGMA synchronous = OFF;"); }));
            CrashVfs::armCrash(crashAt, tear, seed);
            try {
                runScript(db, ack);
            } catch (const std::exception &) {
                // The crash: the store refuses from here on.
            }
            result.crashed = CrashVfs::hasCrashed();
            if (operations)
                *operations = CrashVfs::operationCount();
        }
        CrashVfs::reset();
        CrashVfs::uninstall();

        SQLite::Database disk(path.toStdString(), SQLite::OPEN_READWRITE);
        const std::string integrity = disk.execAndGet("PRAGMA integrity_check;").getString();
        if (integrity != "ok")
            result.problems << QStringLiteral("integrity: ") + QString::fromStdString(integrity);
        for (auto it = ack.items.cbegin(); it != ack.items.cend(); ++it) {
            SQLite::Statement s(disk, "SELECT room_id, content FROM memo_items WHERE id = ?;");
            s.bind(1, static_cast<int64_t>(it.key()));
            if (!s.executeStep())
                result.lost << QStringLiteral("item %1").arg(it.key());
            else if ((s.getColumn(0).getInt64() != it->first &&
                      s.getColumn(0).getInt64() != ack.inFlightTransfer.value(it.key(), -1)) ||
                     QString::fromStdString(s.getColumn(1).getString()) != it->second)
                result.lost << QStringLiteral("item %1 (in room %2, not %3)")
                                   .arg(it.key())
                                   .arg(s.getColumn(0).getInt64())
                                   .arg(it->first);
        }
        for (const QString &title : ack.rooms) {
            SQLite::Statement s(disk, "SELECT COUNT(*) FROM memo_rooms WHERE title = ?;");
            s.bind(1, title.toStdString());
            if (!s.executeStep() || s.getColumn(0).getInt() != 1)
                result.lost << QStringLiteral("room ") + title;
        }
        // Whole or nothing, acknowledged or not: a seeded room has exactly its seeds.
        SQLite::Statement rooms(disk, "SELECT id, title FROM memo_rooms;");
        while (rooms.executeStep()) {
            const QString title = QString::fromStdString(rooms.getColumn(1).getString());
            if (!kSeeded.contains(title))
                continue;
            SQLite::Statement s(disk,
                                "SELECT content FROM memo_items WHERE room_id = ? ORDER BY id LIMIT 2;");
            s.bind(1, rooms.getColumn(0).getInt64());
            QStringList seeds;
            while (s.executeStep() && seeds.size() < kSeeded.value(title).size())
                seeds << QString::fromStdString(s.getColumn(0).getString());
            if (seeds != kSeeded.value(title))
                result.problems << QStringLiteral("room %1 without its seed").arg(title);
        }
        // A transfer never leaves an item in two rooms or none; a copy is made at most once.
        SQLite::Statement copies(disk,
                                 "SELECT content, COUNT(*) FROM memo_items WHERE content LIKE 'note % first' "
                                 "GROUP BY content HAVING COUNT(*) > 2;");
        if (copies.executeStep())
            result.problems << QStringLiteral("copied twice: ") +
                                   QString::fromStdString(copies.getColumn(0).getString());
        return result;
    }

    RoundResult upgradeRound(int crashAt, bool tear, std::uint32_t seed, int *operations = nullptr)
    {
        RoundResult result;
        QTemporaryDir dir;
        const QString path = dir.filePath("mirel_vault.sqlite");
        writeVersionOne(path);
        CrashVfs::install();
        CrashVfs::armCrash(crashAt, tear, seed);
        {
            MirelDatabase db(path, dir.filePath("tmp"));
            try {
                await(db.getAllRooms()); // the upgrade runs at the first query
            } catch (const std::exception &) {
            }
            result.crashed = CrashVfs::hasCrashed();
            if (operations)
                *operations = CrashVfs::operationCount();
        }
        CrashVfs::reset();
        CrashVfs::uninstall();
        {
            SQLite::Database disk(path.toStdString(), SQLite::OPEN_READWRITE);
            const std::string integrity = disk.execAndGet("PRAGMA integrity_check;").getString();
            if (integrity != "ok")
                result.problems << QStringLiteral("integrity: ") + QString::fromStdString(integrity);
            const int version = disk.execAndGet("PRAGMA user_version;").getInt();
            const auto [rooms, items] = columnsAtVersion(version);
            if (columnCount(disk, "memo_rooms") != rooms || columnCount(disk, "memo_items") != items)
                result.problems << QStringLiteral("version %1 with the columns of another step").arg(version);
            if (disk.execAndGet("SELECT COUNT(*) FROM memo_items WHERE id = 42 AND content = 'kept text';")
                    .getInt() != 1)
                result.lost << QStringLiteral("the old item");
        }
        // The next start finishes the upgrade.
        MirelDatabase again(path, dir.filePath("tmp"));
        try {
            if (await(again.getItemsForRoom(7)).size() != 1)
                result.lost << QStringLiteral("the old item after the upgrade");
        } catch (const std::exception &e) {
            result.problems << QStringLiteral("reopen failed: ") + QString::fromUtf8(e.what());
        }
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Measure the whole runs once, to spread the crash points over them.
        const RoundResult clean = operationsRound(0, false, 1, false, &m_scriptOperations);
        QVERIFY(!clean.crashed);
        QVERIFY2(clean.lost.isEmpty() && clean.problems.isEmpty(),
                 qPrintable((clean.lost + clean.problems).join(", ")));
        const RoundResult upgrade = upgradeRound(0, false, 1, &m_upgradeOperations);
        QVERIFY(upgrade.lost.isEmpty() && upgrade.problems.isEmpty());
        const RoundResult unsynced = operationsRound(0, false, 1, true, &m_unsyncedOperations);
        QVERIFY(unsynced.lost.isEmpty() && unsynced.problems.isEmpty());
        QVERIFY(m_scriptOperations > 50);
        QVERIFY(m_upgradeOperations > 8);
        qInfo("a whole script takes %d writes and syncs (%d without syncing), an upgrade from version 1 %d",
              m_scriptOperations, m_unsyncedOperations, m_upgradeOperations);
    }

    void acknowledgedOperationsSurviveEveryCrash()
    {
        std::mt19937 random(20261215);
        int crashed = 0;
        for (int round = 0; round < 120; ++round) {
            const int at = std::uniform_int_distribution<int>(1, m_scriptOperations)(random);
            const bool tear = round % 2 == 1;
            const RoundResult r = operationsRound(at, tear, random(), false);
            crashed += r.crashed;
            QVERIFY2(r.lost.isEmpty() && r.problems.isEmpty(),
                     qPrintable(QStringLiteral("round %1, crash at %2%3: ")
                                    .arg(round)
                                    .arg(at)
                                    .arg(tear ? " (torn)" : "") +
                                (r.lost + r.problems).join(", ")));
        }
        QCOMPARE(crashed, 120);
    }

    void upgradesStopAtAWholeStep()
    {
        std::mt19937 random(7);
        for (int round = 0; round < 60; ++round) {
            const int at = std::uniform_int_distribution<int>(1, m_upgradeOperations)(random);
            const RoundResult r = upgradeRound(at, round % 2 == 1, random());
            QVERIFY(r.crashed);
            QVERIFY2(r.lost.isEmpty() && r.problems.isEmpty(),
                     qPrintable(QStringLiteral("round %1, crash at %2: ").arg(round).arg(at) +
                                (r.lost + r.problems).join(", ")));
        }
    }

    void withoutSyncAcknowledgedWritesAreLost()
    {
        // The same rounds with synchronous=OFF: the store acknowledges writes that never reached
        // the disk, and the simulated power loss takes them.
        std::mt19937 random(20261215);
        int losing = 0;
        for (int round = 0; round < 20; ++round) {
            const int at = std::uniform_int_distribution<int>(1, m_unsyncedOperations)(random);
            const RoundResult r = operationsRound(at, false, random(), true);
            if (!r.lost.isEmpty())
                ++losing;
        }
        qInfo("with synchronous=OFF, %d of 20 rounds lost acknowledged writes", losing);
        QVERIFY(losing > 0);
    }
};

QTEST_GUILESS_MAIN(TestPowerLoss)
#include "tst_power_loss.moc"
