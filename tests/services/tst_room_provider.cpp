// The shared room state: default rooms and seeds, points, ordering, toggles and failures.
#include "core/AppPaths.h"
#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"

#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

// Each test function gets a new profile from init. Providers are built through started(), and
// stored state is read back directly through the database service, so what a provider shows can be
// checked against what it stored.
class TestRoomProvider : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    // The database held by the DatabaseService singleton, used here to read and write rows behind
    // the provider's back.
    MirelDatabase &db() { return DatabaseService::instance().database(); }

    // Constructs a provider and waits up to 10 seconds for isReady. The wait's result is
    // discarded, so a provider that never became ready is still returned, and the checks that
    // follow fail instead.
    std::unique_ptr<RoomProvider> started()
    {
        auto provider = std::make_unique<RoomProvider>();
        if (!provider->isReady())
            (void)QTest::qWaitFor([&]() { return provider->isReady(); }, 10000);
        return provider;
    }
    static QStringList titles(const QList<MemoRoom> &rooms)
    {
        QStringList out;
        for (const MemoRoom &r : rooms)
            out << r.title;
        return out;
    }
    // Looks up the title among the stored rooms, not in a provider's list. It returns the first
    // match in getAllRooms order, and -1 when no room has that title.
    qint64 roomId(const QString &title)
    {
        for (const MemoRoom &r : await(db().getAllRooms()))
            if (r.title == title)
                return r.id;
        return -1;
    }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup() { m_profile.reset(); }

    // Without an address, both the build's default and an explicitly empty setting must give the
    // two lines alone. A set address is appended after a blank line.
    void pcDownloadSeedKeepsTheTwoLinesWithoutAnAddress_data()
    {
        QTest::addColumn<bool>("buildDefault");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("seed");
        const QString lines = QStringLiteral(
            "PC버전을 사용하려면 다음 링크를 눌러서 다운로드 페이지로 연결하세요.\n이 메시지를 카톡이나 "
            "메일로 공유해서 PC에서 설치하시면 됩니다.");
        QTest::newRow("the build's default") << true << QString() << lines;
        QTest::newRow("set empty") << false << QString() << lines;
        QTest::newRow("an address") << false << QStringLiteral("https://example.test/pc")
                                    << lines + QStringLiteral("\n\nhttps://example.test/pc");
    }
    void pcDownloadSeedKeepsTheTwoLinesWithoutAnAddress()
    {
        QFETCH(bool, buildDefault);
        QFETCH(QString, address);
        QFETCH(QString, seed);
        if (buildDefault) {
            // The environment variable is removed and the settings reset, so the build's own
            // default is what gets read.
            qunsetenv("MIREL_PC_DOWNLOAD_URL");
            BuildSettings::resetForTesting();
        } else {
            BuildSettings::setForTesting(BuildSettings::PcDownloadUrl, address);
        }
        auto rooms = started();
        // Finds the download room by its exact title. It falls back to a default MemoRoom when
        // none matches, and the id check after it is meant to reject that fallback.
        const MemoRoom pc = [&]() {
            for (const MemoRoom &r : rooms->rooms())
                if (r.title == QStringLiteral("PC 버전 다운로드 💻"))
                    return r;
            return MemoRoom();
        }();
        QVERIFY(pc.id > 0);
        const QList<MemoItem> items = await(db().getItemsForRoom(pc.id));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().content, seed);
    }

    // Both addresses are set before the provider starts, so the seeds written on first start
    // contain them.
    void firstStartSeedsTheFiveDefaultRooms()
    {
        BuildSettings::setForTesting(BuildSettings::PcDownloadUrl, "https://example.test/pc");
        BuildSettings::setForTesting(BuildSettings::YoutubeSeedUrl,
                                     "https://www.youtube.com/watch?v=abcdefghijk");
        auto rooms = started();
        QCOMPARE(rooms->isLoading(), false);
        // Five seeded rooms with one seed item each give 25 points, 5 per stored item; the later
        // tests' numbers follow the same rule.
        QCOMPARE(rooms->xp(), 25);

        const QStringList expectedTitles = {"중요 메모 ⭐", "PC 버전 다운로드 💻",
                                            QString("여행 기록 ✈") + QChar(0xFE0F), "구매 목록 🛒",
                                            "유튜브 보관함 📺"};
        const QStringList expectedSeeds = {
            "절대 잊어서는 안 되는 한 줄의 진실을 여기에 기록하세요.",
            "PC버전을 사용하려면 다음 링크를 눌러서 다운로드 페이지로 연결하세요.\n이 메시지를 카톡이나 "
            "메일로 "
            "공유해서 PC에서 설치하시면 됩니다.\n\nhttps://example.test/pc",
            "2026.04.14 - 미렐밭 가든 정원 탐방기 🌿", "[ ] 좋아하는 작가 신작\n[ ] 고급 에스프레소 원두",
            "https://www.youtube.com/watch?v=abcdefghijk\n(나중에 다시 볼 영감의 원천)"};
        // Creation order is id order.
        QList<MemoRoom> byId = rooms->rooms();
        // The provider's own order is not creation order, so the rooms are sorted by id to pair
        // room i with expectedSeeds[i].
        std::sort(byId.begin(), byId.end(), [](const MemoRoom &a, const MemoRoom &b) { return a.id < b.id; });
        QCOMPARE(titles(byId), expectedTitles);
        // The title is 여, 행, space, 기, 록, space and ✈, which is 7 characters, plus U+FE0F makes 8.
        QCOMPARE(titles(byId)[2].size(), 8); // the variation selector is part of the title
        for (int i = 0; i < byId.size(); ++i) {
            const QList<MemoItem> items = await(db().getItemsForRoom(byId[i].id));
            QCOMPARE(items.size(), 1);
            QCOMPARE(items[0].content, expectedSeeds[i]);
            QCOMPARE(items[0].type, QString("text"));
        }
    }

    void restartRecreatesOnlyMissingDefaultRooms()
    {
        {
            auto rooms = started();
            const qint64 list = roomId("구매 목록 🛒");
            await(rooms->updateRoomTitle(list, "내 장보기"));
            QVERIFY(titles(rooms->rooms()).contains("내 장보기"));
        }
        auto again = started();
        // The renamed room plus a freshly created default room gives 6 rooms and 6 items. At 5
        // points per item that makes 30 points.
        QCOMPARE(again->rooms().size(), 6);
        const qint64 fresh = roomId("구매 목록 🛒");
        QVERIFY(fresh > 0);
        QCOMPARE(await(db().getItemsForRoom(fresh)).size(), 1);
        QCOMPARE(await(db().getAllItems()).size(), 6);
        QCOMPARE(again->xp(), 30);
    }

    void defaultRoomIsNeverLeftWithoutItsSeed()
    {
        {
            // The seed cannot be written (a stand-in for a crash between the two writes).
            await(db().getAllRooms());
            SQLite::Database side(AppPaths::databasePath().toStdString(), SQLite::OPEN_READWRITE);
            // The trigger makes every insert into memo_items abort, so each seed write fails after
            // its room write.
            side.exec("CREATE TRIGGER refuse_item BEFORE INSERT ON memo_items "
                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
            auto rooms = started();
            // No room is kept without its seed when the seed write fails.
            QVERIFY(rooms->rooms().isEmpty());
            // The trigger is dropped inside the scope, so the next start can write seeds again.
            side.exec("DROP TRIGGER refuse_item;");
        }
        // The next start finds the rooms missing and creates each with its seed.
        auto again = started();
        QCOMPARE(again->rooms().size(), RoomProvider::defaultRooms().size());
        for (const MemoRoom &r : again->rooms())
            QCOMPARE(await(db().getItemsForRoom(r.id)).size(), 1);
    }

    void pointsFollowStoredItemsAndSends()
    {
        {
            auto rooms = started();
            const qint64 r = rooms->rooms().first().id;
            // 35 added items plus 5 seeds make 40 stored items, the 200 points checked after
            // restarting.
            for (int i = 0; i < 35; ++i)
                await(db().addItem(r, QString::number(i)));
        }
        auto rooms = started();
        QCOMPARE(rooms->xp(), 200);
        ChatProvider chat(rooms->rooms().first().id);
        // The send is given the provider, so its points land there at once: 200 + 10 = 210.
        QVERIFY(await(chat.sendMessage("one more", rooms.get())).has_value());
        QCOMPARE(rooms->xp(), 210);
        rooms.reset();
        // After a restart, points come from stored items again: 41 × 5 = 205. The send's live
        // bonus of 10 is not kept; only its stored item counts.
        QCOMPARE(started()->xp(), 205);
    }

    void reorderMovesInMemoryOnly_data()
    {
        // to is the position in the list before the move, and the moved room lands just before the
        // room that sat there. Moving A with (0,3) puts it before D, giving B, C, A, D; (1,4) puts
        // B after D.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("down (0,3)") << 0 << 3 << QStringList{"B", "C", "A", "D"};
        QTest::newRow("up (3,0)") << 3 << 0 << QStringList{"D", "A", "B", "C"};
        QTest::newRow("to end (1,4)") << 1 << 4 << QStringList{"A", "C", "D", "B"};
        QTest::newRow("in place (2,2)") << 2 << 2 << QStringList{"A", "B", "C", "D"};
        // A from index past the list's end must leave the order unchanged.
        QTest::newRow("out of range") << 70 << 0 << QStringList{"A", "B", "C", "D"};
    }
    void reorderMovesInMemoryOnly()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        // Four rooms with distinct activity times, stored order A, B, C, D; no default rooms are
        // involved because only these are compared.
        const QDateTime base = QDateTime::currentDateTime();
        int n = 0;
        for (const char *t : {"D", "C", "B", "A"}) {
            MemoRoomsCompanion c = MemoRoomsCompanion::insert(t);
            c.updatedAt = base.addDays(100 + n++);
            await(db().createRoom(c));
        }
        auto rooms = started();
        auto firstFour = [&]() { return titles(rooms->rooms()).mid(0, 4); };
        QCOMPARE(firstFour(), QStringList({"A", "B", "C", "D"}));
        QSignalSpy changed(rooms.get(), &RoomProvider::changed);
        rooms->reorderRooms(from, to);
        QCOMPARE(firstFour(), expected);
        // The changed signal is expected exactly once, and only when from is inside the list.
        if (from < rooms->rooms().size())
            QCOMPARE(changed.count(), 1);
        // A later toggle reloads the stored order.
        await(rooms->toggleLock(roomId("A")));
        QCOMPARE(firstFour(), QStringList({"A", "B", "C", "D"}));
    }

    void togglesFlipStoredFlags()
    {
        auto rooms = started();
        // The last room is favourited, and after that it must be listed first.
        const qint64 id = rooms->rooms().last().id;
        await(rooms->toggleFavorite(id));
        QCOMPARE(rooms->rooms().first().id, id);
        QCOMPARE(rooms->rooms().first().isFavorite, true);
        await(rooms->toggleLock(id));
        await(rooms->toggleLock(id));
        await(rooms->toggleLock(id));
        // Three lock toggles, an odd count, leave the room locked.
        QCOMPARE(rooms->rooms().first().isLocked, true);
        await(rooms->toggleFavorite(id));
        for (const MemoRoom &r : await(db().getAllRooms()))
            if (r.id == id)
                QCOMPARE(r.isFavorite, false);
    }

    void unknownRoomToggleFailsBeforeWriting()
    {
        auto rooms = started();
        // 4242 is no room's id. Both toggles must fail with "No element" and leave every stored
        // room without either flag.
        QVERIFY(failureOf(rooms->toggleLock(4242)).contains("No element"));
        QVERIFY(failureOf(rooms->toggleFavorite(4242)).contains("No element"));
        for (const MemoRoom &r : await(db().getAllRooms()))
            QVERIFY(!r.isLocked && !r.isFavorite);
    }

    void invalidTitleStoresNothing()
    {
        auto rooms = started();
        QSignalSpy changed(rooms.get(), &RoomProvider::changed);
        // An empty title and a 51-character title are both refused. Neither emits changed nor adds
        // a stored room, so the five defaults stay five.
        QVERIFY(!failureOf(rooms->createRoom("")).isEmpty());
        QVERIFY(!failureOf(rooms->createRoom(QString(51, 'x'))).isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(await(db().getAllRooms()).size(), 5);
        const qint64 id = await(rooms->createRoom("새 방"));
        QCOMPARE(rooms->rooms().size(), 6);
        QVERIFY(std::any_of(rooms->rooms().cbegin(), rooms->rooms().cend(),
                            [id](const MemoRoom &r) { return r.id == id && r.title == "새 방"; }));
    }

    void editsAndDeleteReload()
    {
        auto rooms = started();
        const qint64 id = await(rooms->createRoom("편집"));
        await(rooms->updateRoomNotice(id, "공지"));
        await(rooms->updateRoomProfile(id, "dots:ff00ff00"));
        auto byId = [&]() {
            for (const MemoRoom &room : rooms->rooms())
                if (room.id == id)
                    return room;
            return MemoRoom();
        };
        MemoRoom r = byId();
        QCOMPARE(r.notice, std::optional<QString>("공지"));
        QCOMPARE(r.profileUrl, std::optional<QString>("dots:ff00ff00"));
        await(rooms->updateRoomNotice(id, ""));
        // Clearing the notice stores an empty string; the notice does not become nullopt.
        QCOMPARE(byId().notice, std::optional<QString>(""));
        await(db().addItem(id, "gone with the room"));
        // The room's own item goes with it, leaving the 5 seed items.
        await(rooms->deleteRoom(id));
        QVERIFY(!titles(rooms->rooms()).contains("편집"));
        QCOMPARE(await(db().getAllItems()).size(), 5);
    }

    void resourcesByTypeAndRoom()
    {
        auto rooms = started();
        const qint64 a = await(rooms->createRoom("A"));
        const qint64 b = await(rooms->createRoom("B"));
        const QDateTime base = QDateTime::fromString("2026-01-01T00:00:00", Qt::ISODate);
        int minute = 0;
        auto add = [&](qint64 room, const QString &content) {
            MemoItemsCompanion c = MemoItemsCompanion::insert(room, content);
            c.type = QString("image");
            // createdAt is a minute apart in insertion order: a1 at 0, b1 at 1 and a2 at 2.
            c.createdAt = base.addSecs(60 * minute++);
            return await(db().addItemCompanion(c));
        };
        const qint64 a1 = add(a, "/a1.jpg");
        const qint64 b1 = add(b, "/b1.jpg");
        const qint64 a2 = add(a, "/a2.jpg");
        auto ids = [](const QList<MemoItem> &items) {
            QList<qint64> out;
            for (const MemoItem &i : items)
                out << i.id;
            return out;
        };
        // Resources come newest first. Room a gives a2, a1; with no room given, b1 falls between
        // them. A type with no items gives an empty list.
        QCOMPARE(ids(await(rooms->getResources("image", a))), QList<qint64>({a2, a1}));
        QCOMPARE(ids(await(rooms->getResources("image"))), QList<qint64>({a2, b1, a1}));
        QCOMPARE(await(rooms->getResources("file")).size(), 0);
    }

    void failedLoadStaysLoading()
    {
        // The new profile replaces the one from init.
        m_profile = std::make_unique<TestProfile>(false);
        // A directory at the database file's path keeps the database from opening.
        QDir().mkpath(m_profile->path("mirel_vault.sqlite"));
        // init runs again so the database service picks up the replacing profile.
        DatabaseService::instance().init();
        auto rooms = started();
        QVERIFY(rooms->isReady());
        // A failed load still ends in isReady, but the provider stays loading with no rooms.
        QCOMPARE(rooms->isLoading(), true);
        QVERIFY(rooms->rooms().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRoomProvider)
#include "tst_room_provider.moc"
