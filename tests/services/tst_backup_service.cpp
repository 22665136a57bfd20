// Backup files: the exact export text, a round trip into the same store, bad files that must write
// nothing at all, the safety copy taken before an import, and the defaults of the reader.
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "services/BackupFormat.h"
#include "services/BackupImportJob.h"
#include "services/BackupService.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// A fixed local time fed to `Clock`, so export names, `exportedAt` values and safety-copy names
// can be compared exactly.
const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::LocalTime);

MirelDatabase &db()
{
    return DatabaseService::instance().database();
}

// The statement is copied into a `std::string` captured by value, so the worker's lambda owns its
// text; the call waits until the worker has run it.
void sql(const QString &statement)
{
    const std::string text = statement.toStdString();
    await(db().worker().run<void>([text](SqliteWorker &w) { w.db().exec(text); }));
}

// An empty array when the file cannot be opened, so a missing export shows up as a content
// mismatch.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows counted straight from the file, through a connection of its own.
QPair<int, int> countsInFile(const QString &path)
{
    // A separate read-only connection, so the counts reflect what is in the file on disk, not what
    // the service reports.
    SQLite::Database file(path.toStdString(), SQLite::OPEN_READONLY);
    const int rooms = file.execAndGet("SELECT COUNT(*) FROM memo_rooms").getInt();
    const int items = file.execAndGet("SELECT COUNT(*) FROM memo_items").getInt();
    return {rooms, items};
}

QStringList safetyCopies()
{
    // Sorting by name is chronological, since the names carry a date-time stamp of fixed width.
    return QDir(AppPaths::dataDir() + QStringLiteral("/backups"))
        .entryList({QStringLiteral("before-import-*.sqlite")}, QDir::Files, QDir::Name);
}

// Two rooms and three items with everything a backup leaves out filled in as well.
void seedStore()
{
    const QDateTime t1(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    const QDateTime t2(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::LocalTime);
    // Explicit ids let later checks and the safety-copy test refer to rooms 1 and 2 and items
    // 10–12.
    await(db().insertRoomRaw(1, QStringLiteral("독서"), std::nullopt, t1, t2, false));
    await(db().insertRoomRaw(2, QStringLiteral("여행 ✈"), QStringLiteral("waves:FF4CAF50"), t1, t2, true));
    await(db().insertItemRaw(10, 1, QStringLiteral("첫 메모"), QStringLiteral("text"), t1, false,
                             std::nullopt, QStringLiteral("/thumb/a.png"),
                             QStringLiteral("{\"title\":\"x\"}")));
    await(db().insertItemRaw(11, 2, QStringLiteral("https://example.test"), QStringLiteral("link"), t2, true,
                             QStringLiteral("❤️,👍"), std::nullopt, std::nullopt));
    await(db().insertItemRaw(12, 2, QStringLiteral("[x] 여권"), QStringLiteral("checklist"), t2, false,
                             std::nullopt, std::nullopt, std::nullopt));
    // These columns are not set by the raw insert helpers, so they are filled with plain SQL.
    sql(QStringLiteral(
        "UPDATE memo_rooms SET notice = '공지', is_locked = 1, sort_order = 7, pinned_message_id = 10 "
        "WHERE id = 1"));
    sql(QStringLiteral(
        "UPDATE memo_items SET sender_id = 'me', is_locked = 1, cloud_thumbnail_url = 'c/a.png' "
        "WHERE id = 10"));
}
} // namespace

