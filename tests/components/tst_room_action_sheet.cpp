// The room action sheet opened from the home page as a user would: long press or right click on a
// tile, then each of the four actions, with what they leave in the SQLite file.
#include "components/PinDialog.h"
#include "components/RoomActionSheet.h"
#include "components/RoomListView.h"
#include "components/RoomTileBrick.h"
#include "core/BuildSettings.h"
#include "platform/Haptics.h"
#include "screens/ChatListScreen.h"
#include "screens/RoomEditScreen.h"
#include "services/RoomProvider.h"
#include "services/SecurityService.h"
#include "support/Await.h"
#include "support/ShownWidget.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/BottomSheet.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

using StoreFixtures::db;

// Drives the home chat list through its room action sheet and checks both the provider's in-memory
// rooms and the stored rows after each action. Every test slot calls start() to seed one room with
// two items, build a RoomProvider, wait for it to be ready and show a Navigator whose home is a
// ChatListScreen. init() and cleanup() create and tear down the profile, the haptics observer and
// those objects around each slot. longPress() opens the sheet on the seeded room's tile, and tap()
// presses one named action and waits for the sheet to close. The metatype declaration lets an
// optional passcode entry travel as a data column of the unlock test.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestRoomActionSheet : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    // QPointer reads as null once the screen is destroyed; it is never deleted through this
    // pointer.
    QPointer<ChatListScreen> m_screen;
    // Filled by the observer installed in init(); tap() clears it just before its click, so only
    // that click's impulses are checked.
    QList<Haptics::Impulse> m_impulses;
    // Id of the room seeded by start(); it stays 0 until then.
    qint64 m_room = 0;

    // The items are stored before the provider is built, so its first load already sees them. A
    // failing QVERIFY here returns only from start(), not from the calling slot.
    void start(bool dark = false)
    {
        m_room = StoreFixtures::makeRoom(QStringLiteral("독서노트"));
        await(db().addItem(m_room, QStringLiteral("첫 메모")));
        await(db().addItem(m_room, QStringLiteral("둘째 메모")));
        m_rooms = std::make_unique<RoomProvider>();
        // Waits up to 10 s for the provider's first load.
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_nav = std::make_unique<Navigator>();
        m_screen = new ChatListScreen(m_rooms.get(), m_nav.get());
        m_nav->setHome(m_screen);
        // A fixed window size gives both screenshots the same dimensions.
        m_nav->resize(430, 900);
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    // Position of the room in the screen's shown list, or -1 once it is gone; the delete test
    // waits for -1.
    int tileIndex(qint64 id) const
    {
        const QList<MemoRoom> shown = m_screen->shownRooms();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].id == id)
                return i;
        return -1;
    }

    // Copy of the provider's current entry; a default MemoRoom comes back if the room is no longer
    // listed.
    MemoRoom room() const
    {
        for (const MemoRoom &r : m_rooms->rooms())
            if (r.id == m_room)
                return r;
        return {};
    }

    // Rows left in the SQLite file itself, read through a connection of its own.
    int rowsInFile(const char *sql)
    {
        // A separate read-only connection sees only what has been written to the file. The SQL
        // must have one parameter, which is bound to m_room, and -1 comes back when no row is
        // returned.
        SQLite::Database file(m_profile->path(QStringLiteral("mirel_vault.sqlite")).toStdString(),
                              SQLite::OPEN_READONLY);
        SQLite::Statement query(file, sql);
        query.bind(1, static_cast<int64_t>(m_room));
        return query.executeStep() ? query.getColumn(0).getInt() : -1;
    }

    // Returns the open sheet, or nullptr if none is up within 3 s after release.
    RoomActionSheet *longPress()
    {
        const int index = tileIndex(m_room);
        RoomTileBrick *tile = m_screen->listView()->tileAt(index);
        QWidget *canvas = tile->parentWidget();
        // Tile geometry is in the parent's coordinates, so the press goes to the parent canvas
        // rather than to the tile.
        const QPoint at = tile->geometry().center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        // Held until the sheet is up: on a busy machine the long-press timer may fire late, and an
        // early release would cancel the press.
        QTest::qWait(RoomListView::LongPressMs + 150);
        (void)QTest::qWaitFor([this]() { return RoomActionSheet::current(m_screen) != nullptr; }, 3000);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
        // Waits again after the release, since the sheet may appear only then.
        if (!QTest::qWaitFor([this]() { return RoomActionSheet::current(m_screen) != nullptr; }, 3000))
            return nullptr;
        return RoomActionSheet::current(m_screen);
    }

    // Requires a non-null sheet. It waits 300 ms for the slide-up, then checks for a Light impulse
    // and that the sheet closes. A failure returns only from tap().
    void tap(RoomActionSheet *sheet, const QString &action)
    {
        QVERIFY(sheet);
        QAbstractButton *button = sheet->action(action);
        QVERIFY(button);
        QTest::qWait(300); // the sheet has slid up
        m_impulses.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(m_impulses.contains(Haptics::Impulse::Light));
        QTRY_VERIFY(!RoomActionSheet::current(m_screen));
    }

