// Watched item lists built from the previous delivery and the changed rows: after every kind of
// write the delivered list equals what the query reads afresh, and only writes that cannot be
// attributed to rows make the watch read its query whole. Also: the store's item count.
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QtTest>
#include <algorithm>

namespace {
// Keeps every delivery in arrival order, so tests can both count deliveries and inspect the last
// one; the sink captures this object by pointer, so the Recorder must outlive any subscription fed
// by it.
struct Recorder
{
    QList<QList<MemoItem>> deliveries;
    std::function<void(const QList<MemoItem> &)> sink()
    {
        return [this](const QList<MemoItem> &items) { deliveries.append(items); };
    }
};

// Gives the expected newest-first list, so the checks hold only if that watch orders items,
// same-second ties included, exactly opposite to the oldest-first read.
QList<MemoItem> reversed(const QList<MemoItem> &items)
{
    return QList<MemoItem>(items.crbegin(), items.crend());
}

// Takes its argument by value and sorts the copy by ascending id, the order the all-items delivery
// is compared in.
QList<MemoItem> byId(QList<MemoItem> items)
{
    std::sort(items.begin(), items.end(), [](const MemoItem &a, const MemoItem &b) { return a.id < b.id; });
    return items;
}

// Lets the tests compare ids before whole items, so a mismatch first shows which rows are missing
// or out of place.
QStringList ids(const QList<MemoItem> &items)
{
    QStringList out;
    for (const MemoItem &i : items)
        out << QString::number(i.id);
    return out;
}
} // namespace

class TestIncrementalWatch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    MirelDatabase &db() { return DatabaseService::instance().database(); }

    // Sets createdAt explicitly so each test decides where the new item falls in time order;
    // returns the new id.
    qint64 addAt(qint64 room, const QString &content, const QDateTime &at)
    {
        MemoItemsCompanion c = MemoItemsCompanion::insert(room, content);
        c.createdAt = at;
        return await(db().addItemCompanion(c));
    }

    // The three watches of a room's items and of all items, with what they last delivered.
    struct Watches
    {
        // The recorders are declared before the subscriptions, so the subscriptions are destroyed
        // first and no sink is called on a destroyed Recorder.
        Recorder oldest, newest, all;
        std::unique_ptr<StoreSubscription> a, b, c;
    };
    // Each watch delivers once after it is started; waiting for all three means later counts start
    // from a known baseline.
    void startWatches(Watches &w, qint64 room)
    {
        w.a = db().watchItemsForRoom(room, w.oldest.sink());
        w.b = db().watchItemsForRoomNewestFirst(room, w.newest.sink());
        w.c = db().watchAllItems(w.all.sink());
        QTRY_VERIFY(!w.oldest.deliveries.isEmpty() && !w.newest.deliveries.isEmpty() &&
                    !w.all.deliveries.isEmpty());
    }
    // Waits until every watch has delivered after the write, then compares with fresh reads.
    void expectFresh(Watches &w, qint64 room, qsizetype deliveriesBefore)
    {
        // A delivery past deliveriesBefore on all three watches shows each one has reacted to the
        // write.
        QTRY_VERIFY(w.oldest.deliveries.size() > deliveriesBefore &&
                    w.newest.deliveries.size() > deliveriesBefore &&
                    w.all.deliveries.size() > deliveriesBefore);
        // Let folded re-runs settle, then compare the last deliveries with the queries read now.
        QTest::qWait(50);
        const QList<MemoItem> fresh = await(db().getItemsForRoom(room));
        // The id comparison runs first because it gives a readable failure before the full item
        // comparison.
        QCOMPARE(ids(w.oldest.deliveries.last()), ids(fresh));
        QCOMPARE(w.oldest.deliveries.last(), fresh);
        QCOMPARE(w.newest.deliveries.last(), reversed(fresh));
        QCOMPARE(w.all.deliveries.last(), byId(await(db().getAllItems())));
    }

