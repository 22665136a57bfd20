// A room as a desktop user meets it: Esc goes back or closes what is on top, the undo offer stays
// out of the input bar's way and outlives the room, a pending item takes no action, a long title is
// cut with an ellipsis, and the input tells how to send.
#include "components/chat/ChatBubble.h"
#include "components/chat/ChatInputBrick.h"
#include "components/chat/ChatInputField.h"
#include "components/chat/MessageActionSheet.h"
#include "components/chat/MessageActions.h"
#include "components/chat/TimelineView.h"
#include "components/media/ImageViewerBrick.h"
#include "database/MirelDatabase.h"
#include "screens/ChatRoomScreen.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/MediaFixtures.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/ElidedLabel.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

class TestRoomDesktopHabits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;
    QPointer<ChatRoomScreen> m_screen;
    qint64 m_room = 0;

    MirelDatabase &db() { return DatabaseService::instance().database(); }
    ChatInputField *field() { return m_screen->inputBar()->field(); }

    // The app's shape: a window holding the navigator, the home page below the room.
    void open()
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator;
        layout->addWidget(m_nav);
        m_nav->setHome(new QWidget);
        m_window->resize(430, 860);
        m_window->show();
        m_screen = new ChatRoomScreen(StoreFixtures::findRoom(m_room), m_rooms.get());
        m_nav->push(m_screen);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(QTest::qWaitFor([this]() { return !m_screen->chat()->isLoading(); }, 5000));
        field()->setFocus();
        QTRY_VERIFY(field()->hasFocus());
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_rooms = std::make_unique<RoomProvider>();
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_room = await(m_rooms->createRoom(QStringLiteral("독서 노트")));
    }
    void cleanup()
    {
        m_window.reset();
        m_rooms.reset();
        m_profile.reset();
    }

    void escapeInTheInputLeavesTheRoom()
    {
        open();
        QPointer<ChatProvider> chat = m_screen->chat();
        QTest::keyClick(field(), Qt::Key_Escape);
        // Through the back button: the room's own way out, which disposes its state.
        QTRY_VERIFY(!m_screen);
        QTRY_VERIFY(!chat);
        QCOMPARE(m_nav->count(), 1);
        // On the home page Esc has nowhere to go back to.
        QVERIFY(!m_nav->handleEscape());
    }

    void escapeClosesTheSheetBeforeTheRoom()
    {
        await(db().addItem(m_room, QStringLiteral("원문 메모")));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), 1);
        const MemoItem item = m_screen->timeline()->items().first();
        QPointer<MessageActionSheet> sheet = m_screen->actions()->showSheet(item);
        QVERIFY(sheet);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        QVERIFY(m_screen);
        QCOMPARE(m_nav->count(), 2);
    }

    void escapeClosesTheImageViewer()
    {
        open();
        const QString picture = m_profile->path(QStringLiteral("p.png"));
        QVERIFY(MediaFixtures::writePng(picture, Qt::blue, QSize(40, 40)));
        auto *viewer = new ImageViewerBrick(picture, std::nullopt, QStringLiteral("사진"));
        QPointer<ImageViewerBrick> guard(viewer);
        m_nav->push(viewer);
        QCOMPARE(m_nav->count(), 3);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(),
                        Qt::Key_Escape);
        QTRY_VERIFY(!guard);
        QCOMPARE(m_nav->currentPage(), m_screen.data());
    }

    void theUndoBarKeepsOutOfTheInputAndOutlivesTheRoom()
    {
        await(db().addItem(m_room, QStringLiteral("지울 메모")));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), 1);
        const MemoItem item = m_screen->timeline()->items().first();
        await(m_screen->actions()->remove(item));
        SnackBar *snack = SnackBar::current(m_screen);
        QVERIFY(snack);
        QCOMPARE(snack->text(), MessageActions::DeletedMessage);
        QCOMPARE(snack->durationMs(), 0);
        // Above the input bar, never over it.
        QWidget *bar = m_screen->inputBar();
        const QRect barRect(bar->mapTo(m_window.get(), QPoint(0, 0)), bar->size());
        QTRY_VERIFY2(
            snack->geometry().bottom() < barRect.top(),
            qPrintable(QStringLiteral("%1 vs %2").arg(snack->geometry().bottom()).arg(barRect.top())));
        // Typing goes on into the field.
        QTest::keyClicks(field(), QStringLiteral("abc"));
        QCOMPARE(field()->text(), QStringLiteral("abc"));
        // The input grows by lines: the bar moves up, the snack with it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(field(), Qt::Key_Return);
        QTRY_VERIFY(snack->geometry().bottom() < bar->mapTo(m_window.get(), QPoint(0, 0)).y());

        // Leaving the room does not drop the offer; undoing then puts the item back in the store.
        QPointer<SnackBar> guard(snack);
        QTest::mouseClick(m_screen->findChild<QWidget *>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_VERIFY(!m_screen);
        QVERIFY(guard && guard->isVisible());
        QCOMPARE(SnackBar::current(m_nav), guard.data());
        QTest::mouseClick(guard->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(await(db().getItemsForRoom(m_room)).size(), 1);
        QCOMPARE(await(db().getItemsForRoom(m_room)).first().content, QStringLiteral("지울 메모"));
    }

    void theUndoBarIsDismissedWithEscOrItsCloseControl_data()
    {
        QTest::addColumn<bool>("withEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("close control") << false;
    }
    void theUndoBarIsDismissedWithEscOrItsCloseControl()
    {
        QFETCH(bool, withEscape);
        await(db().addItem(m_room, QStringLiteral("지울 메모")));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), 1);
        await(m_screen->actions()->remove(m_screen->timeline()->items().first()));
        QPointer<SnackBar> snack = SnackBar::current(m_screen);
        QVERIFY(snack && snack->closeButton());
        field()->setFocus();
        if (withEscape)
            QTest::keyClick(field(), Qt::Key_Escape);
        else
            QTest::mouseClick(snack->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!snack);
        // The Esc that dismissed the offer did not also leave the room; nothing came back.
        QVERIFY(m_screen);
        QCOMPARE(await(db().getItemsForRoom(m_room)).size(), 0);
        // A snack that goes away by itself has no close control.
        SnackBar *timed = SnackBar::show(m_screen, QStringLiteral("복사됨"));
        QVERIFY(!timed->closeButton());
    }

    void aPendingItemTakesNoActions()
    {
        open();
        // A send that is still being stored: the item shows, with its temporary id.
        auto send = m_screen->chat()->sendMessage(QStringLiteral("저장 중인 메모"), m_rooms.get());
        QVERIFY(!m_screen->chat()->pendingItems().isEmpty());
        const MemoItem pending = m_screen->chat()->pendingItems().first();
        QVERIFY(m_screen->chat()->isPending(pending.id));
        QVERIFY(!m_screen->actions()->showSheet(pending));
        QVERIFY(!MessageActionSheet::current(m_screen));
        // Once stored, its record takes actions as any other.
        QTRY_VERIFY(m_screen->chat()->pendingItems().isEmpty());
        QTRY_COMPARE(m_screen->chat()->storedItems().size(), 1);
        QVERIFY(m_screen->actions()->showSheet(m_screen->chat()->storedItems().first()));
    }

    void aLongTitleEndsInAnEllipsis()
    {
        const QString title = QStringLiteral("아주 길고 긴 지식 보관소의 이름이 여기에 계속 이어집니다 끝");
        QVERIFY(title.size() <= 50);
        await(m_rooms->updateRoomTitle(m_room, title));
        open();
        auto *label = m_screen->findChild<ElidedLabel *>(QStringLiteral("roomTitle"));
        QVERIFY(label);
        QCOMPARE(label->text(), title);
        QTRY_VERIFY(label->shownText().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
        // A short one is shown whole.
        await(m_rooms->updateRoomTitle(m_room, QStringLiteral("짧은 이름")));
        QTRY_COMPARE(label->shownText(), QStringLiteral("짧은 이름"));
    }

    void theInputTellsThatCtrlEnterSends()
    {
        open();
        QVERIFY(field()->toolTip().contains(QStringLiteral("Ctrl+Enter")));
        QVERIFY(m_screen->findChild<QWidget *>(QStringLiteral("sendButton"))
                    ->toolTip()
                    .contains(QStringLiteral("Ctrl+Enter")));
    }

    // Renders for review (set MIREL_SHOT_DIR): the undo bar above the input bar, and a dialog drawn
    // inside the window. Under a real X server (QT_QPA_PLATFORM=xcb, e.g. Xvfb without a compositor)
    // the screen itself is grabbed too, which is where a translucent dialog window showed black.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR not set");
        QDir().mkpath(dir);
        const QStringList notes = {QStringLiteral("오늘 읽은 문장: 느리게 가도 멈추지만 않으면 된다."),
                                   QStringLiteral("참고 https://example.org/reading-list"),
                                   QStringLiteral("지울 메모"), QStringLiteral("[ ] 우유\n[x] 빵")};
        for (const QString &note : notes)
            await(db().addItem(m_room, note));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), notes.size());
        QTest::keyClicks(field(), QStringLiteral("typing goes on"));
        await(m_screen->actions()->remove(m_screen->timeline()->items().at(1)));
        QTest::qWait(400);
        QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("room_undo_bar.png"))));

        auto tag = m_screen->actions()->tag();
        QTest::qWait(400);
        QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("room_tag_dialog.png"))));
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            QVERIFY(screen.copy(m_window->frameGeometry())
                        .save(QDir(dir).filePath(QStringLiteral("room_tag_dialog_x11.png"))));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
};

QTEST_MAIN(TestRoomDesktopHabits)
#include "tst_room_desktop_habits.moc"