private Q_SLOTS:
    // Each slot gets a fresh TestProfile, so no rooms or passcode carry over from earlier slots.
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_impulses.clear();
        Haptics::setObserver([this](Haptics::Impulse i) { m_impulses << i; });
        // Overrides the update manifest URL for the whole test run.
        BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl, "http://127.0.0.1:9/none.json");
    }
    // The observer is cleared first. The navigator and its screen, which were handed the provider,
    // go before the provider, and the profile goes last.
    void cleanup()
    {
        Haptics::setObserver({});
        m_nav.reset();
        m_rooms.reset();
        m_profile.reset();
    }

    // In the starting state the room is neither a favourite nor locked, hence the star_border and
    // lock_open icons. The Medium impulse marks the open, and a navigator count of 1 shows the
    // press opened no room.
    void longPressOrRightClickOpensTheSheet()
    {
        start();
        RoomActionSheet *sheet = longPress();
        QVERIFY(sheet);
        QVERIFY(m_impulses.contains(Haptics::Impulse::Medium));
        QCOMPARE(m_nav->count(), 1); // no room was opened
        const QStringList names{"roomActionEdit", "roomActionFavorite", "roomActionLock", "roomActionDelete"};
        const QStringList captions{"디자인/편집", "즐겨찾기", "잠금", "방 삭제"};
        const QStringList icons{"palette", "star_border", "lock_open", "delete"};
        for (int i = 0; i < names.size(); ++i) {
            QAbstractButton *button = sheet->action(names[i]);
            QVERIFY(button);
            QCOMPARE(button->text(), captions[i]);
            QCOMPARE(button->property("iconName").toString(), icons[i]);
        }
        BottomSheet::close(sheet);
        QTRY_VERIFY(!RoomActionSheet::current(m_screen));

        // The desktop's long press: a right click on the tile.
        RoomTileBrick *tile = m_screen->listView()->tileAt(tileIndex(m_room));
        // The event position is in the canvas's coordinates, like the long press, and the global
        // position is mapped from it. The sheet must come up for the same room.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, tile->geometry().center(),
                               tile->parentWidget()->mapToGlobal(tile->geometry().center()));
        QApplication::sendEvent(tile->parentWidget(), &menu);
        QTRY_VERIFY(RoomActionSheet::current(m_screen));
        QCOMPARE(RoomActionSheet::current(m_screen)->room().id, m_room);
    }

    // Each toggle is checked both in the provider and in the stored row. The second press shows
    // the filled icon and turns the flag back off.
    void favoriteTogglesTheStoredFlag()
    {
        start();
        tap(longPress(), "roomActionFavorite");
        QTRY_VERIFY(room().isFavorite);
        QVERIFY(StoreFixtures::findRoom(m_room).isFavorite);
        // Favourites come first, and the sheet now shows the filled star.
        QCOMPARE(m_rooms->rooms().first().id, m_room);
        RoomActionSheet *again = longPress();
        QVERIFY(again);
        QCOMPARE(again->action("roomActionFavorite")->property("iconName").toString(), QString("star"));
        tap(again, "roomActionFavorite");
        QTRY_VERIFY(!room().isFavorite);
    }

    // With no passcode set, the lock action only shows a hint dialog and the room stays unlocked.
    void lockWithoutPasscodeOnlyShowsTheHint()
    {
        start();
        tap(longPress(), "roomActionLock");
        MirelDialog *hint = nullptr;
        QTRY_VERIFY((hint = shownWidget<MirelDialog>("lockHintDialog")) != nullptr);
        QCOMPARE(hint->findChild<QLabel *>("lockHintText")->text(),
                 QString("잠금을 사용하려면 메뉴에서\n비밀번호를 설정하세요."));
        QPushButton *ok = hint->findChild<QPushButton *>("lockHintOk");
        QCOMPARE(ok->text(), QString("확인"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!hint->isVisible());
        // A short pause gives any queued write time to land before both copies of the flag are
        // checked.
        QTest::qWait(100);
        QVERIFY(!room().isLocked);
        QVERIFY(!StoreFixtures::findRoom(m_room).isLocked);
    }

    // The passcode is set before start(), so the lock applies at once with no PIN dialog, and the
    // sheet then shows the lock icon.
    void lockingWithAPasscodeIsImmediate()
    {
        await(SecurityService::instance().setPasscode(QString("1234")));
        start();
        tap(longPress(), "roomActionLock");
        QTRY_VERIFY(room().isLocked);
        QVERIFY(StoreFixtures::findRoom(m_room).isLocked);
        QVERIFY(!shownWidget<PinDialog>("pinDialog"));
        RoomActionSheet *again = longPress();
        QVERIFY(again);
        QCOMPARE(again->action("roomActionLock")->property("iconName").toString(), QString("lock"));
    }

    // Three rows: the right passcode unlocks with no snack, a wrong one shows an error snack and
    // stays locked, and a missing entry means pressing cancel.
    void unlockingAsksForThePasscode_data()
    {
        QTest::addColumn<std::optional<QString>>("entry");
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("snack");
        QTest::newRow("right") << std::optional<QString>("1234") << true << QString();
        QTest::newRow("wrong") << std::optional<QString>("4321") << false
                               << "기존 비밀번호가 일치하지 않습니다.";
        QTest::newRow("cancelled") << std::optional<QString>() << false << QString();
    }
    void unlockingAsksForThePasscode()
    {
        QFETCH(std::optional<QString>, entry);
        QFETCH(bool, unlocked);
        QFETCH(QString, snack);
        await(SecurityService::instance().setPasscode(QString("1234")));
        start();
        // The room is locked through the provider before the sheet opens, so the lock action takes
        // the unlock path.
        await(m_rooms->toggleLock(m_room));
        tap(longPress(), "roomActionLock");
        PinDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<PinDialog>("pinDialog")) != nullptr);
        QCOMPARE(dialog->titleText(), QString("본인 확인"));
        QCOMPARE(dialog->messageText(), QString("현재 사용 중인\n비밀번호를 입력하세요."));
        // An entry is typed and submitted with the next button; no entry presses cancel instead.
        if (entry) {
            QTest::keyClicks(dialog->field(), *entry);
            QTest::mouseClick(dialog->findChild<QPushButton *>("pinNext"), Qt::LeftButton);
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton *>("pinCancel"), Qt::LeftButton);
        }
        // An empty expected text skips the snack checks; otherwise the error snack must last 1500
        // ms.
        if (!snack.isEmpty()) {
            SnackBar *bar = nullptr;
            QTRY_VERIFY((bar = SnackBar::current(m_screen)) != nullptr);
            QCOMPARE(bar->text(), snack);
            QCOMPARE(bar->kind(), SnackBar::Kind::Error);
            QCOMPARE(bar->durationMs(), 1500);
        }
        if (unlocked)
            QTRY_VERIFY(!room().isLocked);
        // The pause lets a late unlock in the failing rows surface before the flag comparisons.
        QTest::qWait(150);
        QCOMPARE(room().isLocked, !unlocked);
        QCOMPARE(StoreFixtures::findRoom(m_room).isLocked, !unlocked);
    }

    // The first pass cancels and the room row must remain. The second confirms and must leave the
    // home page with no tile, no room row and no item rows.
    void deleteAsksAndRemovesRoomAndItems()
    {
        start();
        tap(longPress(), "roomActionDelete");
        MirelDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<MirelDialog>("deleteRoomDialog")) != nullptr);
        // A Vibrate impulse marks the delete dialog.
        QVERIFY(m_impulses.contains(Haptics::Impulse::Vibrate));
        QCOMPARE(dialog->title(), QString("보관소 삭제"));
        QCOMPARE(dialog->findChild<QLabel *>("dialogMessage")->text(),
                 QString("[독서노트] 보관소를 영구히 삭제하시겠습니까?"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteRoomCancel"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        // A brief pause so that a write wrongly issued on cancel would reach the file before it is
        // counted.
        QTest::qWait(100);
        QCOMPARE(rowsInFile("SELECT COUNT(*) FROM memo_rooms WHERE id = ?"), 1);

        tap(longPress(), "roomActionDelete");
        QTRY_VERIFY((dialog = shownWidget<MirelDialog>("deleteRoomDialog")) != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteRoomConfirm"), Qt::LeftButton);
        QTRY_COMPARE(tileIndex(m_room), -1);
        // Deletion keeps the navigator on the home page.
        QCOMPARE(m_nav->count(), 1);
        QCOMPARE(rowsInFile("SELECT COUNT(*) FROM memo_rooms WHERE id = ?"), 0);
        QCOMPARE(rowsInFile("SELECT COUNT(*) FROM memo_items WHERE room_id = ?"), 0);
    }

    // The edit action pushes a RoomEditScreen for the seeded room, with the title field filled
    // with its name.
    void editOpensTheEditorForTheRoom()
    {
        start();
        tap(longPress(), "roomActionEdit");
        QTRY_COMPARE(m_nav->count(), 2);
        auto *editor = qobject_cast<RoomEditScreen *>(m_nav->currentPage());
        QVERIFY(editor);
        QCOMPARE(editor->room().id, m_room);
        QCOMPARE(editor->titleField()->text(), QString("독서노트"));
    }

    // Runs only when MIREL_SHOT_DIR is set and saves a light and a dark capture of the open sheet.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        for (const bool dark : {false, true}) {
            start(dark);
            QVERIFY(longPress());
            // Gives the sheet time to finish appearing before the grab.
            QTest::qWait(400);
            QVERIFY(m_nav->grab().save(
                QDir(dir).filePath(dark ? "room_action_sheet_dark.png" : "room_action_sheet_light.png")));
            BottomSheet::close(RoomActionSheet::current(m_screen));
            QTRY_VERIFY(!RoomActionSheet::current(m_screen));
            // init() runs once per slot, not per loop pass, so each pass tears down and makes a
            // fresh profile itself. cleanup() then removes the last one.
            m_nav.reset();
            m_rooms.reset();
            m_profile.reset();
            m_profile = std::make_unique<TestProfile>();
        }
    }
};

QTEST_MAIN(TestRoomActionSheet)
#include "tst_room_action_sheet.moc"
