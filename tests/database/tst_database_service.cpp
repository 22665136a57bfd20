// DatabaseService set-once fields and the two thin data services over the store.
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "services/db/RoomDbService.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QFile>
#include <QtTest>

class TestDatabaseService : public QObject
{
    Q_OBJECT

private:
    // A fresh profile per test; cleanup resets it so the next test starts on its own.
    std::unique_ptr<TestProfile> m_profile;
    DatabaseService &service() { return DatabaseService::instance(); }
    qint64 room(const QString &title) { return StoreFixtures::makeRoom(title); }
    MemoItem item(qint64 id) { return StoreFixtures::findItem(id); }

private Q_SLOTS:
    void cleanup() { m_profile.reset(); }

    void fieldsAreSetOnceByInit()
    {
        m_profile = std::make_unique<TestProfile>(false);
        // Before init, each accessor throws std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, service().message());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, service().room());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, service().database());
        service().init();
        MirelDatabase *db = &service().database();
        // A second init throws and leaves the database reference unchanged.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, service().init());
        QCOMPARE(&service().database(), db);
    }

    void initDoesNoIo()
    {
        m_profile = std::make_unique<TestProfile>(false);
        service().init();
        // init alone does not create the store file; the first query creates it.
        QVERIFY(!QFile::exists(m_profile->path("mirel_vault.sqlite")));
        await(service().room().getAllRooms());
        QVERIFY(QFile::exists(m_profile->path("mirel_vault.sqlite")));
    }

    void openFailureSurfacesAtFirstQuery()
    {
        m_profile = std::make_unique<TestProfile>(false);
        // A directory where the file should be cannot be opened as a database.
        QDir().mkpath(m_profile->path("mirel_vault.sqlite"));
        service().init();
        // failureOf gives the query's failure text, so a non-empty text means the open error
        // reached the caller at the first query.
        QVERIFY(!failureOf(service().room().getAllRooms()).isEmpty());
    }

    void addItemFillsItsDefaults()
    {
        m_profile = std::make_unique<TestProfile>();
        const qint64 r = room("R");
        // A plain text item with no optional fields: every optional is expected null and every
        // flag false.
        const qint64 plain = await(service().message().addItem(r, "hello", "text"));
        MemoItem i = item(plain);
        QCOMPARE(i.type, QString("text"));
        QCOMPARE(i.thumbnailPath, std::nullopt);
        QCOMPARE(i.metadata, std::nullopt);
        QCOMPARE(i.isAnnotation, false);
        QCOMPARE(i.isLocked, false);
        QCOMPARE(i.senderId, std::nullopt);
        QCOMPARE(i.reactions, std::nullopt);
        // createdAt is expected to be the current time, within 5 seconds.
        QVERIFY(qAbs(i.createdAt.secsTo(QDateTime::currentDateTime())) < 5);

        const qint64 media = await(
            service().message().addItem(r, "/d/a.png", "image", QString("/t/thumb_a.png"), QString("{}")));
        i = item(media);
        QCOMPARE(i.type, QString("image"));
        QCOMPARE(i.thumbnailPath, std::optional<QString>("/t/thumb_a.png"));
        QCOMPARE(i.metadata, std::optional<QString>("{}"));
    }

    void reInsertRestoresADeletedItemInPlace()
    {
        m_profile = std::make_unique<TestProfile>();
        const qint64 r = room("R");
        const QDateTime base = QDateTime::fromString("2026-01-01T09:00:00", Qt::ISODate);
        int step = 0;
        // The clock returns base plus step seconds, so items a, b and c get 09:00:00, 09:00:01 and
        // 09:00:02.
        Clock::setSourceForTesting([&]() { return base.addSecs(step); });
        QList<qint64> ids;
        for (const char *c : {"a", "b", "c"}) {
            MemoItemsCompanion comp = MemoItemsCompanion::insert(r, c);
            comp.createdAt = Clock::now();
            comp.senderId = std::optional<QString>("PC_PORTAL");
            comp.cloudThumbnailUrl = std::optional<QString>("previews/x.jpg");
            comp.reactions = std::optional<QString>("👍");
            comp.thumbnailPath = std::optional<QString>("/t.jpg");
            comp.metadata = std::optional<QString>("{}");
            ids << await(service().database().addItemCompanion(comp));
            ++step;
        }
        const MemoItem removed = item(ids[1]);
        // Deleting one item is expected to report 1.
        QCOMPARE(await(service().message().deleteItem(ids[1])), 1);
        await(service().message().reInsertItem(removed));
        QList<qint64> order;
        for (const MemoItem &i : await(service().message().getItemsForRoom(r)))
            order << i.id;
        // The restored item comes back under its old id and in its old place between a and c.
        QCOMPARE(order, ids);
        const MemoItem back = item(ids[1]);
        QCOMPARE(back.createdAt, removed.createdAt);
        QCOMPARE(back.reactions, removed.reactions);
        QCOMPARE(back.thumbnailPath, removed.thumbnailPath);
        QCOMPARE(back.metadata, removed.metadata);
        // Not handed on by the restore.
        QCOMPARE(back.senderId, std::nullopt);
        // Like senderId, the cloud thumbnail address is not carried back by the restore.
        QCOMPARE(back.cloudThumbnailUrl, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseService)
#include "tst_database_service.moc"
