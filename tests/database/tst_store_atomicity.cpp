// Operations of several statements land whole or not at all: a failure in a later statement
// (injected with a trigger, the way a full disk or a crash would cut it) undoes the earlier ones.
#include "core/AppPaths.h"
#include "database/MirelDatabase.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {
// Through a second connection, so the store sees the change of schema as any other writer's.
void execBeside(const std::string &sql)
{
    // A separate connection with no explicit transaction. Each exec commits at once, and the
    // connection closes when the function returns.
    SQLite::Database side(AppPaths::databasePath().toStdString(), SQLite::OPEN_READWRITE);
    side.exec(sql);
}

// Aborts any UPDATE whose column list names updated_at on memo_rooms. An operation that writes an
// item and afterwards touches a room therefore fails on that later statement.
const char *const kRefuseRoomTouch = "CREATE TRIGGER refuse_touch BEFORE UPDATE OF updated_at ON memo_rooms "
                                     "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;";
// Aborts every item insert, so a room created in the same operation has to be rolled back with it.
const char *const kRefuseItemInsert = "CREATE TRIGGER refuse_item BEFORE INSERT ON memo_items "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;";

// Returns the text of the exception the future ends with, or an empty string if it succeeds. There
// are two overloads, one for each future type these tests await.
QString failureOf(QFuture<qint64> f)
{
    try {
        await(f);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
QString failureOf(QFuture<void> f)
{
    try {
        await(f);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
} // namespace

class TestStoreAtomicity : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    MirelDatabase &db() { return DatabaseService::instance().database(); }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup() { m_profile.reset(); }

    void copyIsUndoneWhenTheRoomCannotBeTouched()
    {
        const qint64 from = StoreFixtures::makeRoom("from");
        const qint64 to = StoreFixtures::makeRoom("to");
        const qint64 item = await(db().addItem(from, "keep me once"));
        execBeside(kRefuseRoomTouch);
        // The copy would have written the new item before touching the target room.
        QVERIFY(failureOf(db().copyItem(item, to)).contains("injected failure"));
        QCOMPARE(await(db().getItemsForRoom(to)).size(), 0);
        // Only the original item remains: the copy made before the trigger fired was undone.
        QCOMPARE(await(db().getAllItems()).size(), 1);
    }

    void transferIsUndoneWhenARoomCannotBeTouched()
    {
        const qint64 from = StoreFixtures::makeRoom("from");
        const qint64 to = StoreFixtures::makeRoom("to");
        const qint64 item = await(db().addItem(from, "stay where you are"));
        execBeside(kRefuseRoomTouch);
        QVERIFY(failureOf(db().transferItem(item, to)).contains("injected failure"));
        // The item's room must still be the source room, not the target.
        QCOMPARE(StoreFixtures::findItem(item).roomId, from);
    }

    void roomWithSeedIsBothOrNeither()
    {
        // This first query creates the store file, so the trigger has a memo_items table to attach
        // to.
        await(db().getAllRooms());
        execBeside(kRefuseItemInsert);
        MemoRoomsCompanion room = MemoRoomsCompanion::insert("seeded");
        QVERIFY(failureOf(db().createRoomWithSeed(room, {"the seed"})).contains("injected failure"));
        // The room insert is rolled back together with the refused seed item.
        QCOMPARE(await(db().getAllRooms()).size(), 0);

        execBeside("DROP TRIGGER refuse_item;");
        // The same companion is reused once the trigger is gone. The seeds come back in the order
        // given, with the default type 'text'.
        const qint64 id = await(db().createRoomWithSeed(room, {"first", "second"}));
        const QList<MemoItem> seeds = await(db().getItemsForRoom(id));
        QCOMPARE(seeds.size(), 2);
        QCOMPARE(seeds[0].content, QString("first"));
        QCOMPARE(seeds[0].type, QString("text"));
        QCOMPARE(seeds[1].content, QString("second"));
    }
};

QTEST_GUILESS_MAIN(TestStoreAtomicity)
#include "tst_store_atomicity.moc"