// Each test runs on a fresh profile with the clock fixed at `kNow`. The service is built anew per
// call over the profile's shared database.
class TestBackupService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;

    // Imports bytes through a new `BackupService` and returns its success flag.
    bool import(const QByteArray &bytes) { return await(BackupService(db()).importUtf8(bytes)); }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        Clock::setSourceForTesting([]() { return kNow; });
    }
    void cleanup() { m_profile.reset(); }

    void exportOfAnEmptyStore()
    {
        // The export is named from `kNow` in milliseconds since the epoch and placed in the
        // temporary folder.
        const QString path = await(BackupService(db()).exportData());
        QCOMPARE(path,
                 QDir(AppPaths::tempDir())
                     .filePath(QStringLiteral("mirel_memo_backup_%1.json").arg(kNow.toMSecsSinceEpoch())));
        // Even an empty store writes the version, the export time with milliseconds and no zone,
        // and both arrays.
        QCOMPARE(readFile(path), QByteArray("{\"version\":\"1.0\",\"exportedAt\":\"2026-03-01T09:30:00.000\","
                                            "\"rooms\":[],\"items\":[]}"));
    }

    void exportWritesMembersInOrder()
    {
        const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
        // A title with quotes and content with a newline check JSON escaping in the exact output.
        await(db().insertRoomRaw(3, QStringLiteral("방 \"A\""), std::nullopt, t, t, true));
        await(db().insertItemRaw(4, 3, QStringLiteral("줄1\n줄2"), QStringLiteral("text"), t, true,
                                 QStringLiteral("👍"), QStringLiteral("/t.png"), QStringLiteral("{}")));
        const QByteArray text = readFile(await(BackupService(db()).exportData()));
        // Members follow a fixed order, and `profileUrl` is written as null. The item carries only
        // id, room, content, type, date, annotation flag and reactions: its thumbnail and metadata
        // do not appear.
        QCOMPARE(
            text,
            QByteArray(
                "{\"version\":\"1.0\",\"exportedAt\":\"2026-03-01T09:30:00.000\",\"rooms\":[{\"id\":3,"
                "\"title\":\"방 \\\"A\\\"\",\"profileUrl\":null,\"createdAt\":\"2026-01-02T03:04:05.000\","
                "\"updatedAt\":\"2026-01-02T03:04:05.000\",\"isFavorite\":true}],\"items\":[{\"id\":4,"
                "\"roomId\":3,\"content\":\"줄1\\n줄2\",\"type\":\"text\",\"createdAt\":"
                "\"2026-01-02T03:04:05.000\",\"isAnnotation\":true,\"reactions\":\"👍\"}]}"));
    }

    void roundTripChangesOnlyPreviews()
    {
        seedStore();
        const auto roomsBefore = await(db().getAllRooms());
        auto itemsBefore = await(db().getAllItems());
        const QString path = await(BackupService(db()).exportData());
        QVERIFY(!path.isEmpty());
        QVERIFY(await(BackupService(db()).importFile(path)));

        // Rooms compare fully equal after the import, so columns the file lacks, such as the
        // notice and lock, survive on rooms that already existed.
        QCOMPARE(await(db().getAllRooms()), roomsBefore);
        // The import drops previews: thumbnail, cloud thumbnail and metadata are cleared on the
        // expected side before comparing.
        for (MemoItem &item : itemsBefore) {
            item.thumbnailPath.reset();
            item.cloudThumbnailUrl.reset();
            item.metadata.reset();
        }
        auto itemsAfter = await(db().getAllItems());
        auto byId = [](const MemoItem &a, const MemoItem &b) { return a.id < b.id; };
        // Both lists are sorted by id so the comparison does not depend on the order `getAllItems`
        // returns.
        std::sort(itemsBefore.begin(), itemsBefore.end(), byId);
        std::sort(itemsAfter.begin(), itemsAfter.end(), byId);
        QCOMPARE(itemsAfter, itemsBefore);
        // Sender and lock of an existing item stay.
        QCOMPARE(itemsAfter[0].senderId, std::optional<QString>(QStringLiteral("me")));
        QVERIFY(itemsAfter[0].isLocked);
    }

    // Every row is a file the import must refuse as a whole. Several rows put a valid room or item
    // before the bad part, so a partial write would show up in the counts.
    void badFilesWriteNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray room = "{\"id\":50,\"title\":\"새 방\",\"createdAt\":\"2026-01-01T00:00:00.000\","
                                "\"updatedAt\":\"2026-01-01T00:00:00.000\"}";
        const QByteArray item =
            "{\"id\":60,\"roomId\":50,\"content\":\"c\",\"type\":\"text\",\"createdAt\":\"2026-01-01\"}";
        QTest::newRow("not JSON") << QByteArray("this is not json");
        QTest::newRow("truncated") << QByteArray("{\"rooms\":[" + room);
        QTest::newRow("root is a list") << QByteArray("[" + room + "]");
        QTest::newRow("rooms not a list") << QByteArray("{\"rooms\":{\"id\":1}}");
        // The first room is valid and the second lacks `createdAt`, so the whole file must be
        // rejected.
        QTest::newRow("room without createdAt")
            << QByteArray("{\"rooms\":[" + room +
                          ",{\"id\":51,\"title\":\"b\",\"updatedAt\":\"2026-01-01T00:00:00.000\"}]}");
        QTest::newRow("item with a text id")
            << QByteArray("{\"rooms\":[" + room +
                          "],\"items\":[{\"id\":\"60\",\"roomId\":50,\"content\":\"c\","
                          "\"type\":\"text\",\"createdAt\":\"2026-01-01\"}]}");
        QTest::newRow("bad date") << QByteArray(
            "{\"rooms\":[" + room +
            "],\"items\":[{\"id\":60,\"roomId\":50,"
            "\"content\":\"c\",\"type\":\"text\",\"createdAt\":\"yesterday\"}]}");
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"rooms\":[{\"id\":50,\"title\":\"\xC3\x28\","
                          "\"createdAt\":\"2026-01-01\",\"updatedAt\":\"2026-01-01\"}]}");
        // Item 60 is valid, but item 61 points at room 999, which neither the file nor the store
        // holds.
        QTest::newRow("item of a missing room") << QByteArray(
            "{\"rooms\":[" + room + "],\"items\":[" + item +
            ",{\"id\":61,\"roomId\":999,\"content\":\"c\",\"type\":\"text\",\"createdAt\":\"2026-01-01\"}]}");
        // A second room whose title is 51 characters long.
        QTest::newRow("title too long") << QByteArray(
            "{\"rooms\":[" + room + QByteArray(",{\"id\":52,\"title\":\"") + QByteArray(51, 'x') +
            "\",\"createdAt\":\"2026-01-01\",\"updatedAt\":\"2026-01-01\"}]}");
        QTest::newRow("nested too deep") << QByteArray("{\"rooms\":[" + room + "],\"x\":[[[[[[1]]]]]]}");
        // A million nested brackets, about 2 MB of input.
        QTest::newRow("a million brackets") << (QByteArray(1000000, '[') + QByteArray(1000000, ']'));
    }
    void badFilesWriteNothing()
    {
        QFETCH(QByteArray, file);
        seedStore();
        // Counted from the file before the import, then compared afterwards, so even rows the
        // service might hide would show.
        const auto before = countsInFile(db().databasePath());
        const auto roomsBefore = await(db().getAllRooms());
        ConsoleLog::Capture log;
        QVERIFY(!import(file));
        QCOMPARE(countsInFile(db().databasePath()), before);
        QCOMPARE(await(db().getAllRooms()), roomsBefore);
        // Exactly one log line is expected, starting with "Import Error: ".
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("Import Error: ")),
                 qPrintable(log.lines().first()));
    }

    void safetyCopyHoldsTheStoreBeforeImport()
    {
        seedStore();
        // Renaming room 1 shows that the import did write, while the copy taken before it must
        // still hold the old title.
        QVERIFY(import("{\"rooms\":[{\"id\":1,\"title\":\"바뀐 제목\",\"createdAt\":\"2026-01-01\","
                       "\"updatedAt\":\"2026-01-01\"}]}"));
        QCOMPARE(StoreFixturesTitle(1), QStringLiteral("바뀐 제목"));
        const QStringList copies = safetyCopies();
        // One copy, named from `kNow` down to the second.
        QCOMPARE(copies, QStringList{QStringLiteral("before-import-20260301-093000.sqlite")});
        const QString copy = AppPaths::dataDir() + QStringLiteral("/backups/") + copies.first();
        SQLite::Database file(copy.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(QString::fromStdString(file.execAndGet("PRAGMA integrity_check").getString()),
                 QStringLiteral("ok"));
        QCOMPARE(
            QString::fromStdString(file.execAndGet("SELECT title FROM memo_rooms WHERE id = 1").getString()),
            QStringLiteral("독서"));
        // The copy holds the seeded two rooms and three items, and passes SQLite's integrity
        // check.
        QCOMPARE(countsInFile(copy), qMakePair(2, 3));
    }

    void onlyTheNewestFiveSafetyCopiesStay()
    {
        QDateTime now = kNow;
        // The lambda reads `now` by reference, so each advance of one second changes the time the
        // next import sees.
        Clock::setSourceForTesting([&now]() { return now; });
        for (int i = 0; i < 7; ++i) {
            QVERIFY(import("{\"rooms\":[]}"));
            now = now.addSecs(1);
        }
        QStringList expected;
        // Seven imports at seconds 00 to 06 leave only 02 to 06, the newest five; `arg` pads each
        // second to two digits.
        for (int s = 2; s < 7; ++s)
            expected
                << QStringLiteral("before-import-20260301-0930%1.sqlite").arg(s, 2, 10, QLatin1Char('0'));
        QCOMPARE(safetyCopies(), expected);
        // Two imports within one second keep both copies.
        QVERIFY(import("{\"rooms\":[]}"));
        QVERIFY(import("{\"rooms\":[]}"));
        QVERIFY(safetyCopies().contains(QStringLiteral("before-import-20260301-093007-2.sqlite")));
    }

    void readerDefaults()
    {
        // Dates without fractions, with microseconds and a space, with a trailing "Z", or as a
        // bare date are all accepted. Null flags and reactions read as defaults, and an unknown
        // version is still accepted.
        QVERIFY(import(
            "{\"rooms\":[{\"id\":5,\"title\":\"a\",\"profileUrl\":null,\"createdAt\":\"2026-01-01T10:00:00\","
            "\"updatedAt\":\"2026-01-01 10:00:00.123456\",\"isFavorite\":null},"
            "{\"id\":6,\"title\":\"b\",\"createdAt\":\"2026-01-01T10:00:00Z\",\"updatedAt\":\"2026-01-01\"}],"
            "\"items\":[{\"id\":7,\"roomId\":5,\"content\":\"x\",\"type\":\"text\",\"createdAt\":\"2026-01-"
            "01\","
            "\"isAnnotation\":null,\"reactions\":null}],\"version\":\"9.9\"}"));
        const auto rooms = await(db().getAllRooms());
        QCOMPARE(rooms.size(), 2);
        // Both rooms come in without favourite, notice or lock.
        for (const MemoRoom &r : rooms) {
            QVERIFY(!r.isFavorite);
            QVERIFY(!r.notice);
            QVERIFY(!r.isLocked);
        }
        const auto items = await(db().getAllItems());
        QCOMPARE(items.size(), 1);
        QVERIFY(!items[0].isAnnotation);
        QVERIFY(!items[0].reactions);
        QVERIFY(!items[0].senderId);
        // "rooms" and "items" may be absent or null.
        QVERIFY(import("{}"));
        QVERIFY(import("{\"rooms\":null,\"items\":null}"));
    }

    void noticesAreNotRestored()
    {
        seedStore();
        const QString path = await(BackupService(db()).exportData());
        const QByteArray file = readFile(path);
        QVERIFY(!file.contains("공지"));
        // A second, empty profile: the export file lives in the first one's temporary folder.
        auto first = std::move(m_profile);
        const QByteArray kept = readFile(path);
        first.reset();
        m_profile = std::make_unique<TestProfile>();
        // Importing into an empty store restores all rows, but not the notice, lock or pinned
        // message, which the export leaves out.
        QVERIFY(await(BackupService(db()).importUtf8(kept)));
        const auto rooms = await(db().getAllRooms());
        QCOMPARE(rooms.size(), 2);
        for (const MemoRoom &r : rooms) {
            QVERIFY(!r.notice);
            QVERIFY(!r.isLocked);
            QVERIFY(!r.pinnedMessageId);
        }
        QCOMPARE(await(db().getAllItems()).size(), 3);
    }

    void oversizedFileIsRefusedUnread()
    {
        // A path inside the test profile for the oversized file.
        const QString path = m_profile->path(QStringLiteral("huge.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sparse: the size is there without the bytes, which would take half a gigabyte to read.
        QVERIFY(f.resize(BackupService::MaxImportBytes + 1));
        f.close();
        ConsoleLog::Capture log;
        QVERIFY(!await(BackupService(db()).importFile(path)));
        // The size check happens before any safety copy is taken, and its message is the only log
        // line.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Import Error: the file is larger than 512 MiB")});
        QVERIFY(safetyCopies().isEmpty());
        // A missing file is refused as well.
        QVERIFY(!await(BackupService(db()).importFile(m_profile->path(QStringLiteral("missing.json")))));
    }

    void exportFailureGivesAnEmptyPath()
    {
        // The temporary folder is a file: nothing can be written there.
        const QString blocked = m_profile->path(QStringLiteral("not-a-folder"));
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The temporary folder now points at a plain file, so no export can be written there.
        AppPaths::setTempDir(blocked);
        ConsoleLog::Capture log;
        // A failed export returns an empty path and logs exactly one line starting with "Export
        // Error: ".
        QCOMPARE(await(BackupService(db()).exportData()), QString());
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("Export Error: ")));
    }

private:
    // Returns the stored title of the room with this id, or an empty string when no such room
    // exists.
    static QString StoreFixturesTitle(qint64 id)
    {
        for (const MemoRoom &r : await(db().getAllRooms()))
            if (r.id == id)
                return r.title;
        return {};
    }
};

QTEST_MAIN(TestBackupService)
#include "tst_backup_service.moc"
