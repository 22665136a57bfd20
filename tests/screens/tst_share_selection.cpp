// Incoming shares: the chooser's texts and tiles, what a selection stores (type by the first web
// address, the whole text as content, 15 points), the room it opens with its snack, the empty state,
// a failed save, and SharingService's hand-off rules (first entry only, launch share, no navigator).
#include "components/RoomTileBrick.h"
#include "database/MirelDatabase.h"
#include "screens/ChatRoomScreen.h"
#include "screens/ShareSelectionScreen.h"
#include "services/RoomProvider.h"
#include "services/SharingService.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

// Each test gets a fresh profile and a navigator whose `RoomProvider` has finished loading, so the
// chooser always lists the profile's current rooms.
class TestShareSelection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<Navigator> m_navigator;
    // Created in `init` against the current navigator and reused by `open` for every chooser page.
    RoomProvider *m_rooms = nullptr;

    MirelDatabase &db() { return DatabaseService::instance().database(); }
    // Clicks at the widget's centre, so tile layout details do not matter.
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Pushes a new chooser on top of the home page without waiting; callers check the page
    // directly.
    ShareSelectionScreen *open(const QString &text)
    {
        auto *page = new ShareSelectionScreen(text, m_rooms);
        m_navigator->push(page);
        return page;
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(430, 800);
        m_navigator->setHome(new QWidget);
        m_rooms = new RoomProvider(m_navigator.get());
        // Waits up to 10 s for the rooms, since several tests read `m_rooms->rooms()` right away.
        QTRY_VERIFY_WITH_TIMEOUT(m_rooms->isReady(), 10000);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
        // Called here and in `cleanup`, so no sharing state leaks from one test into the next.
        SharingService::instance().resetForTesting();
    }
    void cleanup()
    {
        SharingService::instance().resetForTesting();
        m_navigator.reset();
        m_profile.reset();
    }

    void showsTheShareAndTheRooms()
    {
        // Five lines of text, so the preview has to cut it.
        const QString text = QStringLiteral("한 줄\n두 줄\n세 줄\n네 줄\n다섯 줄");
        ShareSelectionScreen *page = open(text);
        QCOMPARE(page->findChild<AppBar *>()->title(), QStringLiteral("지식 수확하기"));
        QCOMPARE(page->sharedText(), text);
        // At most three lines, cut with an ellipsis.
        const QString shown = page->sharedTextLabel()->text();
        // Two line breaks mean three lines are shown.
        QCOMPARE(shown.count(QLatin1Char('\n')), 2);
        QVERIFY(shown.endsWith(QStringLiteral("…")));
        QCOMPARE(page->tileCount(), int(m_rooms->rooms().size()));
        // Relies on the fresh profile starting with at least five rooms.
        QVERIFY(page->tileCount() >= 5);
        for (const MemoRoom &room : m_rooms->rooms())
            QVERIFY(page->tileFor(room.id));
        QVERIFY(!page->showsEmptyNotice());
    }

    // The type is "link" whenever a web address appears anywhere in the text; a file path stays
    // "text".
    void selectionStoresTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::newRow("address inside")
            << QStringLiteral("이거 봐 https://example.test/a?b=1 좋다") << QStringLiteral("link");
        QTest::newRow("address only") << QStringLiteral("https://example.test") << QStringLiteral("link");
        QTest::newRow("plain text") << QStringLiteral("그냥 메모 한 줄") << QStringLiteral("text");
        QTest::newRow("a file path") << QStringLiteral("/home/me/문서/보고서.pdf") << QStringLiteral("text");
    }
    void selectionStoresTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        const MemoRoom room = m_rooms->rooms().first();
        const int xpBefore = m_rooms->xp();
        // Counted before the page opens, so exactly one new item is expected after the tap.
        const int itemsBefore = int(await(db().getItemsForRoom(room.id)).size());
        ShareSelectionScreen *page = open(text);
        QSignalSpy handled(page, &ShareSelectionScreen::selectionHandled);
        tap(page->tileFor(room.id));
        QTRY_COMPARE(handled.count(), 1);
        // The signal's first argument is true on a successful save.
        QCOMPARE(handled.first().first().toBool(), true);

        const QList<MemoItem> items = await(db().getItemsForRoom(room.id));
        QCOMPARE(int(items.size()), itemsBefore + 1);
        // The newest item is taken to be the one with the highest id.
        const MemoItem &added = *std::max_element(
            items.begin(), items.end(), [](const MemoItem &a, const MemoItem &b) { return a.id < b.id; });
        QCOMPARE(added.content, text);
        QCOMPARE(added.type, type);
        QVERIFY(!added.senderId);
        QVERIFY(!added.metadata);
        QVERIFY(!added.thumbnailPath);
        // `QTRY_COMPARE` because the points may be added after the signal fires.
        QTRY_COMPARE(m_rooms->xp(), xpBefore + ShareSelectionScreen::SharePoints);

        // The chooser is gone and the room is open, with the snack naming it.
        auto *roomPage = qobject_cast<ChatRoomScreen *>(m_navigator->currentPage());
        QVERIFY(roomPage);
        // Two pages, home and the room, show that the chooser was replaced rather than stacked
        // under the room.
        QCOMPARE(m_navigator->count(), 2);
        SnackBar *snack = SnackBar::current(roomPage);
        QVERIFY(snack);
        QCOMPARE(snack->text(), room.title + QStringLiteral(" 보관소에 저장되었습니다! 🌱"));
    }

    // The close button pops back to the home page and adds nothing to the store.
    void closingSavesNothing()
    {
        const int before = int(await(db().getAllItems()).size());
        ShareSelectionScreen *page = open(QStringLiteral("닫을 것"));
        tap(page->findChild<QToolButton *>(QStringLiteral("closeButton")));
        QCOMPARE(m_navigator->count(), 1);
        QCOMPARE(int(await(db().getAllItems()).size()), before);
    }

    void withoutRoomsOnlyTheNotice()
    {
        for (const MemoRoom &room : m_rooms->rooms())
            await(db().deleteRoom(room.id));
        await(m_rooms->loadRooms());
        QVERIFY(m_rooms->rooms().isEmpty());
        ShareSelectionScreen *page = open(QStringLiteral("https://example.test"));
        QCOMPARE(page->tileCount(), 0);
        QVERIFY(page->showsEmptyNotice());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("shareEmptyNotice"))->text(),
                 QStringLiteral("생성된 보관소가 없습니다.\n먼저 보관소를 만들어주세요."));
        // No items remain after the rooms are deleted, and the notice page stores nothing.
        QCOMPARE(int(await(db().getAllItems()).size()), 0);
    }

    void failedSaveKeepsThePage()
    {
        const MemoRoom room = m_rooms->rooms().first();
        ShareSelectionScreen *page = open(QStringLiteral("저장 실패"));
        // The room goes away behind the page's back: the item cannot be stored.
        await(db().deleteRoom(room.id));
        const int xpBefore = m_rooms->xp();
        QSignalSpy handled(page, &ShareSelectionScreen::selectionHandled);
        // Calls the handler directly, since the tile may no longer match a stored room.
        page->_handleSelection(room);
        QTRY_COMPARE(handled.count(), 1);
        QCOMPARE(handled.first().first().toBool(), false);
        // On failure the chooser stays current and no points are added.
        QCOMPARE(m_navigator->currentPage(), page);
        SnackBar *snack = SnackBar::current(page);
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("저장 중 오류가 발생했습니다."));
        // The error snack stays up for 4000 ms.
        QCOMPARE(snack->durationMs(), 4000);
        QCOMPARE(m_rooms->xp(), xpBefore);
    }

    void serviceTakesTheFirstEntryOnly()
    {
        QStringList opened;
        SharingService &service = SharingService::instance();
        // The callback records each text it is handed and reports success.
        service.setNavigator([&opened](const QString &text) {
            opened << text;
            return true;
        });
        // Before init nothing is taken.
        service.handleShare({QStringLiteral("early")});
        service.init();
        service.handleShare({QStringLiteral("first"), QStringLiteral("second")});
        // An empty list and a list whose first entry is empty are both ignored. The second entry
        // is never used, so only "first" reaches the navigator.
        service.handleShare({});
        service.handleShare({QString(), QStringLiteral("after an empty first")});
        QCOMPARE(opened, QStringList{QStringLiteral("first")});
    }

    void launchShareWaitsForTheNavigator()
    {
        QStringList opened;
        SharingService &service = SharingService::instance();
        // A share received at launch is held until a navigator exists.
        service.setLaunchShare(QStringLiteral("launch"));
        service.init();
        QVERIFY(opened.isEmpty());
        service.setNavigator([&opened](const QString &text) {
            opened << text;
            return true;
        });
        // The held share is delivered during `setNavigator` itself.
        QCOMPARE(opened, QStringList{QStringLiteral("launch")});
        // Once only.
        service.setNavigator([&opened](const QString &text) {
            opened << text;
            return true;
        });
        // A second navigator does not receive the launch share again.
        QCOMPARE(opened.size(), 1);
    }

    void shareWithoutNavigatorIsDropped()
    {
        SharingService &service = SharingService::instance();
        service.init();
        QSignalSpy spy(&service, &SharingService::shareOpened);
        // With no navigator set after `init`, the share goes nowhere and `shareOpened` never
        // fires.
        service.handleShare({QStringLiteral("nowhere")});
        QCOMPARE(spy.count(), 0);
    }

    void screenshot()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        open(QStringLiteral(
            "읽어볼 글: 좋은 습관을 만드는 작은 방법들 https://example.test/habits 오늘 저녁에 다시 "
            "읽고 메모해 두기. 특히 세 번째 방법이 마음에 든다."));
        QTest::qWait(100);
        QVERIFY(m_navigator->grab().save(dir + QStringLiteral("/share_selection.png")));
    }
};

QTEST_MAIN(TestShareSelection)
#include "tst_share_selection.moc"
