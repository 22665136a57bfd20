// The store's room and item operations against a real SQLite file.
#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "database/MirelDatabase.h"
#include "database/StoreErrors.h"
#include "database/connection/SqliteWorker.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Tests of the store's room and item operations, each run against the database reached through
// DatabaseService. init builds a new TestProfile before every test and cleanup destroys it. Tests
// such as the title-length one count rows from zero, so they rely on each profile starting with an
// empty store.
class TestStoreOperations : public QObject
{
    Q_OBJECT

private:
    // Held in a unique_ptr so that cleanup can destroy the profile between tests and init can
    // replace it.
    std::unique_ptr<TestProfile> m_profile;
    MirelDatabase &db() { return DatabaseService::instance().database(); }

    // Returns the id of the new room, which later calls use as a foreign key.
    qint64 room(const QString &title) { return StoreFixtures::makeRoom(title); }
    MemoItem item(qint64 id) { return StoreFixtures::findItem(id); }
    MemoRoom roomById(qint64 id) { return StoreFixtures::findRoom(id); }
    // A string with no offset parses as local time, which matches the time spec the store gives
    // back, so the parsed values compare equal to values read back from the store.
    static QDateTime at(const QString &iso) { return QDateTime::fromString(iso, Qt::ISODateWithMs); }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup() { m_profile.reset(); }

