// The room drawer of an open timeline, used as a user would: its header and entries, the pages it
// opens on top of the timeline, and deleting the room from it or from the editor it opened.
#include "components/EditorTitleBrick.h"
#include "components/MenuHeaderBrick.h"
#include "components/MenuItemBrick.h"
#include "components/RoomDrawer.h"
#include "screens/ChatRoomScreen.h"
#include "screens/ResourceGalleryScreen.h"
#include "screens/RoomEditScreen.h"
#include "screens/RoomNoticeScreen.h"
#include "services/RoomProvider.h"
#include "support/Await.h"
#include "support/ShownWidget.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/EndDrawer.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

using StoreFixtures::db;

// Tests a room's timeline through its drawer, driven by mouse clicks as a user would. Each test
// calls start, which seeds one room with a picture design and two items, waits for RoomProvider to
// become ready, shows a Navigator whose home is a plain widget, and pushes that room's
// ChatRoomScreen, so the stack begins at two pages. openDrawer then clicks the room menu button
// and waits out the slide animation before the drawer is used. Pages opened from the drawer are
// expected to raise the stack to three, and going back returns it to two with the drawer still
// open. The delete tests read the SQLite file directly to confirm the room and its items are gone.
class TestRoomDrawer : public QObject
{
    Q_OBJECT

private:
    // Created fresh in init for each test; its path locates the database file that rowsInFile
    // opens.
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    // A QPointer, so it turns null once the screen is destroyed; the drawer-delete test relies on
    // that.
    QPointer<ChatRoomScreen> m_timeline;
    // Id of the room seeded by start; it stays 0 until start runs.
    qint64 m_room = 0;

