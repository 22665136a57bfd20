// Watched queries: delivery at once, after every relevant write, cascades, cancellation, coalescing.
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QtTest>

namespace {
// Collects every list a watch delivers.
struct Recorder
{
    // Each list the watch handed over, in the order it arrived. The first entry is the delivery
    // made when the watch starts.
    QList<QList<MemoItem>> deliveries;
    QStringList errors;
    // The sink captures this, so a Recorder must outlive any watch fed by it. Each test declares
    // rec before the watch, so the watch is destroyed first.
    std::function<void(const QList<MemoItem> &)> sink()
    {
        return [this](const QList<MemoItem> &items) { deliveries.append(items); };
    }
    // Returns an empty list until something has been delivered.
    QStringList lastContents() const
    {
        QStringList out;
        if (!deliveries.isEmpty())
            for (const MemoItem &i : deliveries.last())
                out << i.content;
        return out;
    }
};
} // namespace

// Deliveries arrive asynchronously, so the tests wait with QTRY_* (which keeps processing events
// until the condition holds) or with a short qWait before they check that nothing more came.
class TestWatchedQueries : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    MirelDatabase &db() { return DatabaseService::instance().database(); }
    qint64 room(const QString &title) { return StoreFixtures::makeRoom(title); }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup() { m_profile.reset(); }

    // A watch delivers its room's items once on start. After that it delivers again on each
    // insert, content update, reaction and delete.
    void deliversAtOnceAndAfterEveryItemWrite()
    {
        const qint64 r = room("R");
        const qint64 first = await(db().addItem(r, "one"));
        Recorder rec;
        auto watch = db().watchItemsForRoom(r, rec.sink());
        QTRY_COMPARE(rec.deliveries.size(), 1);
        QCOMPARE(rec.lastContents(), QStringList({"one"}));

        await(db().addItem(r, "two"));
        QTRY_COMPARE(rec.lastContents(), QStringList({"one", "two"}));
        await(db().updateItemContent(first, "ONE"));
        QTRY_COMPARE(rec.lastContents(), QStringList({"ONE", "two"}));
        await(db().addReaction(first, "👍"));
        QTRY_VERIFY(rec.deliveries.last().first().reactions.has_value());
        await(db().deleteItem(first));
        QTRY_COMPARE(rec.lastContents(), QStringList({"two"}));
    }

    // Deleting the room removes its items, and the watcher gets exactly one more delivery: an
    // empty list.
    void roomDeleteWakesItemWatchersWithEmptyList()
    {
        const qint64 r = room("Doomed");
        await(db().addItem(r, "a"));
        await(db().addItem(r, "b"));
        Recorder rec;
        auto watch = db().watchItemsForRoom(r, rec.sink());
        QTRY_COMPARE(rec.lastContents().size(), 2);
        await(db().deleteRoom(r));
        QTRY_COMPARE(rec.deliveries.size(), 2);
        QVERIFY(rec.deliveries.last().isEmpty());
    }

    // A move changes both rooms, so both watchers are redelivered: B gains the item and A ends
    // empty.
    void transferRedeliversBothRooms()
    {
        const qint64 a = room("A");
        const qint64 b = room("B");
        const qint64 item = await(db().addItem(a, "moving"));
        Recorder recA;
        Recorder recB;
        auto watchA = db().watchItemsForRoom(a, recA.sink());
        auto watchB = db().watchItemsForRoom(b, recB.sink());
        QTRY_COMPARE(recA.lastContents(), QStringList({"moving"}));
        QTRY_COMPARE(recB.deliveries.size(), 1);
        await(db().transferItem(item, b));
        QTRY_COMPARE(recB.lastContents(), QStringList({"moving"}));
        QTRY_COMPARE(recA.lastContents(), QStringList());
    }

    // The item insert leaves the room list alone: after the 50 ms wait there is still one
    // delivery. The rename then produces a second delivery with the new title.
    void roomWritesDoNotWakeRoomlessWatchersButRoomWatchersSeeThem()
    {
        const qint64 r = room("R");
        QList<QList<MemoRoom>> rooms;
        auto roomWatch = db().watchAllRooms([&rooms](const QList<MemoRoom> &l) { rooms.append(l); });
        QTRY_COMPARE(rooms.size(), 1);
        // An item insert marks only the items table.
        await(db().addItem(r, "x"));
        QTest::qWait(50);
        QCOMPARE(rooms.size(), 1);
        await(db().updateRoom(r, QString("Renamed")));
        QTRY_COMPARE(rooms.size(), 2);
        QCOMPARE(rooms.last().first().title, QString("Renamed"));
    }

    // After cancel, writes deliver nothing. Destroying the cancelled subscription afterwards
    // delivers nothing either.
    void cancelledWatchDeliversNothingMore()
    {
        const qint64 r = room("R");
        Recorder rec;
        auto watch = db().watchItemsForRoom(r, rec.sink());
        QTRY_COMPARE(rec.deliveries.size(), 1);
        watch->cancel();
        await(db().addItem(r, "after cancel"));
        QTest::qWait(50);
        QCOMPARE(rec.deliveries.size(), 1);
        watch.reset();
        await(db().addItem(r, "after destroy"));
        QTest::qWait(50);
        QCOMPARE(rec.deliveries.size(), 1);
    }

    void listenerMayDropItsOwnWatch()
    {
        const qint64 r = room("R");
        std::unique_ptr<StoreSubscription> watch;
        int calls = 0;
        // The listener resets its own subscription from inside the callback, so the initial
        // delivery is also the last one: calls stays at 1.
        watch = db().watchItemsForRoom(r, [&](const QList<MemoItem> &) {
            ++calls;
            watch.reset();
        });
        QTRY_COMPARE(calls, 1);
        await(db().addItem(r, "x"));
        QTest::qWait(50);
        QCOMPARE(calls, 1);
    }

    void burstOfWritesEndsWithLatestState()
    {
        const qint64 r = room("R");
        Recorder rec;
        auto watch = db().watchItemsForRoom(r, rec.sink());
        QTRY_COMPARE(rec.deliveries.size(), 1);
        // 200 inserts are issued before any is awaited. Without folding there would be 1 + 200 =
        // 201 deliveries.
        QList<QFuture<qint64>> writes;
        for (int i = 0; i < 200; ++i)
            writes << db().addItem(r, QString::number(i));
        for (auto &w : writes)
            await(w);
        QTRY_COMPARE(rec.lastContents().size(), 200);
        // Changes that arrive while a run is in flight are folded into one re-run.
        QVERIFY2(rec.deliveries.size() < 201, qPrintable(QString::number(rec.deliveries.size())));
        // Waits again, then checks that no later delivery replaced the final state with an older
        // one.
        QTest::qWait(50);
        QCOMPARE(rec.lastContents().size(), 200);
    }

    void allItemsWatchSeesEveryRoom()
    {
        const qint64 a = room("A");
        const qint64 b = room("B");
        QList<int> sizes;
        // A watch on all items delivers 0 at once, then 1 and 2 as items are added to two
        // different rooms.
        auto watch = db().watchAllItems([&sizes](const QList<MemoItem> &l) { sizes.append(int(l.size())); });
        QTRY_COMPARE(sizes, QList<int>({0}));
        await(db().addItem(a, "1"));
        QTRY_COMPARE(sizes.last(), 1);
        await(db().addItem(b, "2"));
        QTRY_COMPARE(sizes.last(), 2);
    }
};

QTEST_GUILESS_MAIN(TestWatchedQueries)
#include "tst_watched_queries.moc"