private Q_SLOTS:
    // Each test function and each data row gets a fresh profile, which is why
    // itemCountIsCountedBySqlite can expect an empty store at its start.
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup()
    {
        // Clock is reset before the profile is dropped, so no test's clock setting carries into
        // the next one.
        Clock::resetForTesting();
        m_profile.reset();
    }

    void deliveredListEqualsFreshQuery_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("insert at the newest end") << "insert";
        QTest::newRow("insert within the same second as others") << "insert-tie";
        QTest::newRow("insert of an older time lands in the middle") << "insert-middle";
        QTest::newRow("content update") << "update";
        QTest::newRow("reaction") << "reaction";
        QTest::newRow("cloud preview name") << "cloud";
        QTest::newRow("delete") << "delete";
        QTest::newRow("undo of a delete (raw insert)") << "undo";
        QTest::newRow("raw insert moving an item in from another room") << "raw-move-in";
        QTest::newRow("move out to another room") << "transfer-out";
        QTest::newRow("move in from another room") << "transfer-in";
        QTest::newRow("copy in from another room") << "copy-in";
        QTest::newRow("write to another room only") << "other-room";
        QTest::newRow("room rename") << "rename";
        QTest::newRow("burst of writes folded together") << "burst";
    }

    void deliveredListEqualsFreshQuery()
    {
        QFETCH(QString, write);
        // Items start one day back, so an item added with the current time lands at the newest
        // end.
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        const qint64 room = StoreFixtures::makeRoom("Watched");
        const qint64 other = StoreFixtures::makeRoom("Other");
        QList<qint64> mine;
        // i / 2 gives seconds 0, 0, 1, 1, 2, 2 after base, so mine[0..5] form three same-second
        // pairs.
        for (int i = 0; i < 6; ++i) // pairs of items share a second
            mine << addAt(room, QStringLiteral("item %1").arg(i), base.addSecs(i / 2));
        // The other room's item shares second 1 with mine[2] and mine[3]; several rows move it
        // into the watched room.
        const qint64 foreign = addAt(other, "foreign", base.addSecs(1));

        Watches w;
        startWatches(w, room);
        const qsizetype before = w.oldest.deliveries.size();
        // Exactly one delivery per watch before the write, so after the write the baseline is 1.
        QCOMPARE(before, 1);

        if (write == "insert") {
            await(db().addItem(room, "new"));
        } else if (write == "insert-tie") {
            // Lands at base + 1s, alongside mine[2] and mine[3].
            addAt(room, "tie", base.addSecs(1));
        } else if (write == "insert-middle") {
            // -3600 + 3602 puts this item at base + 2s, in the same second as mine[4] and mine[5].
            addAt(room, "middle", base.addSecs(-3600).addSecs(3602));
        } else if (write == "update") {
            await(db().updateItemContent(mine[2], "changed"));
        } else if (write == "reaction") {
            await(db().addReaction(mine[0], "👍"));
        } else if (write == "cloud") {
            await(db().updateItemCloudUrl(mine[5], QStringLiteral("previews/thumb_1.jpg")));
        } else if (write == "delete") {
            await(db().deleteItem(mine[3]));
        } else if (write == "undo") {
            // The item is read before it is deleted, so its id, room, content, type, time and
            // reactions can be put back unchanged.
            const MemoItem gone = StoreFixtures::findItem(mine[1]);
            await(db().deleteItem(mine[1]));
            // Waits for the delete to be delivered before the reinsert, so the two writes are not
            // folded into one run.
            QTRY_VERIFY(w.oldest.deliveries.size() > before);
            await(db().insertItemRaw(gone.id, gone.roomId, gone.content, gone.type, gone.createdAt,
                                     gone.isAnnotation, gone.reactions));
        } else if (write == "raw-move-in") {
            // Inserts a row with the id of the other room's item but this room's id and time base
            // + 2s; the watched room's list must gain it.
            await(db().insertItemRaw(foreign, room, "moved by a raw insert", "text", base.addSecs(2), false,
                                     std::nullopt));
        } else if (write == "transfer-out") {
            await(db().transferItem(mine[4], other));
        } else if (write == "transfer-in") {
            await(db().transferItem(foreign, room));
        } else if (write == "copy-in") {
            await(db().copyItem(foreign, room));
        } else if (write == "other-room") {
            // The room watches have no row to change, but expectFresh still needs a new delivery
            // from each of them, and the all-items watch must gain the item.
            await(db().addItem(other, "elsewhere"));
        } else if (write == "rename") {
            // A room rename changes no item row, yet every watch must still deliver a list equal
            // to a fresh read.
            await(db().updateRoom(room, QStringLiteral("Renamed")));
        } else if (write == "burst") {
            // Issued without waiting in between: the watches fold them into fewer runs.
            db().addItem(room, "b1");
            db().updateItemContent(mine[0], "b2");
            db().deleteItem(mine[5]);
            db().transferItem(foreign, room);
            await(db().addItem(room, "b3"));
        }
        expectFresh(w, room, before);
        // Every write above names its rows: none of them made a watch read its query whole.
        QCOMPARE(w.a->fullRuns(), 1);
        QCOMPARE(w.b->fullRuns(), 1);
        QCOMPARE(w.c->fullRuns(), 1);
    }

    // A listener that keeps only the last list (as a room's timeline does) lets the watch build the
    // next list in the storage of the one before: the lists still equal fresh reads after every kind
    // of write, and storage does come round again.
    void listsBuiltInReusedStorageEqualFreshReads()
    {
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        const qint64 room = StoreFixtures::makeRoom("Reused");
        const qint64 other = StoreFixtures::makeRoom("Other");
        QList<qint64> mine;
        // Forty items one second apart give a strict time order with no ties.
        for (int i = 0; i < 40; ++i)
            mine << addAt(room, QStringLiteral("item %1").arg(i), base.addSecs(i));
        QList<MemoItem> last;
        QList<const void *> storages;
        int deliveries = 0;
        // sub is declared after last, storages and deliveries, so it is destroyed first and the
        // lambda's references stay valid while it can be called.
        auto sub = db().watchItemsForRoomNewestFirst(room, [&](const QList<MemoItem> &items) {
            last = items;
            // Only the address is recorded, not the data, so an address may repeat once the watch
            // reuses that storage.
            storages << items.constData();
            ++deliveries;
        });
        QTRY_COMPARE(deliveries, 1);
        const QList<std::function<void()>> writes = {
            [&]() { await(db().addItem(room, "one")); },
            [&]() { await(db().updateItemContent(mine[3], "changed")); },
            [&]() { await(db().deleteItem(mine[10])); },
            [&]() { await(db().addItem(room, "two")); },
            [&]() { addAt(room, "older", base.addSecs(5)); },
            [&]() { await(db().transferItem(mine[20], other)); },
            [&]() { await(db().addReaction(mine[0], "👍")); },
            [&]() { await(db().addItem(room, "three")); },
        };
        for (const auto &write : writes) {
            const int before = deliveries;
            write();
            QTRY_VERIFY(deliveries > before);
            QTest::qWait(20);
            // The watch delivers newest first, so the fresh oldest-first read is reversed before
            // comparing.
            QCOMPARE(last, reversed(await(db().getItemsForRoom(room))));
        }
        QCOMPARE(sub->fullRuns(), 1);
        // With at least nine deliveries (the start plus eight writes), fewer distinct addresses
        // than deliveries means some list was built in storage already used by an earlier one.
        const QSet<const void *> distinct(storages.cbegin(), storages.cend());
        QVERIFY2(distinct.size() < storages.size(), "no list was built in the storage of an earlier one");
    }

    void roomDeleteEmptiesItsWatchByFullReadAndSparesOthers()
    {
        const qint64 doomed = StoreFixtures::makeRoom("Doomed");
        const qint64 kept = StoreFixtures::makeRoom("Kept");
        await(db().addItem(doomed, "a"));
        await(db().addItem(kept, "b"));
        Recorder gone, stays;
        auto watchGone = db().watchItemsForRoom(doomed, gone.sink());
        auto watchKept = db().watchItemsForRoom(kept, stays.sink());
        QTRY_VERIFY(gone.deliveries.size() == 1 && stays.deliveries.size() == 1);

        await(db().deleteRoom(doomed));
        // The deleted room's watch delivers a second time with an empty list, and its fullRuns of
        // 2 shows that this write was handled by reading the query whole.
        QTRY_COMPARE(gone.deliveries.size(), 2);
        QVERIFY(gone.deliveries.last().isEmpty());
        QCOMPARE(watchGone->fullRuns(), 2);
        // The other room's watch still hears of the write, and hands on its unchanged list.
        QTRY_COMPARE(stays.deliveries.size(), 2);
        QCOMPARE(stays.deliveries.last(), await(db().getItemsForRoom(kept)));
        // The kept room's watch delivers again but builds its list without a whole read, so
        // fullRuns stays at 1.
        QCOMPARE(watchKept->fullRuns(), 1);
    }

    void unattributedWriteReadsTheQueryWhole()
    {
        const qint64 room = StoreFixtures::makeRoom("R");
        await(db().addItem(room, "one"));
        await(db().addItem(room, "two"));
        Watches w;
        startWatches(w, room);
        // A write that does not say which rows it touched, as a bulk job might make.
        await(db().worker().run<void>([](SqliteWorker &worker) {
            worker.db().exec("UPDATE \"memo_items\" SET \"content\" = upper(\"content\");");
        }));
        db().notifier()->markChanged(StoreTable::Items, UpdateKind::Update);
        expectFresh(w, room, 1);
        // upper turns "one" into "ONE", so the delivered list carries the values from the whole
        // read.
        QCOMPARE(w.oldest.deliveries.last().first().content, QStringLiteral("ONE"));
        // Each watch now counts two whole reads: the one at start and the one forced by the write
        // without row ids.
        QCOMPARE(w.a->fullRuns(), 2);
        QCOMPARE(w.b->fullRuns(), 2);
        QCOMPARE(w.c->fullRuns(), 2);
    }

    void itemCountIsCountedBySqlite()
    {
        QCOMPARE(await(db().countItems()), 0);
        const qint64 a = StoreFixtures::makeRoom("A");
        const qint64 b = StoreFixtures::makeRoom("B");
        // Odd i goes to room a (i = 1, 3, 5: three items) and even i to room b (i = 0, 2, 4, 6:
        // four items), so deleting a leaves 4.
        for (int i = 0; i < 7; ++i)
            await(db().addItem(i % 2 ? a : b, QStringLiteral("x%1").arg(i)));
        QCOMPARE(await(db().countItems()), qint64(await(db().getAllItems()).size()));
        QCOMPARE(await(db().countItems()), 7);
        await(db().deleteRoom(a)); // its three items go by cascade
        QCOMPARE(await(db().countItems()), 4);
        QCOMPARE(await(db().countItems()), qint64(await(db().getAllItems()).size()));
    }

    void readTimesAreLocalAndExact()
    {
        const qint64 room = StoreFixtures::makeRoom("T");
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1776158705); // 2026-04-14, whole seconds
        const qint64 id = addAt(room, "t", at);
        const MemoItem read = await(db().getItemsForRoom(room)).first();
        QCOMPARE(read.id, id);
        // The read time must equal the written instant, come back as local time, fall on the same
        // local date and keep the same epoch seconds.
        QCOMPARE(read.createdAt.toDateTime(), at);
        QCOMPARE(read.createdAt.toDateTime().timeSpec(), Qt::LocalTime);
        QCOMPARE(read.createdAt.date(), at.toLocalTime().date());
        QCOMPARE(read.createdAt.toSecsSinceEpoch(), 1776158705);
    }
};

QTEST_GUILESS_MAIN(TestIncrementalWatch)
#include "tst_incremental_watch.moc"
