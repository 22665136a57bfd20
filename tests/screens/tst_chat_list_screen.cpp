// The home page driven as a user would: filter, create, open (locked or not), reorder, update offer.
#include "components/RoomListView.h"
#include "components/RoomTileBrick.h"
#include "core/BuildSettings.h"
#include "core/GlobalConfig.h"
#include "database/MirelDatabase.h"
#include "platform/ExternalOpener.h"
#include "platform/Haptics.h"
#include "screens/ChatListScreen.h"
#include "screens/ChatRoomScreen.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "services/SecurityService.h"
#include "services/UpdateService.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/LocalHttpServer.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"

#include "components/CreateRoomDialog.h"
#include "ui/SnackBar.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// Keeps the order of the list it is given, so comparisons against its result also check order.
QStringList titlesOf(const QList<MemoRoom> &rooms)
{
    QStringList out;
    for (const MemoRoom &r : rooms)
        out << r.title;
    return out;
}

// A dialog shown inside a window (an overlay over its page): a window of its own does not count.
template <typename T> T *visibleDialog(const QString &name)
{
    // Looks in every top-level widget for children with the given object name and returns the
    // first one that is visible and embedded. It returns null when there is none, which lets QTRY
    // loops poll until a dialog appears or goes away.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (T *w : window->findChildren<T *>(name)) {
            if (w->isVisible() && !w->isWindow())
                return w;
        }
    }
    return nullptr;
}
} // namespace

class TestChatListScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    // The screen is created with a raw new and handed to the navigator. The QPointer reads null
    // once that widget is destroyed instead of dangling.
    QPointer<ChatListScreen> m_screen;
    // Filled by the Haptics observer installed in init, in the order the impulses were raised.
    QList<Haptics::Impulse> m_impulses;
    // Set only by the update test. It is reset in cleanup so the port is released between tests.
    std::unique_ptr<LocalHttpServer> m_server;

    MirelDatabase &db() { return DatabaseService::instance().database(); }

    // The provider must report ready, waiting up to 10 s, before the screen is built on it. The
    // window must be exposed before any mouse or key event is sent to it.
    void start()
    {
        m_rooms = std::make_unique<RoomProvider>();
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_nav = std::make_unique<Navigator>();
        m_screen = new ChatListScreen(m_rooms.get(), m_nav.get());
        m_nav->setHome(m_screen);
        m_nav->resize(430, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }
    // Each creation is awaited before the next one starts, so the rooms are stored one after
    // another.
    void createRooms(const QStringList &titles)
    {
        for (const QString &t : titles)
            await(m_rooms->createRoom(t));
    }
    // The tile's geometry is in its parent's coordinates, so the press and release go to the
    // parent canvas at the tile's centre. The pair forms a tap and not a drag.
    void tapTile(int index)
    {
        RoomTileBrick *tile = m_screen->listView()->tileAt(index);
        QVERIFY(tile);
        QWidget *canvas = tile->parentWidget();
        const QPoint at = tile->geometry().center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
    }
    int indexOf(qint64 id)
    {
        const QList<MemoRoom> shown = m_screen->shownRooms();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].id == id)
                return i;
        // Returns -1 when the room is not among the shown rooms, for example because a filter
        // hides it.
        return -1;
    }
    // Presses on the source tile, moves in eight equal steps and releases at the end point. Step i
    // sits at start + (end - start) * i / 8, so the canvas sees a gradual drag with the left
    // button held.
    void dragTile(int from, int toBelowIndex)
    {
        RoomListView *list = m_screen->listView();
        QWidget *canvas = list->tileAt(from)->parentWidget();
        const QPoint start = list->tileAt(from)->geometry().center();
        // A little above the middle of the target tile: the dragged tile lands in its place.
        const QRect target = list->tileAt(toBelowIndex)->geometry();
        // Worked example: a target tile 80 high centred at y 200 gives an end y of 200 - 20 = 180.
        const QPoint end(start.x(), target.center().y() - target.height() / 4);
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            // The move carries no triggering button but reports the left button as held, which is
            // how a drag in progress is delivered. sendEvent delivers it at once, with no event
            // loop turn.
            QMouseEvent move(QEvent::MouseMove, start + (end - start) * i / steps, canvas->mapToGlobal(start),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_impulses.clear();
        // Every impulse is recorded so tests can check which haptic feedback an action gave.
        Haptics::setObserver([this](Haptics::Impulse i) { m_impulses.append(i); });
        // No update server unless a test starts one: the check fails silently.
        BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl, "http://127.0.0.1:9/none.json");
        // Every open request is answered as successful without doing anything, so no test starts
        // an outside program.
        ExternalOpener::setHandlerForTesting([](const QUrl &) { return true; });
    }
    // The navigator and its pages go first, so no page outlives the room provider it was handed.
    // The hooks are cleared and the profile goes last.
    void cleanup()
    {
        m_nav.reset();
        m_rooms.reset();
        m_server.reset();
        Haptics::setObserver({});
        ExternalOpener::setHandlerForTesting({});
        m_profile.reset();
    }

    void aStoreThatCannotBeOpenedSaysSoAndRetryRecovers()
    {
        // Another program left something that is not a database where the store lives.
        m_profile = std::make_unique<TestProfile>(false);
        const QString path = m_profile->path(QStringLiteral("mirel_vault.sqlite"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 8192 bytes of 'x' take the store's path, so the store cannot be opened there.
            file.write(QByteArray(8192, 'x'));
        }
        DatabaseService::instance().init();
        start();
        auto *problem = m_screen->findChild<QWidget *>(QStringLiteral("storeProblemView"));
        QVERIFY(problem);
        // The problem view may appear only after the failed open is reported, so the check polls.
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("storeProblemTitle"))->text(),
                 QStringLiteral("저장소를 열 수 없습니다"));
        QVERIFY(m_screen->findChild<QLabel *>(QStringLiteral("storeProblemPath"))->text().contains(path));
        auto *retry = m_screen->findChild<QPushButton *>(QStringLiteral("storeProblemRetry"));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->text(), QStringLiteral("다시 시도"));

        // Retried as it is, it still fails, and says so again.
        QTest::mouseClick(retry, Qt::LeftButton);
        // A state that does not change cannot be polled, so a fixed wait gives the retry time to
        // fail.
        QTest::qWait(200);
        QVERIFY(problem->isVisible());
        QVERIFY(m_screen->shownRooms().isEmpty());

        // The user moves the file away; the retry opens a fresh store and the list appears.
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!problem->isVisible(), 10000);
        // A fresh store is expected to come with rooms already, which dragReordersTheList also
        // relies on.
        QTRY_VERIFY(!m_screen->shownRooms().isEmpty());
    }

    void filterIgnoresCaseAndClosingRestoresAll_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lower finds upper") << "alpha" << QStringList{"Alpha Notes"};
        QTest::newRow("upper finds lower") << "BETA" << QStringList{"beta ideas"};
        QTest::newRow("hangul") << "감마" << QStringList{"감마 GAMMA"};
        // Each title has an 'a' or 'A', so the filter must ignore case to match all three.
        QTest::newRow("shared letters") << "a" << QStringList{"Alpha Notes", "beta ideas", "감마 GAMMA"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void filterIgnoresCaseAndClosingRestoresAll()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        start();
        createRooms({"Alpha Notes", "beta ideas", "감마 GAMMA"});
        // Counted before filtering; it includes any rooms the store already held. Closing the
        // search must restore exactly this many tiles.
        const int all = int(m_rooms->rooms().size());
        QTest::mouseClick(m_screen->findChild<QToolButton *>("searchToggle"), Qt::LeftButton);
        QVERIFY(m_screen->isSearching());
        auto *field = m_screen->findChild<QLineEdit *>("roomSearchField");
        QVERIFY(field->isVisible());
        // QTest can only type Latin-1 keys; other text arrives the way an input method delivers it.
        if (filter.toLatin1() == filter.toUtf8())
            QTest::keyClicks(field, filter);
        else
            field->insert(filter);
        QStringList shown = titlesOf(m_screen->shownRooms());
        // Rooms the store already held may also match, for example on "a", so only the three
        // created here are compared.
        shown.removeIf([](const QString &t) {
            return !QStringList({"Alpha Notes", "beta ideas", "감마 GAMMA"}).contains(t);
        });
        // Both sides are sorted because the order of the filtered list is not what this test
        // checks.
        std::sort(shown.begin(), shown.end());
        QStringList sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        QCOMPARE(shown, sortedExpected);
        auto *body = m_screen->findChild<QWidget *>("emptyState");
        // The "zzz" row shows nothing, so the shared empty state must appear with its text.
        if (m_screen->shownRooms().isEmpty()) {
            QVERIFY(body->isVisible());
            QCOMPARE(body->findChild<QLabel *>("emptyStateText")->text(),
                     QString("아직 수확한 지식이 없습니다."));
        } else {
            QCOMPARE(m_screen->listView()->tileCount(), int(m_screen->shownRooms().size()));
        }
        QTest::mouseClick(m_screen->findChild<QToolButton *>("searchToggle"), Qt::LeftButton);
        QVERIFY(!m_screen->isSearching());
        QCOMPARE(m_screen->searchText(), QString());
        QCOMPARE(m_screen->listView()->tileCount(), all);
    }

    void filterSurvivesNavigation()
    {
        start();
        createRooms({"Keep me"});
        m_screen->setSearching(true);
        QTest::keyClicks(m_screen->findChild<QLineEdit *>("roomSearchField"), "keep");
        QCOMPARE(m_screen->listView()->tileCount(), 1);
        tapTile(0);
        // Two pages means the home list plus the pushed room page.
        QTRY_COMPARE(m_nav->count(), 2);
        m_nav->pop();
        // After the room page is popped, the same list page is shown, with its query and narrowed
        // list intact.
        QCOMPARE(m_screen->searchText(), QString("keep"));
        QCOMPARE(m_screen->listView()->tileCount(), 1);
    }

    void emptyStoreShowsTheSameEmptyState()
    {
        start();
        // A snapshot is taken first because deleting changes the provider's list while the loop
        // runs.
        const QList<MemoRoom> rooms = m_rooms->rooms();
        for (const MemoRoom &r : rooms)
            await(m_rooms->deleteRoom(r.id));
        QTRY_VERIFY(m_screen->findChild<QWidget *>("emptyState")->isVisible());
    }

    void createRoomDialogRules()
    {
        start();
        const int before = int(m_rooms->rooms().size());
        QTest::mouseClick(m_screen->findChild<QPushButton *>("createRoomButton"), Qt::LeftButton);
        QWidget *dialog = nullptr;
        // The assignment inside the polled condition leaves dialog holding the found widget once
        // the loop ends.
        QTRY_VERIFY((dialog = visibleDialog<QWidget>("createRoomDialog")) != nullptr);
        auto *confirm = dialog->findChild<QPushButton *>("createRoomConfirm");
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(dialog->isVisible()); // an empty field does nothing
        // Three spaces pass because names are not trimmed.
        QTest::keyClicks(dialog->findChild<QLineEdit *>("createRoomField"), "   ");
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<QWidget>("createRoomDialog"));
        QTRY_COMPARE(int(m_rooms->rooms().size()), before + 1);
        QVERIFY(titlesOf(m_rooms->rooms()).contains("   ")); // blanks are a name like any other

        // The field stops at the store's limit of 50 code units: the 51st letter is not taken.
        QTest::mouseClick(m_screen->findChild<QPushButton *>("createRoomButton"), Qt::LeftButton);
        QTRY_VERIFY((dialog = visibleDialog<QWidget>("createRoomDialog")) != nullptr);
        auto *field = dialog->findChild<QLineEdit *>("createRoomField");
        // The field's length cap drops the 51st keystroke.
        QTest::keyClicks(field, QString(51, 'x'));
        QCOMPARE(field->text(), QString(50, 'x'));
        QTest::mouseClick(dialog->findChild<QPushButton *>("createRoomConfirm"), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<QWidget>("createRoomDialog"));
        QTRY_COMPARE(int(m_rooms->rooms().size()), before + 2);
        QVERIFY(!SnackBar::current(m_screen));

        // A name the store still refuses (pasted past the field's limit): the dialog closes, nothing
        // is created, and a red snack bar says why.
        QTest::mouseClick(m_screen->findChild<QPushButton *>("createRoomButton"), Qt::LeftButton);
        QTRY_VERIFY((dialog = visibleDialog<QWidget>("createRoomDialog")) != nullptr);
        field = dialog->findChild<QLineEdit *>("createRoomField");
        // Raising the cap lets setText put all 51 characters in, so the name reaches the store's
        // own check instead of being cut by the field.
        field->setMaxLength(32767);
        field->setText(QString(51, 'y'));
        QTest::mouseClick(dialog->findChild<QPushButton *>("createRoomConfirm"), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<QWidget>("createRoomDialog"));
        QTRY_VERIFY(SnackBar::current(m_screen));
        QCOMPARE(SnackBar::current(m_screen)->kind(), SnackBar::Kind::Error);
        QCOMPARE(SnackBar::current(m_screen)->text(), CreateRoomDialog::TooLongMessage);
        // The refused name must add nothing; the count stays at the two earlier creations.
        QCOMPARE(int(m_rooms->rooms().size()), before + 2);
    }

    void openRoomPushesPageOwningItsChat()
    {
        start();
        tapTile(0);
        QTRY_COMPARE(m_nav->count(), 2);
        auto *page = qobject_cast<ChatRoomScreen *>(m_nav->currentPage());
        QVERIFY(page);
        QCOMPARE(page->room().id, m_screen->shownRooms().first().id);
        QCOMPARE(page->chat()->roomId(), page->room().id);
        // Opening an unlocked room gives a light impulse.
        QVERIFY(m_impulses.contains(Haptics::Impulse::Light));
        QPointer<ChatProvider> chat = page->chat();
        m_nav->pop();
        // The page and the chat it owns may be deleted later rather than at once, so the check
        // polls until the QPointer clears.
        QTRY_VERIFY(chat.isNull());
    }

    void lockedRoomWithoutPasscodeOpensAtOnce()
    {
        start();
        const qint64 id = m_screen->shownRooms().first().id;
        // No passcode has been set in this test, so a locked room should still open directly, with
        // a heavy impulse instead of a dialog.
        await(m_rooms->toggleLock(id));
        m_impulses.clear();
        // The index is looked up after the toggle rather than assumed to be 0, so the tap hits the
        // room wherever it is now shown.
        const int index = indexOf(id);
        tapTile(index);
        QTRY_COMPARE(m_nav->count(), 2);
        QVERIFY(m_impulses.contains(Haptics::Impulse::Heavy));
        QVERIFY(!visibleDialog<QWidget>("passcodeDialog"));
    }

    void lockedRoomAsksForPasscode()
    {
        // The passcode is set before the screen starts, so the screen already sees it when the
        // locked tile is tapped.
        await(SecurityService::instance().setPasscode(QString("1234")));
        start();
        const MemoRoom room = m_screen->shownRooms().first();
        await(m_rooms->toggleLock(room.id));
        const int index = indexOf(room.id);

        // Dismissed: stays on the list.
        tapTile(index);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<QWidget>("passcodeDialog")) != nullptr);
        QCOMPARE(dialog->findChild<QLabel *>("passcodeMessage")->text(),
                 room.title + " 성소에 입장하기 위해 인증이 필요합니다.");
        // Escape closes the dialog without opening the room; the navigator still holds only the
        // list.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!visibleDialog<QWidget>("passcodeDialog"));
        QTest::qWait(50);
        QCOMPARE(m_nav->count(), 1);

        // Wrong, then right.
        tapTile(index);
        QTRY_VERIFY((dialog = visibleDialog<QWidget>("passcodeDialog")) != nullptr);
        auto *field = dialog->findChild<QLineEdit *>("passcodeField");
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        m_impulses.clear();
        QTest::keyClicks(field, "0000");
        QTest::mouseClick(dialog->findChild<QPushButton *>("passcodeEnter"), Qt::LeftButton);
        // A wrong code gives a vibration and leaves the dialog, its text and the navigator as they
        // were.
        QTRY_VERIFY(m_impulses.contains(Haptics::Impulse::Vibrate));
        QVERIFY(dialog->isVisible());
        QCOMPARE(field->text(), QString("0000"));
        QCOMPARE(m_nav->count(), 1);
        // The field is cleared first, otherwise the right code would be appended as "00001234".
        field->clear();
        QTest::keyClicks(field, "1234");
        QTest::mouseClick(dialog->findChild<QPushButton *>("passcodeEnter"), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 2);
        QCOMPARE(qobject_cast<ChatRoomScreen *>(m_nav->currentPage())->room().id, room.id);
    }

    void dragReordersTheList()
    {
        start();
        const QStringList before = titlesOf(m_rooms->rooms());
        // A fresh store must already hold at least four rooms for a drop onto the third tile to
        // mean something.
        QVERIFY(before.size() >= 4);
        dragTile(0, 2);
        // Dropped onto the third tile: the first room lands third.
        QStringList expected = before;
        // Worked example: [A, B, C, D] becomes [B, C, A, D].
        expected.move(0, 2);
        // The drag must be saved to the provider and not only redrawn, and the shown list must
        // match it.
        QTRY_COMPARE(titlesOf(m_rooms->rooms()), expected);
        QCOMPARE(titlesOf(m_screen->shownRooms()), expected);
        QVERIFY(m_impulses.contains(Haptics::Impulse::Medium));
        // Nothing was tapped.
        QCOMPARE(m_nav->count(), 1);
    }

    void dragWithFilterMapsOntoFullList()
    {
        start();
        createRooms({"x-one", "x-two", "x-three"});
        m_screen->setSearching(true);
        QTest::keyClicks(m_screen->findChild<QLineEdit *>("roomSearchField"), "x-");
        const QList<MemoRoom> shown = m_screen->shownRooms();
        QCOMPARE(shown.size(), 3);
        const QList<MemoRoom> full = m_rooms->rooms();
        // Drop the first shown room after the last shown one.
        m_screen->onReordered(0, 3);
        const QStringList after = titlesOf(m_rooms->rooms());
        // No room is added or lost when the filtered move is mapped onto the full list.
        QCOMPARE(after.size(), full.size());
        QCOMPARE(titlesOf(m_screen->shownRooms()),
                 QStringList({shown[1].title, shown[2].title, shown[0].title}));
        // The rooms outside the filter keep their relative order.
        QStringList othersBefore = titlesOf(full);
        QStringList othersAfter = after;
        for (const MemoRoom &r : shown) {
            othersBefore.removeAll(r.title);
            othersAfter.removeAll(r.title);
        }
        QCOMPARE(othersAfter, othersBefore);
    }

    void updateOfferedOnlyForNewerManifest_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer version")
            << QByteArray("{\"latest_version\":\"1.1.0\",\"notes\":\"새 기능\"}") << true;
        QTest::newRow("same version, newer build")
            << QByteArray("{\"latest_version\":\"1.0.0\",\"latest_build\":5}") << true;
        // The app runs at version 1.0.0, build 3. A higher version, or the same version with a
        // higher build, is offered; an equal pair is not.
        QTest::newRow("equal") << QByteArray("{\"latest_version\":\"1.0.0\",\"latest_build\":3}") << false;
    }
    void updateOfferedOnlyForNewerManifest()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, offered);
        // Sets the running version and build that the manifest is compared with.
        GlobalConfig::setForTesting("1.0.0", "3");
        m_server = std::make_unique<LocalHttpServer>();
        m_server->serve("/mirelmemo/MM/version.json", 200, manifest);
        BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl,
                                     m_server->url("/mirelmemo/MM/version.json").toString());
        // The product page is the packager's to set (empty by default); this manifest names none.
        BuildSettings::setForTesting(BuildSettings::ProductPageUrl,
                                     QStringLiteral("https://downloads.mirel.test/mirelmemo"));
        QList<QUrl> opened;
        ExternalOpener::setHandlerForTesting([&opened](const QUrl &u) {
            opened << u;
            return true;
        });
        start();
        // Exactly one fetch of the manifest is expected after the screen starts.
        QTRY_COMPARE(m_server->hits("/mirelmemo/MM/version.json"), 1);
        if (!offered) {
            // Nothing arrives to wait for when no offer is made, so a fixed wait precedes the
            // check.
            QTest::qWait(200);
            QVERIFY(!visibleDialog<QWidget>("updateDialog"));
            return;
        }
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<QWidget>("updateDialog")) != nullptr);
        QTest::keyClick(dialog, Qt::Key_Escape); // only the buttons close it
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>("updateNow"), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<QWidget>("updateDialog"));
        // The manifest names no page, so the one open request goes to the product page configured
        // above.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(), BuildSettings::value(BuildSettings::ProductPageUrl));
    }
};

// Widgets are shown, so a full application object is needed.
QTEST_MAIN(TestChatListScreen)
#include "tst_chat_list_screen.moc"
