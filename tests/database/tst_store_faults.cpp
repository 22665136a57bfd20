// A store file that cannot be used is refused with its reason and left exactly as it was; a file
// locked by another program is waited for, and every operation of a start-up still lands.
#include "core/AppPaths.h"
#include "database/MirelDatabase.h"
#include "database/StoreHealth.h"
#include "database/StoreOpenError.h"
#include "database/connection/SqliteWorker.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {
// SHA-256 of the whole file, or an empty array when it cannot be opened. A digest taken before and
// after shows that no byte changed.
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The file is truncated first, so nothing of an earlier file survives past the written bytes.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A complete current store with one room and some items, made by the app itself elsewhere.
QByteArray healthyStoreBytes(const QString &scratchDir)
{
    const QString path = scratchDir + QStringLiteral("/healthy.sqlite");
    {
        MirelDatabase db(path, scratchDir);
        MemoRoomsCompanion room = MemoRoomsCompanion::insert(QStringLiteral("room"));
        const qint64 id = await(db.createRoom(room));
        for (int i = 0; i < 200; ++i)
            await(db.addItem(id, QStringLiteral("item %1 ").arg(i).repeated(20)));
    }
    {
        // Opened only after the inner scope has closed the MirelDatabase.
        SQLite::Database plain(path.toStdString(), SQLite::OPEN_READWRITE);
        // The checkpoint moves the WAL contents into the main file, and DELETE mode drops the -wal
        // file. The bytes read below then hold the whole store.
        plain.exec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;");
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString failureOf(QFuture<QList<MemoRoom>> f)
{
    try {
        await(f);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
} // namespace

class TestStoreFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    MirelDatabase &db() { return DatabaseService::instance().database(); }
    QString storePath() const { return AppPaths::databasePath(); }

    // Shortens every wait so the lock tests finish in seconds. The 300 ms notice falls well inside
    // the 600 ms hold used below.
    void fastBusyPolicy()
    {
        SqliteWorker::BusyPolicy policy;
        policy.busyTimeout = std::chrono::milliseconds(50);
        policy.firstPause = std::chrono::milliseconds(20);
        policy.longestPause = std::chrono::milliseconds(100);
        policy.busyNoticeAfter = std::chrono::milliseconds(300);
        db().worker().setBusyPolicy(policy);
    }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(false); }
    void cleanup() { m_profile.reset(); }

    // Each row gives a fixture, the expected error Kind, and text the failure must contain. An
    // empty text matches any message, because contains("") is always true.
    void unusableFileIsRefusedUntouched_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        using K = StoreOpenError::Kind;
        QTest::newRow("text, not a database") << "garbage" << int(K::Damaged) << "";
        QTest::newRow("cut inside the header") << "header" << int(K::Damaged) << "";
        QTest::newRow("cut after the schema page") << "truncated" << int(K::Damaged) << "";
        QTest::newRow("a folder in its place") << "folder" << int(K::CannotOpen) << "";
        QTest::newRow("newer schema") << "newer" << int(K::NewerSchema) << "schema 12";
        QTest::newRow("version 0, another app's tables")
            << "foreign" << int(K::Unrecognised) << "unknown table notes";
        QTest::newRow("version 0, a column missing")
            << "lacking" << int(K::Unrecognised) << "memo_items lacks metadata";
    }
    void unusableFileIsRefusedUntouched()
    {
        QFETCH(QString, fixture);
        QFETCH(int, kind);
        QFETCH(QString, says);
        const QString path = storePath();
        if (fixture == "garbage") {
            writeBytes(path, QByteArray("these are my notes, not a database\n").repeated(100));
        } else if (fixture == "header" || fixture == "truncated") {
            const QByteArray healthy = healthyStoreBytes(m_profile->tempDir());
            QVERIFY(healthy.size() > 8 * 4096);
            writeBytes(path, healthy.left(fixture == "header" ? 60 : 4096));
        } else if (fixture == "folder") {
            // A directory standing where the store file should be.
            QVERIFY(QDir().mkpath(path));
        } else {
            // The remaining fixtures are valid SQLite files. The "lacking" one has every current
            // column except memo_items.metadata, plus a room row, and its user_version stays 0.
            SQLite::Database side(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (fixture == "newer")
                side.exec("PRAGMA user_version = 12;");
            else if (fixture == "foreign")
                side.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);");
            else
                side.exec(
                    "CREATE TABLE memo_rooms (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
                    "profile_url TEXT, pinned_message_id INTEGER, notice TEXT, is_favorite INTEGER NOT NULL "
                    "DEFAULT 0, is_locked INTEGER NOT NULL DEFAULT 0, sort_order INTEGER NOT NULL DEFAULT 0, "
                    "created_at INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL DEFAULT 0);"
                    "CREATE TABLE memo_items (id INTEGER PRIMARY KEY AUTOINCREMENT, room_id INTEGER NOT "
                    "NULL, content TEXT NOT NULL, type TEXT NOT NULL DEFAULT 'text', sender_id TEXT, "
                    "is_annotation INTEGER NOT NULL DEFAULT 0, reactions TEXT, created_at INTEGER NOT NULL "
                    "DEFAULT 0, is_locked INTEGER NOT NULL DEFAULT 0, thumbnail_path TEXT, "
                    "cloud_thumbnail_url TEXT);"
                    "INSERT INTO memo_rooms (title) VALUES ('kept');");
        }
        // Taken before init, so any write made during opening would show up as a changed digest.
        const QByteArray before = digestOf(path);

        DatabaseService::instance().init();
        // Every query is refused, also the ones after the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString failure = failureOf(db().getAllRooms());
            QVERIFY2(!failure.isEmpty(), "the file was accepted");
            QVERIFY2(failure.contains(says), qPrintable(failure));
        }
        StoreHealth *health = db().health();
        // Retried, since the health object may not yet hold the error when the refused query
        // returns.
        QTRY_VERIFY(health->openError().has_value());
        QCOMPARE(int(health->openError()->kind()), kind);
        QCOMPARE(health->openError()->path(), path);
        if (fixture == "newer")
            QCOMPARE(health->openError()->fileVersion(), 12);

        // The service is torn down before the file is compared, so no open connection stands
        // between the check and the file.
        DatabaseService::resetForTesting();
        QCOMPARE(digestOf(path), before);
        // For fixtures SQLite can read, the version is also left unchanged. In particular it is
        // not stamped to the current 9.
        if (fixture != "folder" && fixture != "garbage" && fixture != "header" && fixture != "truncated") {
            SQLite::Database side(path.toStdString(), SQLite::OPEN_READONLY);
            QCOMPARE(side.execAndGet("PRAGMA user_version;").getInt(), fixture == "newer" ? 12 : 0);
        }
    }

    // The counterpart of the "lacking" row: with every table and column present, version 0 is
    // accepted and the data is read.
    void versionZeroWithExactlyOurTablesIsTaken()
    {
        // A current file whose version was lost: the tables are ours, column for column.
        const QByteArray healthy = healthyStoreBytes(m_profile->tempDir());
        writeBytes(storePath(), healthy);
        {
            SQLite::Database side(storePath().toStdString(), SQLite::OPEN_READWRITE);
            side.exec("PRAGMA user_version = 0;");
        }
        DatabaseService::instance().init();
        QCOMPARE(await(db().getAllRooms()).size(), 1);
        QCOMPARE(await(db().getAllItems()).size(), 200);
        // No error may be recorded even though the version on disk was 0.
        QVERIFY(!db().health()->openError());
    }

    void doubleQuotedNamesNeverBecomeText()
    {
        DatabaseService::instance().init();
        await(db().getAllRooms());
        // With double-quoted strings allowed, a column the file lacks would read back as its name.
        auto query = db().worker().run<std::string>([](SqliteWorker &w) {
            return w.db().execAndGet("SELECT \"no_such_column\" FROM \"memo_rooms\";").getString();
        });
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, await(query));
    }

    // A RoomProvider on a fresh store is expected to seed the default rooms, each with one item.
    // The test checks that every one of those writes lands after the lock is released.
    void lockedStoreIsWaitedForAndStartUpCompletes()
    {
        // The store exists and another program holds its write lock (a backup tool, say).
        DatabaseService::instance().init();
        await(db().getAllRooms());
        fastBusyPolicy();
        SQLite::Database holder(storePath().toStdString(), SQLite::OPEN_READWRITE);
        // IMMEDIATE takes the write lock at once. Other connections can still read but cannot
        // write until COMMIT.
        holder.exec("BEGIN IMMEDIATE;");

        auto rooms = std::make_unique<RoomProvider>();
        StoreHealth *health = db().health();
        QTRY_VERIFY_WITH_TIMEOUT(health->isBusy(), 5000);
        QVERIFY(!rooms->isReady());
        // Held well past SQLite's own busy timeout of a single attempt.
        QTest::qWait(600);
        holder.exec("COMMIT;");

        // The timeout is generous because the store retries with growing pauses, up to
        // longestPause, after the lock is released.
        QTRY_VERIFY_WITH_TIMEOUT(rooms->isReady(), 10000);
        QTRY_VERIFY(!health->isBusy());
        // Counting rooms and then one item per room shows that no write of the start-up was lost
        // while it waited.
        QCOMPARE(rooms->rooms().size(), RoomProvider::defaultRooms().size());
        for (const MemoRoom &r : rooms->rooms())
            QCOMPARE(await(db().getItemsForRoom(r.id)).size(), 1);
    }

    void fileLockedBeforeItOpensIsWaitedFor()
    {
        // Locked for reading too: the open itself has to wait.
        {
            SQLite::Database make(storePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // DELETE journal mode is needed here: in WAL mode an exclusive transaction does not
            // keep readers out, so the open would not have to wait. The table is created and
            // dropped to write real content to the file.
            make.exec("PRAGMA journal_mode = DELETE; CREATE TABLE t (x); DROP TABLE t;");
        }
        SQLite::Database holder(storePath().toStdString(), SQLite::OPEN_READWRITE);
        // EXCLUSIVE in DELETE mode blocks every other connection, reads included, until COMMIT.
        holder.exec("BEGIN EXCLUSIVE;");
        DatabaseService::instance().init();
        fastBusyPolicy();
        QFuture<QList<MemoRoom>> rooms = db().getAllRooms();
        QTRY_VERIFY_WITH_TIMEOUT(db().health()->isBusy(), 5000);
        QVERIFY(!rooms.isFinished());
        holder.exec("COMMIT;");
        // The store holds no rooms yet, so the waiting read returns an empty list.
        QCOMPARE(await(rooms).size(), 0);
        QTRY_VERIFY(!db().health()->isBusy());
        QVERIFY(!db().health()->openError());
    }

    void closingGivesUpOnALockThatStays()
    {
        DatabaseService::instance().init();
        await(db().getAllRooms());
        fastBusyPolicy();
        SQLite::Database holder(storePath().toStdString(), SQLite::OPEN_READWRITE);
        holder.exec("BEGIN IMMEDIATE;");
        // This write is queued behind the held lock and keeps retrying.
        QFuture<qint64> write = db().createRoom(MemoRoomsCompanion::insert(QStringLiteral("waits")));
        QTRY_VERIFY_WITH_TIMEOUT(db().health()->isBusy(), 5000);
        QElapsedTimer timer;
        timer.start();
        DatabaseService::resetForTesting();
        // The reset must abandon the retrying write rather than wait out the lock, so it has to
        // return within three seconds.
        QVERIFY(timer.elapsed() < 3000);
        // The abandoned write ends with the SQLite exception, which QFuture rethrows from
        // waitForFinished.
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, write.waitForFinished());
    }
};

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_store_faults.moc"