    // The expected order is C (favourite, now), then A (favourite, a day old), then B (not
    // favourite, now). B is newer than A yet comes last, so the favourite flag outranks recency,
    // and recency orders the rooms within each group.
    void roomsComeFavouritesFirstThenLatestActivity()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // isFavorite and updatedAt are set on the companion directly, so the order depends only on
        // these values and not on when each insert ran.
        auto make = [this](const QString &title, bool favourite, const QDateTime &updated) {
            MemoRoomsCompanion c = MemoRoomsCompanion::insert(title);
            c.isFavorite = favourite;
            c.updatedAt = updated;
            return await(db().createRoom(c));
        };
        make("A", true, now.addDays(-1));
        make("B", false, now);
        make("C", true, now);
        QStringList titles;
        for (const MemoRoom &r : await(db().getAllRooms()))
            titles << r.title;
        QCOMPARE(titles, QStringList({"C", "A", "B"}));
    }

    void newRoomTakesColumnDefaults()
    {
        const qint64 id = room("Only a title");
        const MemoRoom r = roomById(id);
        QCOMPARE(r.isFavorite, false);
        QCOMPARE(r.isLocked, false);
        QCOMPARE(r.sortOrder, 0);
        QCOMPARE(r.profileUrl, std::nullopt);
        QCOMPARE(r.notice, std::nullopt);
        QCOMPARE(r.pinnedMessageId, std::nullopt);
        // A tolerance of a few seconds, because times are stored in whole seconds and the test
        // itself takes time.
        QVERIFY(qAbs(r.createdAt.secsTo(QDateTime::currentDateTime())) < 5);
    }

    // Rows test the boundaries 0, 1, 50 and 51; the limit is inclusive at 50.
    void titleLengthIsValidatedBeforeWriting_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one") << "x" << true;
        QTest::newRow("50") << QString(50, 'a') << true;
        QTest::newRow("51") << QString(51, 'a') << false;
        // An emoji outside the basic plane counts two code units: 49 + 2 = 51.
        QTest::newRow("49 + emoji") << QString(49, 'a') + QString::fromUtf8("🚀") << false;
        // 48 + 2 = 50 code units, which is accepted. So the limit is measured in UTF-16 units, as
        // QString::size counts them, and not in visible characters.
        QTest::newRow("48 + emoji") << QString(48, 'a') + QString::fromUtf8("🚀") << true;
    }
    // A rejected title must raise InvalidDataError, and an accepted one must not throw.
    void titleLengthIsValidatedBeforeWriting()
    {
        QFETCH(QString, title);
        QFETCH(bool, accepted);
        MemoRoomsCompanion c = MemoRoomsCompanion::insert(title);
        c.updatedAt = Clock::now();
        bool invalid = false;
        try {
            await(db().createRoom(c));
        } catch (const InvalidDataError &) {
            invalid = true;
        }
        QCOMPARE(invalid, !accepted);
        // A rejected title leaves zero rooms, so the check runs before anything is written. An
        // accepted one leaves exactly one room.
        QCOMPARE(await(db().getAllRooms()).size(), accepted ? 1 : 0);
    }

    // Each malformed call must throw InvalidDataError: a 51-unit title on update, and empty room
    // and item companions. An item companion that has a room but no content is rejected too. The
    // final checks show that none of these calls wrote anything.
    void invalidWritesChangeNothing()
    {
        const qint64 id = room("Keep");
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(db().updateRoom(id, QString(51, 'x'))));
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(db().createRoom(MemoRoomsCompanion())));
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(db().addItemCompanion(MemoItemsCompanion())));
        MemoItemsCompanion noContent;
        noContent.roomId = id;
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(db().addItemCompanion(noContent)));
        QCOMPARE(roomById(id).title, QString("Keep"));
        QCOMPARE(await(db().getAllItems()).size(), 0);
    }

    void updatesWriteOnlyWhatIsGiven()
    {
        const qint64 id = room("Room");
        // std::nullopt for the title means "leave as is". The returned value is the number of rows
        // changed, here 1.
        QVERIFY(await(db().updateRoom(id, std::nullopt, QString("공지"))) == 1);
        // Captured after the first notice update, so that the check below can show that a later
        // notice-only update leaves updatedAt alone.
        const QDateTime updated = roomById(id).updatedAt;
        QCOMPARE(roomById(id).notice, std::optional<QString>("공지"));
        // An empty notice is stored as the empty text: that is how a notice is removed.
        QCOMPARE(await(db().updateRoom(id, std::nullopt, QString(""))), 1);
        QCOMPARE(roomById(id).notice, std::optional<QString>(""));
        QCOMPARE(roomById(id).title, QString("Room"));
        QCOMPARE(roomById(id).updatedAt, updated);
        // With no fields given there is nothing to write, so the call changes 0 rows.
        QCOMPARE(await(db().updateRoom(id)), 0);
        // An unknown id is not an error: it just changes 0 rows.
        QCOMPARE(await(db().updateRoom(9999, QString("Nobody"))), 0);

        // A companion with only id and isLocked set. updateRoomCompanion writes only the fields
        // that are present, so the empty notice written earlier survives.
        MemoRoomsCompanion lock;
        lock.id = id;
        lock.isLocked = true;
        QCOMPARE(await(db().updateRoomCompanion(lock)), 1);
        QCOMPARE(roomById(id).isLocked, true);
        QCOMPARE(roomById(id).notice, std::optional<QString>(""));
    }

    // The clock returns a fixed time with 900 ms. The stored createdAt drops the milliseconds, is
    // read back as local time, and the JSON form gives milliseconds since the epoch.
    void timesAreStoredInWholeSeconds()
    {
        const QDateTime written = at("2026-04-14T12:00:00.900");
        Clock::setSourceForTesting([written]() { return written; });
        const qint64 r = room("Clock");
        const qint64 i = await(db().addItem(r, "at 12:00:00.900"));
        const MemoItem read = item(i);
        QCOMPARE(read.createdAt, at("2026-04-14T12:00:00.000"));
        QCOMPARE(read.createdAt.timeSpec(), Qt::LocalTime);
        const QJsonObject json = QJsonDocument::fromJson(read.toJson()).object();
        // JSON numbers come back as doubles. A millisecond count of this size fits a double
        // exactly, so converting it to qint64 loses nothing. Whole-second storage leaves a
        // remainder of 0.
        QCOMPARE(qint64(json.value("createdAt").toDouble()) % 1000, 0);
        // For example, 12:00:00.900 is stored as 12:00:00, so the JSON value is the whole seconds
        // since the epoch times 1000, not that count plus 900.
        QCOMPARE(qint64(json.value("createdAt").toDouble()), written.toSecsSinceEpoch() * 1000);
    }

    // A companion built with only a room and content gets type "text", and both flags are false.
    void itemWithoutTypeIsText()
    {
        const qint64 r = room("R");
        const qint64 i = await(db().addItemCompanion(MemoItemsCompanion::insert(r, "plain")));
        const MemoItem read = item(i);
        QCOMPARE(read.type, QString("text"));
        QCOMPARE(read.isAnnotation, false);
        QCOMPARE(read.isLocked, false);
    }

    // Room 12345 does not exist, so the insert fails on the foreign key. failureOf returns a
    // non-empty message, and no orphan row is left.
    void itemInUnknownRoomFailsOnForeignKey()
    {
        QVERIFY(!failureOf(db().addItem(12345, "orphan")).isEmpty());
        QCOMPARE(await(db().getAllItems()).size(), 0);
    }

    void itemsOfARoomComeOldestFirstAndByTypeNewestFirst()
    {
        const qint64 r = room("R");
        const qint64 other = room("Other");
        const QDateTime base = at("2026-01-01T10:00:00.000");
        int minute = 0;
        // minute is captured by reference, so each ++minute moves the clock one minute on. The
        // three items are stamped at +0, +1 and +2 minutes.
        Clock::setSourceForTesting([&]() { return base.addSecs(60 * minute); });
        QList<qint64> ids;
        for (const char *c : {"first", "second", "third"}) {
            ids << await(db().addItem(r, c));
            ++minute;
        }
        // The item in the other room is stamped at +3 minutes, which makes it the newest text
        // item, and it must not appear in getItemsForRoom(r).
        await(db().addItem(other, "elsewhere"));
        QList<qint64> got;
        for (const MemoItem &i : await(db().getItemsForRoom(r)))
            got << i.id;
        // The room's items come back in insertion order, which here is oldest first.
        QCOMPARE(got, ids);
        QList<qint64> byType;
        for (const MemoItem &i : await(db().getMessagesByType("text")))
            byType << i.id;
        // getMessagesByType spans all rooms: three items in r plus one in the other room.
        QCOMPARE(byType.size(), 4);
        // The first entry is the "elsewhere" item at +3 minutes; the rest follow newest first:
        // third, second, first.
        QCOMPARE(byType.mid(1), QList<qint64>({ids[2], ids[1], ids[0]}));
        // Type matching is case-sensitive: "Text" matches none of the "text" items.
        QCOMPARE(await(db().getMessagesByType("Text")).size(), 0);
    }

    // before is the reactions value the item starts with, added are the reactions appended in
    // order, and after is the stored result. Both null and empty give no leading comma, an
    // existing value is joined with ",", and repeats are kept.
    void reactionsAreAppended_data()
    {
        QTest::addColumn<QVariant>("before"); // null QVariant = NULL column
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("after");
        QTest::newRow("null") << QVariant() << QStringList{"👍"} << "👍";
        QTest::newRow("empty") << QVariant(QString("")) << QStringList{"👍"} << "👍";
        QTest::newRow("existing") << QVariant(QString("❤️")) << QStringList{"👍"} << "❤️,👍";
        QTest::newRow("same twice") << QVariant() << QStringList{"😂", "😂"} << "😂,😂";
    }
    void reactionsAreAppended()
    {
        QFETCH(QVariant, before);
        QFETCH(QStringList, added);
        QFETCH(QString, after);
        const qint64 r = room("R");
        MemoItemsCompanion c = MemoItemsCompanion::insert(r, "x");
        // An invalid QVariant leaves reactions unset on the companion, so the column stays NULL.
        if (before.isValid())
            c.reactions = std::optional<QString>(before.toString());
        const qint64 i = await(db().addItemCompanion(c));
        for (const QString &reaction : added)
            await(db().addReaction(i, reaction));
        QCOMPARE(item(i).reactions, std::optional<QString>(after));
    }

    // A reaction on a missing id completes without throwing and creates no row.
    void reactionOnMissingItemWritesNothing()
    {
        await(db().addReaction(777, "👍"));
        QCOMPARE(await(db().getAllItems()).size(), 0);
    }

    // A copy keeps content, type and reactions. It clears the thumbnail path, the cloud preview
    // name, the metadata and the sender. It takes the clock's time as createdAt and touches the
    // target room's updatedAt. The original keeps its thumbnail.
    void copyKeepsContentButDropsFilePreviews()
    {
        const qint64 from = room("From");
        const qint64 to = room("To");
        MemoItemsCompanion c = MemoItemsCompanion::insert(from, "/data/photo.jpg");
        c.type = QString("image");
        c.reactions = std::optional<QString>("👍");
        c.thumbnailPath = std::optional<QString>("/tmp/thumb_photo.jpg");
        c.cloudThumbnailUrl = std::optional<QString>("previews/thumb_1.jpg");
        c.metadata = std::optional<QString>("{\"name\":\"photo.jpg\"}");
        c.senderId = std::optional<QString>("PC_PORTAL");
        c.createdAt = at("2020-01-01T00:00:00.000");
        const qint64 original = await(db().addItemCompanion(c));

        const QDateTime now = at("2026-06-01T08:00:00.000");
        Clock::setSourceForTesting([now]() { return now; });
        // Captures the console lines written while it is in scope. The comparison below expects
        // exactly the start line and the success line, with the new id in the second.
        ConsoleLog::Capture log;
        const qint64 copy = await(db().copyItem(original, to));
        QCOMPARE(log.lines(),
                 QStringList({QString("--- [DB COPY] Copying item %1 to %2 ---").arg(original).arg(to),
                              QString("--- [DB COPY] Success: New item ID is %1 ---").arg(copy)}));
        const MemoItem read = item(copy);
        QCOMPARE(read.roomId, to);
        QCOMPARE(read.content, QString("/data/photo.jpg"));
        QCOMPARE(read.type, QString("image"));
        QCOMPARE(read.reactions, std::optional<QString>("👍"));
        QCOMPARE(read.thumbnailPath, std::nullopt);
        QCOMPARE(read.cloudThumbnailUrl, std::nullopt);
        QCOMPARE(read.metadata, std::nullopt);
        QCOMPARE(read.senderId, std::nullopt);
        // createdAt is the clock's current time, not the original item's creation time.
        QCOMPARE(read.createdAt, now);
        QCOMPARE(roomById(to).updatedAt, now);
        QVERIFY(item(original).thumbnailPath.has_value());
    }

    // Copying an unknown id returns -1 and logs a single failure line. It inserts nothing and
    // leaves the target room's updatedAt as it was.
    void copyOfMissingItemReturnsMinusOne()
    {
        const qint64 to = room("To");
        const QDateTime before = roomById(to).updatedAt;
        ConsoleLog::Capture log;
        QCOMPARE(await(db().copyItem(404, to)), -1);
        QCOMPARE(log.lines(), QStringList({"--- [DB COPY] FAILED: Item 404 not found ---"}));
        QCOMPARE(await(db().getAllItems()).size(), 0);
        QCOMPARE(roomById(to).updatedAt, before);
    }

    void transferMovesTheItemAndTouchesBothRooms()
    {
        // Everything is created at an earlier fixed time, so that the later clock value is visible
        // in both rooms' updatedAt after the move.
        Clock::setSourceForTesting([]() { return at("2026-01-01T00:00:00.000"); });
        const qint64 from = room("From");
        const qint64 to = room("To");
        const qint64 i = await(db().addItem(from, "moving"));
        const MemoItem before = item(i);

        const QDateTime now = at("2026-03-03T03:03:03.000");
        Clock::setSourceForTesting([now]() { return now; });
        ConsoleLog::Capture log;
        await(db().transferItem(i, to));
        QCOMPARE(log.lines(),
                 QStringList(
                     {QString("--- [DB TRANSFER] Moving item %1 from %2 to %3 ---").arg(i).arg(from).arg(to),
                      "--- [DB TRANSFER] Rows affected: 1 ---"}));
        MemoItem after = item(i);
        QCOMPARE(after.roomId, to);
        // Putting the old roomId back lets the whole record be compared. Only roomId may change;
        // createdAt and every other field stay the same.
        after.roomId = before.roomId;
        QCOMPARE(after, before);
        QCOMPARE(roomById(from).updatedAt, now);
        QCOMPARE(roomById(to).updatedAt, now);
    }

    // A move into the item's own room leaves the item row identical but still sets the room's
    // updatedAt to the current time.
    void transferIntoSameRoomOnlyMovesUpdatedAt()
    {
        Clock::setSourceForTesting([]() { return at("2026-01-01T00:00:00.000"); });
        const qint64 r = room("Same");
        const qint64 i = await(db().addItem(r, "stay"));
        const MemoItem before = item(i);
        const QDateTime now = at("2026-02-02T02:02:02.000");
        Clock::setSourceForTesting([now]() { return now; });
        await(db().transferItem(i, r));
        QCOMPARE(item(i), before);
        QCOMPARE(roomById(r).updatedAt, now);
    }

    // A missing item produces only the failure log line, with no exception.
    void transferOfMissingItemOnlyLogs()
    {
        const qint64 r = room("R");
        ConsoleLog::Capture log;
        await(db().transferItem(55, r));
        QCOMPARE(log.lines(), QStringList({"--- [DB TRANSFER] FAILED: Item 55 not found ---"}));
    }

    // Room 999 does not exist, so the move fails. The item keeps its room, which shows that a
    // failed move changes nothing on the item.
    void transferToUnknownRoomFails()
    {
        const qint64 r = room("R");
        const qint64 i = await(db().addItem(r, "x"));
        QVERIFY(!failureOf(db().transferItem(i, 999)).isEmpty());
        QCOMPARE(item(i).roomId, r);
    }

    // The raw insert takes an explicit id and keeps the given createdAt and flags as passed. It
    // takes no sender argument, so senderId is null on a new row.
    void rawItemInsertOnFreeAndTakenId()
    {
        const qint64 r = room("R");
        const QDateTime created = at("2025-05-05T05:05:05.000");
        await(db().insertItemRaw(500, r, "restored", "link", created, true, QString("👍"), QString("/t.jpg"),
                                 QString("{}")));
        MemoItem fresh = item(500);
        QCOMPARE(fresh.id, 500);
        QCOMPARE(fresh.content, QString("restored"));
        QCOMPARE(fresh.type, QString("link"));
        QCOMPARE(fresh.createdAt, created);
        QCOMPARE(fresh.isAnnotation, true);
        QCOMPARE(fresh.thumbnailPath, std::optional<QString>("/t.jpg"));
        QCOMPARE(fresh.senderId, std::nullopt);

        // Overwriting an existing row keeps sender and lock flag but clears the cloud preview name.
        MemoItemsCompanion c = MemoItemsCompanion::insert(r, "original");
        c.id = 600;
        c.senderId = std::optional<QString>("PC_PORTAL");
        c.isLocked = true;
        c.cloudThumbnailUrl = std::optional<QString>("previews/thumb_600.jpg");
        await(db().addItemCompanion(c));
        // Id 600 is already taken, so this call overwrites row 600 instead of adding a row.
        await(db().insertItemRaw(600, r, "replaced", "text", created, false, std::nullopt));
        const MemoItem over = item(600);
        QCOMPARE(over.content, QString("replaced"));
        QCOMPARE(over.senderId, std::optional<QString>("PC_PORTAL"));
        QCOMPARE(over.isLocked, true);
        QCOMPARE(over.cloudThumbnailUrl, std::nullopt);
        QCOMPARE(over.createdAt, created);
        // Two rows: 500 and 600. The raw insert on 600 updated that row in place.
        QCOMPARE(await(db().getAllItems()).size(), 2);
    }

    // insertRoomRaw on a free id creates room 30 with the given times and favourite flag.
    void rawRoomInsertOnFreeAndTakenId()
    {
        const QDateTime created = at("2024-01-01T00:00:00.000");
        const QDateTime updated = at("2024-02-01T00:00:00.000");
        await(db().insertRoomRaw(30, "Backup", QString("dots:ff00ff00"), created, updated, true));
        MemoRoom r = roomById(30);
        QCOMPARE(r.title, QString("Backup"));
        QCOMPARE(r.isFavorite, true);
        QCOMPARE(r.createdAt, created);
        await(db().updateRoom(30, std::nullopt, QString("notice stays")));
        // On the taken id 30, the title, profileUrl (cleared by std::nullopt) and favourite flag
        // are replaced. The notice written just before is not a parameter, so it survives.
        await(db().insertRoomRaw(30, "Renamed", std::nullopt, created, updated, false));
        r = roomById(30);
        QCOMPARE(r.title, QString("Renamed"));
        QCOMPARE(r.profileUrl, std::nullopt);
        QCOMPARE(r.isFavorite, false);
        QCOMPARE(r.notice, std::optional<QString>("notice stays"));
        // Still one room, so the second call overwrote room 30 in place.
        QCOMPARE(await(db().getAllRooms()).size(), 1);
    }

    // Both item updates return the number of rows changed. std::nullopt clears the cloud preview
    // name, and an unknown id returns 0.
    void itemContentAndCloudNameUpdates()
    {
        const qint64 r = room("R");
        const qint64 i = await(db().addItem(r, "[ ] milk"));
        QCOMPARE(await(db().updateItemContent(i, "[x] milk")), 1);
        QCOMPARE(await(db().updateItemCloudUrl(i, QString("previews/thumb_%1.jpg").arg(i))), 1);
        QCOMPARE(item(i).content, QString("[x] milk"));
        QCOMPARE(item(i).cloudThumbnailUrl, std::optional<QString>(QString("previews/thumb_%1.jpg").arg(i)));
        QCOMPARE(await(db().updateItemCloudUrl(i, std::nullopt)), 1);
        QCOMPARE(item(i).cloudThumbnailUrl, std::nullopt);
        QCOMPARE(await(db().updateItemContent(9999, "x")), 0);
    }

    void deletingARoomTakesItsItemsAndLinks()
    {
        const qint64 r = room("Doomed");
        const qint64 keep = room("Kept");
        const qint64 a = await(db().addItem(r, "a"));
        const qint64 b = await(db().addItem(r, "b"));
        const qint64 c = await(db().addItem(keep, "c"));
        // Writes the links directly on the worker's SQLite connection. The arguments fill in %1=a,
        // %2=b and %3=c, giving the links a→b and c→a.
        await(db().worker().run<void>([a, b, c](SqliteWorker &w) {
            w.db().exec(
                QString("INSERT INTO knowledge_links (source_id, target_id) VALUES (%1, %2), (%3, %1);")
                    .arg(a)
                    .arg(b)
                    .arg(c)
                    .toStdString());
        }));
        // Deleting the room removes a and b. Both links touch a, so both go, including c→a, whose
        // source lies in the kept room.
        QCOMPARE(await(db().deleteRoom(r)), 1);
        QCOMPARE(await(db().getAllItems()).size(), 1);
        const int links = await(db().worker().run<int>([](SqliteWorker &w) {
            return w.db().execAndGet("SELECT COUNT(*) FROM knowledge_links;").getInt();
        }));
        QCOMPARE(links, 0);
        // A second delete of the same room returns 0, and deleteItem behaves the same way: 1 the
        // first time, then 0.
        QCOMPARE(await(db().deleteRoom(r)), 0);
        QCOMPARE(await(db().deleteItem(c)), 1);
        QCOMPARE(await(db().deleteItem(c)), 0);
    }

    // toJson writes the members in a fixed order, writes unset optionals as null, and gives flags
    // and sortOrder their defaults. Times are milliseconds: 1700000000 seconds becomes
    // 1700000000000. Quotes in the title are escaped.
    void jsonFormHasMembersInOrder()
    {
        MemoRoom r;
        r.id = 3;
        r.title = "제목 \"quoted\"";
        r.notice = QString("n");
        r.isFavorite = true;
        r.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
        r.updatedAt = QDateTime::fromSecsSinceEpoch(1700000001);
        QCOMPARE(
            r.toJson(),
            QByteArray(
                "{\"id\":3,\"title\":\"제목 \\\"quoted\\\"\",\"profileUrl\":null,\"pinnedMessageId\":null,"
                "\"notice\":\"n\",\"isFavorite\":true,\"isLocked\":false,\"sortOrder\":0,"
                "\"createdAt\":1700000000000,\"updatedAt\":1700000001000}"));
        MemoItem i;
        i.id = 9;
        i.roomId = 3;
        i.content = "c";
        i.type = "image";
        // metadata is stored as text, so its JSON becomes an escaped string value, not a nested
        // object.
        i.metadata = QString("{\"name\":\"a.jpg\",\"size\":1}");
        i.createdAt = QDateTime::fromSecsSinceEpoch(1700000002);
        QCOMPARE(i.toJson(),
                 QByteArray("{\"id\":9,\"roomId\":3,\"content\":\"c\",\"type\":\"image\",\"senderId\":null,"
                            "\"isAnnotation\":false,\"reactions\":null,\"createdAt\":1700000002000,"
                            "\"isLocked\":false,\"thumbnailPath\":null,\"cloudThumbnailUrl\":null,"
                            "\"metadata\":\"{\\\"name\\\":\\\"a.jpg\\\",\\\"size\\\":1}\"}"));
    }

    // Equality, qHash and toString cover every field. Changing only metadata breaks equality,
    // gives a different hash in this case, and shows in the printed form. The printed form shows
    // the default type "text" and "null" for an unset sender.
    void recordsCompareHashAndPrintByEveryField()
    {
        MemoItem a;
        a.id = 1;
        a.roomId = 2;
        a.content = "x";
        a.createdAt = QDateTime::fromSecsSinceEpoch(10);
        MemoItem b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.metadata = QString("{}");
        QVERIFY(!(a == b));
        QVERIFY(qHash(a) != qHash(b));
        QVERIFY(
            a.toString().startsWith("MemoItem(id: 1, roomId: 2, content: x, type: text, senderId: null,"));
        QVERIFY(b.toString().endsWith("metadata: {})"));
    }
};

// Creates a QCoreApplication, with no GUI, and runs each private slot as a test, with init before
// it and cleanup after it.
QTEST_GUILESS_MAIN(TestStoreOperations)
#include "tst_store_operations.moc"