    // dark only selects which theme is applied; the seeded data is the same either way.
    void start(bool dark = false)
    {
        m_room = StoreFixtures::makeRoom(QStringLiteral("여행 계획"));
        // Only the last argument, the picture design, is set; showsTheRoomAndItsEntries expects
        // the header to report exactly this string.
        await(db().updateRoom(m_room, std::nullopt, std::nullopt, std::nullopt,
                              QStringLiteral("circle:ff009688")));
        await(db().addItem(m_room, QStringLiteral("제주 항공권")));
        await(db().addItem(m_room, QStringLiteral("렌터카 예약")));
        m_rooms = std::make_unique<RoomProvider>();
        // Waits up to 10 s, so that room() can find the seeded room in the provider's list.
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_nav = std::make_unique<Navigator>();
        // The home is a plain widget, so a stack count of 1 means only home is left.
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 900);
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        // The screen is built from room()'s snapshot; pushing it makes the stack count 2.
        m_timeline = new ChatRoomScreen(room(), m_rooms.get());
        m_nav->push(m_timeline);
    }

    // Linear search of the provider's rooms; if the id is absent, a default-constructed MemoRoom
    // comes back.
    MemoRoom room() const
    {
        for (const MemoRoom &r : m_rooms->rooms())
            if (r.id == m_room)
                return r;
        return {};
    }

    RoomDrawer *openDrawer()
    {
        // Returns null when the button is missing or disabled, so callers fail at QVERIFY(drawer)
        // rather than clicking nothing.
        auto *menu = m_timeline->findChild<QToolButton *>("roomMenuButton");
        if (!menu || !menu->isEnabled())
            return nullptr;
        QTest::mouseClick(menu, Qt::LeftButton);
        // Waits up to 2 s for the open state, then a further AnimationMs + 50 ms so the entries
        // have stopped moving before they are clicked.
        if (!QTest::qWaitFor([this]() { return m_timeline->drawer()->isOpen(); }, 2000))
            return nullptr;
        QTest::qWait(EndDrawer::AnimationMs + 50);
        // qobject_cast yields null if the drawer holds some other widget.
        return qobject_cast<RoomDrawer *>(m_timeline->drawer()->content());
    }

    void tapEntry(RoomDrawer *drawer, const QString &name)
    {
        MenuItemBrick *item = drawer->entry(name);
        QVERIFY(item);
        // Clicks 40 px in from the item's left edge, at half its height.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(40, item->height() / 2));
    }

    int rowsInFile(const char *sql)
    {
        // A separate read-only connection, so the counts show what the file itself holds.
        SQLite::Database file(m_profile->path(QStringLiteral("mirel_vault.sqlite")).toStdString(),
                              SQLite::OPEN_READONLY);
        SQLite::Statement query(file, sql);
        query.bind(1, static_cast<int64_t>(m_room));
        // -1 when the query returns no row, which keeps that case apart from a count of 0.
        return query.executeStep() ? query.getColumn(0).getInt() : -1;
    }

    void expectRoomGone()
    {
        // A count of 1 means both the timeline and any page above it were popped, leaving only
        // home.
        QTRY_COMPARE(m_nav->count(), 1);
        // Retried because the row may disappear after the click returns; items are checked once
        // the room row is gone.
        QTRY_COMPARE(rowsInFile("SELECT COUNT(*) FROM memo_rooms WHERE id = ?"), 0);
        QCOMPARE(rowsInFile("SELECT COUNT(*) FROM memo_items WHERE room_id = ?"), 0);
    }

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup()
    {
        // Torn down in dependency order: the navigator and its screens first, then the provider
        // they use, then the profile.
        m_nav.reset();
        m_rooms.reset();
        m_profile.reset();
    }

    void showsTheRoomAndItsEntries()
    {
        start();
        RoomDrawer *drawer = openDrawer();
        QVERIFY(drawer);
        QCOMPARE(drawer->header()->title(), QString("여행 계획"));
        QCOMPARE(drawer->header()->profile(), QString("circle:ff009688"));
        QVERIFY(!drawer->header()->showsAppIcon());
        QVERIFY(drawer->header()->subtitle().isEmpty());
        QVERIFY(drawer->header()->editButton());
        // Three parallel lists, read by the same index: object name, label and icon name of each
        // entry, in order.
        const QStringList names{"drawerLinks", "drawerImages", "drawerFiles", "drawerNotice", "drawerDelete"};
        const QStringList labels{"이 방의 링크 모아보기", "이미지 아카이브", "문서 및 파일", "공지사항",
                                 "보관소 삭제"};
        const QStringList icons{"link", "image", "description", "push_pin", "delete"};
        for (int i = 0; i < names.size(); ++i) {
            MenuItemBrick *item = drawer->entry(names[i]);
            QVERIFY(item);
            QCOMPARE(item->label(), labels[i]);
            QCOMPARE(item->iconName(), icons[i]);
        }
        // Only the delete entry is checked for an explicit colour.
        QVERIFY(drawer->entry("drawerDelete")->color().isValid());
    }

    void noticeOpensAboveTheTimelineWithTheDrawerBeneath()
    {
        start();
        RoomDrawer *drawer = openDrawer();
        QVERIFY(drawer);
        tapEntry(drawer, "drawerNotice");
        // Three pages: home, the timeline, and the notice screen on top.
        QTRY_COMPARE(m_nav->count(), 3);
        auto *notice = qobject_cast<RoomNoticeScreen *>(m_nav->currentPage());
        QVERIFY(notice);
        QCOMPARE(notice->room().id, m_room);
        QTest::mouseClick(notice->findChild<QAbstractButton *>("backButton"), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 2);
        // Back from the notice pops only the notice; the drawer beneath stays open.
        QVERIFY(m_timeline->drawer()->isOpen());
    }

    void galleryEntriesOpenThisRoomsGallery_data()
    {
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        // Each row's title is the room's title followed by a word that depends on the resource
        // type.
        QTest::newRow("links") << "drawerLinks"
                               << "link"
                               << "여행 계획 링크";
        QTest::newRow("images") << "drawerImages"
                                << "image"
                                << "여행 계획 미디어";
        QTest::newRow("files") << "drawerFiles"
                               << "file"
                               << "여행 계획 문서";
    }

    void galleryEntriesOpenThisRoomsGallery()
    {
        QFETCH(QString, entryName);
        QFETCH(QString, type);
        QFETCH(QString, title);
        start();
        RoomDrawer *drawer = openDrawer();
        QVERIFY(drawer);
        tapEntry(drawer, entryName);
        QTRY_COMPARE(m_nav->count(), 3);
        auto *gallery = qobject_cast<ResourceGalleryScreen *>(m_nav->currentPage());
        QVERIFY(gallery);
        QCOMPARE(gallery->resourceType(), type);
        // The gallery is limited to this room's id, not left unfiltered.
        QCOMPARE(gallery->filterRoomId(), std::optional<qint64>(m_room));
        QCOMPARE(gallery->title(), title);
    }

    void editFromTheHeaderUpdatesTheDrawer()
    {
        start();
        RoomDrawer *drawer = openDrawer();
        QVERIFY(drawer);
        QTest::mouseClick(drawer->header()->editButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 3);
        auto *editor = qobject_cast<RoomEditScreen *>(m_nav->currentPage());
        QVERIFY(editor);
        // The text is set directly instead of typed; saving then pops the editor.
        editor->titleField()->setText("가을 여행");
        QTest::mouseClick(editor->titleBar()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 2);
        QVERIFY(m_timeline->drawer()->isOpen());
        // Content is fetched again inside the retry, so the test sees whatever the drawer shows
        // after the save.
        QTRY_COMPARE(qobject_cast<RoomDrawer *>(m_timeline->drawer()->content())->header()->title(),
                     QString("가을 여행"));
    }

    void deleteFromTheDrawerLandsOnTheList()
    {
        start();
        RoomDrawer *drawer = openDrawer();
        QVERIFY(drawer);
        tapEntry(drawer, "drawerDelete");
        MirelDialog *dialog = nullptr;
        // The assignment inside the retried check keeps the dialog once it is found shown.
        QTRY_VERIFY((dialog = shownWidget<MirelDialog>("deleteRoomDialog")) != nullptr);
        QCOMPARE(dialog->title(), QString("보관소 삭제"));
        // The message embeds the room title in brackets.
        QCOMPARE(dialog->findChild<QLabel *>("dialogMessage")->text(),
                 QString("[여행 계획] 보관소를 영구히 삭제하시겠습니까?"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteRoomConfirm"), Qt::LeftButton);
        expectRoomGone();
        // The timeline screen must be destroyed, not merely hidden, for the QPointer to read null.
        QVERIFY(!m_timeline);
    }

    void deleteFromTheEditorOpenedInTheDrawerLandsOnTheList()
    {
        start();
        RoomDrawer *drawer = openDrawer();
        QVERIFY(drawer);
        QTest::mouseClick(drawer->header()->editButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 3);
        auto *editor = qobject_cast<RoomEditScreen *>(m_nav->currentPage());
        QVERIFY(editor);
        // Deleting from the editor's title bar is expected to end on the same list as deleting
        // from the drawer.
        QTest::mouseClick(editor->titleBar()->deleteButton(), Qt::LeftButton);
        MirelDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<MirelDialog>("deleteRoomDialog")) != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteRoomConfirm"), Qt::LeftButton);
        expectRoomGone();
    }

    void screenshots()
    {
        // Opt-in: screenshots are written only when this environment variable names a directory.
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        for (const bool dark : {false, true}) {
            start(dark);
            QVERIFY(openDrawer());
            // A short pause so the final frame is painted before the grab.
            QTest::qWait(200);
            QVERIFY(m_nav->grab().save(
                QDir(dir).filePath(dark ? "room_drawer_dark.png" : "room_drawer_light.png")));
            // Tears down in the same order as cleanup, then makes a new profile so the dark pass
            // seeds its room into a fresh store.
            m_nav.reset();
            m_rooms.reset();
            m_profile.reset();
            m_profile = std::make_unique<TestProfile>();
        }
    }
};

QTEST_MAIN(TestRoomDrawer)
#include "tst_room_drawer.moc"
