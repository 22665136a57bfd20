// The room timeline driven as a user would: typing and sending, the checklist marker, the room's
// colour and title, the empty state, day separators from stored items, and the scroll-to-newest button.
#include "components/chat/ChatBubble.h"
#include "components/chat/ChatInputBrick.h"
#include "components/chat/ChatInputField.h"
#include "components/chat/MessageActionSheet.h"
#include "components/chat/MessageActions.h"
#include "components/chat/TimelineView.h"
#include "components/media/MediaActionSheet.h"
#include "components/media/MediaPicker.h"
#include "database/MirelDatabase.h"
#include "platform/Haptics.h"
#include "platform/Preferences.h"
#include "screens/ChatRoomScreen.h"
#include "screens/ChatSearchScreen.h"
#include "services/ChatProvider.h"
#include "services/ImageLoader.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/LocalHttpServer.h"
#include "support/MediaFixtures.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"
#include "utils/MediaUtil.h"

#include <QDir>

#include <QAbstractButton>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

class TestChatRoomScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    // The room page is created with a raw new and pushed onto the navigator. The QPointer reads
    // null once the page is destroyed, which closingDisposesTheRoomsState checks.
    QPointer<ChatRoomScreen> m_screen;
    // Id of the room created in init; every stored item in these tests belongs to it.
    qint64 m_room = 0;
    QList<Haptics::Impulse> m_impulses;

    MirelDatabase &db() { return DatabaseService::instance().database(); }

    // A blank home page goes first, so the room screen is pushed as a second page and can be
    // popped by its back button. The function waits until the window is exposed and the room's
    // first load has finished, so items inserted before open are already loaded.
    void open()
    {
        m_nav = std::make_unique<Navigator>();
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 860);
        m_nav->show();
        m_screen = new ChatRoomScreen(StoreFixtures::findRoom(m_room), m_rooms.get());
        m_nav->push(m_screen);
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        QVERIFY(QTest::qWaitFor([this]() { return !m_screen->chat()->isLoading(); }, 5000));
    }
    ChatInputField *field() { return m_screen->inputBar()->field(); }
    // Reads straight from the database on each call, so checks see what was saved and not what the
    // screen shows.
    QList<MemoItem> stored() { return await(db().getItemsForRoom(m_room)); }
    // Focus comes first so the field behaves as if the user were typing. insertPlainText places
    // text at the cursor without key events, which also works for Hangul.
    void type(const QString &text)
    {
        field()->setFocus();
        field()->insertPlainText(text);
    }

private Q_SLOTS:
    // Each test gets its own profile and one fresh room named in Hangul. The haptics list is
    // emptied before the observer is set, so each test sees only its own impulses.
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_rooms = std::make_unique<RoomProvider>();
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_room = await(m_rooms->createRoom(QStringLiteral("독서 노트")));
        m_impulses.clear();
        Haptics::setObserver([this](Haptics::Impulse i) { m_impulses.append(i); });
    }
    // The observer is cleared and the navigator with its pages goes before the provider those
    // pages were given. The profile goes last.
    void cleanup()
    {
        Haptics::setObserver({});
        m_nav.reset();
        m_rooms.reset();
        m_profile.reset();
    }

    void barColourComesFromTheDesignString_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("opaque blue") << "gradient:ff4285f4" << QRgb(0xFF4285F4);
        QTest::newRow("upper-case digits") << "dots:FF34A853" << QRgb(0xFF34A853);
        QTest::newRow("more fields") << "wave:80ff0000:extra" << QRgb(0x80FF0000);
        QTest::newRow("empty") << "" << QRgb(0xFFFFC107);
        QTest::newRow("no colon") << "ff4285f4" << QRgb(0xFFFFC107);
        QTest::newRow("not hexadecimal") << "gradient:blue" << QRgb(0xFFFFC107);
        QTest::newRow("empty second field") << "gradient:" << QRgb(0xFFFFC107);
        // Design strings take the form name:AARRGGBB, and only the second field is read, as
        // hexadecimal ARGB. Upper-case digits and extra fields are fine. An empty string, no
        // colon, non-hex text, an empty field or a 0x prefix all give the fallback value
        // 0xFFFFC107.
        QTest::newRow("0x prefix") << "gradient:0xff4285f4" << QRgb(0xFFFFC107);
    }
    void barColourComesFromTheDesignString()
    {
        QFETCH(QString, design);
        QFETCH(QRgb, colour);
        // barColorOf is static, so no screen needs to be open for these rows.
        QCOMPARE(ChatRoomScreen::barColorOf(design).rgba(), colour);
    }

    void titleAndColourFollowTheRoomList()
    {
        open();
        auto *title = m_screen->findChild<QLabel *>(QStringLiteral("roomTitle"));
        QCOMPARE(title->text(), QStringLiteral("독서 노트"));
        QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("roomSubtitle"))->text(),
                 QStringLiteral("지식의 성소가 활성화됨"));
        // A freshly created room gets the same fallback colour for its bar.
        QCOMPARE(m_screen->appBar()->backgroundColor().rgba(), QRgb(0xFFFFC107));
        await(m_rooms->updateRoomTitle(m_room, QStringLiteral("새 이름")));
        await(m_rooms->updateRoomProfile(m_room, QStringLiteral("gradient:ff4285f4")));
        // Changes made through the provider reach the open screen later, so both checks poll.
        QTRY_COMPARE(title->text(), QStringLiteral("새 이름"));
        QTRY_COMPARE(m_screen->appBar()->backgroundColor().rgba(), QRgb(0xFF4285F4));
    }

    void anEmptyRoomInvitesTheFirstItem()
    {
        open();
        auto *body = m_screen->timeline()->parentWidget();
        Q_UNUSED(body);
        auto *empty = m_screen->findChild<QLabel *>(QStringLiteral("emptyTimelineText"));
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("이곳에 첫 번째 지식을 심어보세요."));
        // With no items, the invitation is shown in place of the timeline.
        QVERIFY(!m_screen->timeline()->isVisible());
    }

    void sendingStoresTheTrimmedTextAndClearsTheInput()
    {
        open();
        type(QStringLiteral("   www.example.com  "));
        QVERIFY(!m_screen->inputBar()->isInputEmpty());
        QVERIFY(m_screen->inputBar()->sendButton()->isVisible());
        QTest::mouseClick(m_screen->inputBar()->sendButton(), Qt::LeftButton);
        // Sending is asynchronous, so the check polls the database until the item appears.
        QTRY_COMPARE(stored().size(), 1);
        QCOMPARE(stored().first().content, QStringLiteral("https://www.example.com"));
        QCOMPARE(stored().first().type, QStringLiteral("link"));
        QTRY_COMPARE(field()->text(), QString());
        QVERIFY(m_screen->inputBar()->isInputEmpty());
        // The stored item shows as a row of the timeline.
        QTRY_VERIFY(m_screen->timeline()->isVisible());
        QTRY_COMPARE(m_screen->timeline()->count(), 1);
        QVERIFY(m_screen->timeline()->rowWidget(0));
    }

    void blanksKeepTheMicrophoneAndSendNothing()
    {
        open();
        type(QStringLiteral("   \n  "));
        // Spaces and a line break still count as empty input, so the recorder stays in place of
        // the send button.
        QVERIFY(m_screen->inputBar()->isInputEmpty());
        QVERIFY(!m_screen->inputBar()->sendButton()->isVisible());
        QVERIFY(m_screen->inputBar()->recorder() && m_screen->inputBar()->recorder()->isVisible());
        // Calling sendMessage directly must also store nothing, and it leaves the blank text in
        // the field.
        await(m_screen->sendMessage());
        QTest::qWait(100);
        QVERIFY(stored().isEmpty());
        QCOMPARE(field()->text(), QStringLiteral("   \n  "));
    }

    void enterBreaksTheLineAndCtrlEnterSends()
    {
        open();
        type(QStringLiteral("first"));
        // A plain Return adds a line break. The short wait below confirms that nothing was sent.
        QTest::keyClick(field(), Qt::Key_Return);
        type(QStringLiteral("second"));
        QCOMPARE(field()->text(), QStringLiteral("first\nsecond"));
        QTest::qWait(50);
        QVERIFY(stored().isEmpty());
        // Control+Return sends the whole text, line break included.
        QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(stored().size(), 1);
        QCOMPARE(stored().first().content, QStringLiteral("first\nsecond"));
        QTRY_COMPARE(field()->text(), QString());
    }

    // The field starts at one line, grows with each line typed, and stops growing at MaxLines.
    void theInputGrowsToFiveLines()
    {
        open();
        const int oneLine = field()->height();
        type(QStringLiteral("1\n2\n3"));
        QTest::qWait(100);
        // Three lines must be more than twice as tall as one line; the check polls because the
        // height follows layout.
        QTRY_VERIFY(field()->height() > oneLine * 2);
        const int threeLines = field()->height();
        type(QStringLiteral("\n4\n5\n6\n7\n8"));
        QTRY_VERIFY(field()->height() > threeLines);
        const int capped = field()->height();
        // Adding lines beyond the cap leaves the height unchanged, and the text scrolls inside the
        // field instead.
        type(QStringLiteral("\n9\n10"));
        QTest::qWait(50);
        QCOMPARE(field()->height(), capped);
        QCOMPARE(field()->visibleLines(), ChatInputField::MaxLines);
    }

    void checklistMarkerGoesWhereTheSelectionIs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // Worked example: "milk" spans positions 4 to 8 and is replaced by "[ ] ". The caret ends
        // at 4 + 4 = 8, and the space after the selection stays, giving the double space.
        QTest::newRow("selected word replaced") << "buy milk today" << 4 << 8 << "buy [ ]  today" << 8;
        // With no selection the marker is inserted at the caret: 1 + 4 puts the caret at 5.
        QTest::newRow("caret in the middle") << "ab" << 1 << 1 << "a[ ] b" << 5;
        QTest::newRow("caret at the start") << "task" << 0 << 0 << "[ ] task" << 4;
    }
    void checklistMarkerGoesWhereTheSelectionIs()
    {
        QFETCH(QString, typed);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        open();
        type(typed);
        // The anchor goes to selStart and the position to selEnd, so a row with equal values
        // leaves only a caret.
        QTextCursor cursor = field()->textCursor();
        cursor.setPosition(selStart);
        cursor.setPosition(selEnd, QTextCursor::KeepAnchor);
        field()->setTextCursor(cursor);
        QTest::mouseClick(m_screen->inputBar()->checklistButton(), Qt::LeftButton);
        QCOMPARE(field()->text(), expected);
        QCOMPARE(field()->textCursor().position(), caret);
        QVERIFY(field()->hasFocus());
        // The list must hold that single light impulse and nothing from open or typing.
        QCOMPARE(m_impulses, QList<Haptics::Impulse>{Haptics::Impulse::Light});
    }

    void checklistMarkerOnAnUntouchedFieldIsAppended()
    {
        open();
        // setPlainText leaves the caret at the start of the text, unlike the "caret at the start"
        // row, where the test placed it. Here the marker must still go to the end.
        field()->setPlainText(QStringLiteral("장보기 "));
        QTest::mouseClick(m_screen->inputBar()->checklistButton(), Qt::LeftButton);
        QCOMPARE(field()->text(), QStringLiteral("장보기 [ ] "));
        QCOMPARE(field()->textCursor().position(), field()->text().size());
        QVERIFY(field()->hasFocus());
    }

    void storedItemsOnTwoDaysGetTwoSeparators()
    {
        const QDateTime day(QDate(2026, 2, 3), QTime(9, 0));
        await(db().insertItemRaw(1, m_room, QStringLiteral("older"), QStringLiteral("text"), day, false,
                                 std::nullopt));
        await(db().insertItemRaw(2, m_room, QStringLiteral("same day"), QStringLiteral("text"),
                                 day.addSecs(3600), false, std::nullopt));
        await(db().insertItemRaw(3, m_room, QStringLiteral("next day"), QStringLiteral("text"),
                                 day.addDays(1), false, std::nullopt));
        open();
        TimelineView *timeline = m_screen->timeline();
        // The timeline lists the newest item first.
        QTRY_COMPARE(timeline->count(), 3);
        QCOMPARE(timeline->items().first().content, QStringLiteral("next day"));
        // The separator sits on the earliest item of each day: row 0 is alone on its day, and of
        // the two items on the earlier day only row 2 has one.
        QVERIFY(timeline->hasSeparator(0));
        QVERIFY(!timeline->hasSeparator(1));
        QVERIFY(timeline->hasSeparator(2));
    }

    void theScrollButtonAppearsPast300PixelsAndBringsTheNewestBack()
    {
        for (int i = 0; i < 60; ++i)
            await(db().insertItemRaw(
                100 + i, m_room, QStringLiteral("memo %1").arg(i), QStringLiteral("text"),
                QDateTime(QDate(2026, 2, 3), QTime(9, 0)).addSecs(i * 60), false, std::nullopt));
        open();
        TimelineView *timeline = m_screen->timeline();
        QTRY_COMPARE(timeline->count(), 60);
        QVERIFY(!m_screen->scrollButton()->isVisible());
        // The threshold is 300: at 299 the button stays hidden, at 301 it shows, and at 250 it
        // hides again.
        timeline->setDistanceFromNewest(299);
        QVERIFY(!m_screen->isScrollButtonShown());
        timeline->setDistanceFromNewest(301);
        QVERIFY(m_screen->isScrollButtonShown());
        QVERIFY(m_screen->scrollButton()->isVisible());
        // 16 from the right edge, 120 from the bottom edge.
        const QRect r = m_screen->scrollButton()->geometry();
        // QRect::right() is left plus width minus one, hence the extra 1. A width of 430 with
        // right() at 413 gives a margin of 16.
        QCOMPARE(m_screen->width() - r.right() - 1, 16);
        QCOMPARE(m_screen->height() - r.bottom() - 1, 120);
        timeline->setDistanceFromNewest(250);
        QVERIFY(!m_screen->scrollButton()->isVisible());

        timeline->setDistanceFromNewest(900);
        m_impulses.clear();
        QTest::mouseClick(m_screen->scrollButton(), Qt::LeftButton);
        // The tap gives exactly one light impulse and starts an animated scroll that ends at
        // distance 0, after which the button hides.
        QCOMPARE(m_impulses, QList<Haptics::Impulse>{Haptics::Impulse::Light});
        QVERIFY(timeline->isAnimating());
        QTRY_COMPARE(timeline->distanceFromNewest(), 0.0);
        QTRY_VERIFY(!m_screen->scrollButton()->isVisible());
    }

    void aSendScrollsBackToTheNewest()
    {
        for (int i = 0; i < 60; ++i)
            await(db().insertItemRaw(
                100 + i, m_room, QStringLiteral("memo %1").arg(i), QStringLiteral("text"),
                QDateTime(QDate(2026, 2, 3), QTime(9, 0)).addSecs(i * 60), false, std::nullopt));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), 60);
        // Scrolled well back into the history, a send must still bring the timeline to the newest
        // item.
        m_screen->timeline()->setDistanceFromNewest(1500);
        type(QStringLiteral("new thought"));
        QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(stored().size(), 61);
        QTRY_COMPARE(m_screen->timeline()->distanceFromNewest(), 0.0);
    }

    void searchOpensOverThisRoomsItems()
    {
        await(db().addItem(m_room, QStringLiteral("alpha")));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), 1);
        auto *search = m_screen->findChild<QToolButton *>(QStringLiteral("searchButton"));
        QCOMPARE(search->toolTip(), QStringLiteral("메모 검색"));
        // The search page is pushed at once, so it is already current without polling.
        QTest::mouseClick(search, Qt::LeftButton);
        auto *page = qobject_cast<ChatSearchScreen *>(m_nav->currentPage());
        QVERIFY(page);
    }

    void holdingABubbleOpensItsActionsAndReplyFillsTheInput()
    {
        await(db().addItem(m_room, QStringLiteral("원문 메모")));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), 1);
        QWidget *bubble = m_screen->timeline()->rowWidget(0);
        QVERIFY(bubble);
        type(QStringLiteral("지울 글"));
        m_impulses.clear();
        const QPoint inside = qobject_cast<ChatBubble *>(bubble)->bubbleRect().center();
        // The press is held without release until the action sheet appears, which makes it a long
        // press. The release comes only afterwards.
        QTest::mousePress(bubble, Qt::LeftButton, {}, inside);
        QTRY_VERIFY(MessageActionSheet::current(m_screen));
        QTest::mouseRelease(bubble, Qt::LeftButton, {}, inside);
        QVERIFY(m_impulses.contains(Haptics::Impulse::Medium));
        QAbstractButton *reply =
            MessageActionSheet::current(m_screen)->actionButton(QStringLiteral("actionReply"));
        QTest::mouseClick(reply, Qt::LeftButton);
        // Reply replaces the draft typed above with the quoted item: ">> ", the text, then a blank
        // line. The caret is placed at the end, ready for the answer.
        QTRY_COMPARE(field()->text(), QStringLiteral(">> 원문 메모\n\n"));
        QCOMPARE(field()->textCursor().position(), field()->text().size());
    }

    void deleteAndUndoPutTheItemBackInItsPlace()
    {
        const QDateTime t(QDate(2026, 4, 1), QTime(10, 0));
        for (int i = 0; i < 3; ++i)
            await(db().insertItemRaw(20 + i, m_room, QStringLiteral("item %1").arg(i), QStringLiteral("text"),
                                     t.addSecs(i * 60), false, QStringLiteral("👍")));
        open();
        QTRY_COMPARE(m_screen->timeline()->count(), 3);
        // The middle item is remembered so undo can be checked against its exact value and
        // position.
        const MemoItem middle = m_screen->timeline()->items().at(1);
        await(m_screen->actions()->remove(middle));
        QTRY_COMPARE(m_screen->timeline()->count(), 2);
        SnackBar *snack = SnackBar::current(m_screen);
        QVERIFY(snack);
        QCOMPARE(snack->text(), QStringLiteral("메모가 삭제되었습니다."));
        // The snack bar's action button undoes the deletion, and the item returns to index 1,
        // equal in every compared field.
        QTest::mouseClick(snack->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(m_screen->timeline()->count(), 3);
        QCOMPARE(m_screen->timeline()->items().at(1), middle);
    }

    void attachingAFileStoresItsKeptCopy()
    {
        open();
        // The file lives outside the profile, so the stored path must point to a copy and not to
        // this file.
        QTemporaryDir outside;
        const QString path = outside.filePath(QStringLiteral("plan.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("quarterly plan");
        file.close();
        // The picker returns this path on its next use instead of asking the user.
        MediaPicker::setNextPickForTesting(path);
        QTest::mouseClick(m_screen->inputBar()->attachButton(), Qt::LeftButton);
        auto *sheet = m_screen->findChild<QWidget *>(QStringLiteral("mediaActionSheet"));
        QTRY_VERIFY(sheet);
        QAbstractButton *fileChoice = m_screen->findChild<QAbstractButton *>(QStringLiteral("mediaFile"));
        QVERIFY(fileChoice);
        QTest::mouseClick(fileChoice, Qt::LeftButton);
        QTRY_COMPARE(stored().size(), 1);
        const MemoItem item = stored().first();
        QCOMPARE(item.type, QStringLiteral("file"));
        // The item holds a kept copy inside the profile's data directory, with the same bytes as
        // the picked file.
        QVERIFY(item.content != path);
        QVERIFY(item.content.startsWith(m_profile->dataDir()));
        QFile kept(item.content);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("quarterly plan"));
    }

    void droppingAFileOnTheTimelineSendsIt()
    {
        open();
        QTemporaryDir outside;
        const QString path = outside.filePath(QStringLiteral("notes.md"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# notes");
        file.close();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = m_screen->timeline()->geometry().center();
        // The enter event is sent straight to the screen, which must accept it before the drop is
        // sent.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_screen, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_screen, &drop);
        QTRY_COMPARE(stored().size(), 1);
        QCOMPARE(stored().first().type, QStringLiteral("file"));
        QVERIFY(stored().first().content.startsWith(m_profile->dataDir()));
        // A dropped file is kept the same way as a picked one: a copy inside the profile's data
        // directory.
        QVERIFY(QFile::exists(stored().first().content));
    }

    void aRealisticRoomInBothLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aRealisticRoomInBothLooks()
    {
        QFETCH(bool, dark);
        // Days relative to today keep the separators and time labels tied to recent days, whenever
        // the test runs.
        const QDateTime day(QDate::currentDate().addDays(-2), QTime(9, 12));
        QString longText;
        for (int i = 1; i <= 18; ++i)
            longText += QStringLiteral("%1. 긴 메모의 한 줄입니다 (line %1)\n").arg(i);
        await(db().insertItemRaw(1, m_room,
                                 QStringLiteral("어제 읽은 책: 생각의 지도. 동서양의 사고 방식 차이"),
                                 QStringLiteral("text"), day, false, std::nullopt));
        await(db().insertItemRaw(2, m_room, longText.trimmed(), QStringLiteral("text"), day.addSecs(600),
                                 false, QStringLiteral("❤️,👍,👍")));
        await(db().insertItemRaw(3, m_room,
                                 QStringLiteral("[ ] 우유 사기\n[x] 책 반납\n[ ] 운동 30분\n메모: 저녁 전에"),
                                 QStringLiteral("text"), day.addDays(1), false, std::nullopt));
        await(db().insertItemRaw(4, m_room, QStringLiteral("핵심: 질문이 답보다 중요하다"),
                                 QStringLiteral("text"), day.addDays(1).addSecs(3600), true,
                                 QStringLiteral("✅")));
        // This item is stored through a companion with isLocked set, not through insertItemRaw.
        MemoItemsCompanion locked =
            MemoItemsCompanion::insert(m_room, QStringLiteral("비밀 메모: 금고 번호는 여기 없다"));
        locked.createdAt = day.addDays(2);
        locked.isLocked = true;
        await(db().addItemCompanion(locked));
        await(db().insertItemRaw(60, m_room, QStringLiteral("오늘의 한 줄"), QStringLiteral("text"),
                                 day.addDays(2).addSecs(120), false, std::nullopt));
        Preferences::setBool("is_dark_mode", dark);
        open();
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        QTRY_COMPARE(m_screen->timeline()->count(), 6);
        QTest::qWait(600); // the annotation's appearance settles
        // Newest first, row 0 is the last item stored, so row 1 is the locked one. It must be
        // sealed, and as the earliest item of its day it also carries a separator.
        auto *sealed = qobject_cast<ChatBubble *>(m_screen->timeline()->rowWidget(1));
        QVERIFY(sealed && sealed->isSealed());
        QVERIFY(m_screen->timeline()->hasSeparator(1));
        const QImage shot = m_nav->grab().toImage();
        // Screenshots are written only when MIREL_SHOT_DIR is set. Without it, this test checks
        // only the rows, the seal and the separator.
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            shot.save(QDir(dir).filePath(dark ? "room_dark.png" : "room_light.png"));
            m_screen->timeline()->setDistanceFromNewest(400);
            m_nav->grab().save(
                QDir(dir).filePath(dark ? "room_scrolled_dark.png" : "room_scrolled_light.png"));
        }
    }

    void aRoomWithMediaInBothLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aRoomWithMediaInBothLooks()
    {
        QFETCH(bool, dark);
        // A page with a preview, and a picture for it and for the video still, on loopback.
        LocalHttpServer server;
        // The picture serves both as the page preview's image and as the video still. The page
        // names it by a relative path on the same server.
        server.serve(QStringLiteral("/still.png"), 200,
                     MediaFixtures::png(QColor(0xFF2E7D32), QSize(480, 270)), "image/png");
        server.serve(
            QStringLiteral("/article"), 200,
            QStringLiteral("<html><head><title>x</title><meta property=\"og:title\" content=\"질문하는 "
                           "법\"><meta property=\"og:description\" content=\"좋은 질문이 좋은 답을 "
                           "부른다는 이야기\"><meta property=\"og:image\" content=\"/still.png\">"
                           "</head><body></body></html>")
                .toUtf8(),
            "text/html; charset=utf-8");
        const QUrl still = server.url(QStringLiteral("/still.png"));
        // Loopback addresses pass through unchanged, and every other host is sent to the local
        // still, so no image is fetched from outside.
        ImageLoader::setAddressMapForTesting(
            [still](const QUrl &url) { return url.host() == QStringLiteral("127.0.0.1") ? url : still; });
        const QString picture = m_profile->path(QStringLiteral("sunset.png"));
        QVERIFY(MediaFixtures::writePng(picture, QColor(0xFFFF7043), QSize(800, 600)));
        // The optional thumbnail is stored with the image item as it comes back.
        const std::optional<QString> thumb = await(MediaUtil::generateImageThumbnail(picture));
        const QString document = m_profile->path(QStringLiteral("회의록_2026.pdf"));
        QFile(document).open(QIODevice::WriteOnly);
        const QString voice = m_profile->path(QStringLiteral("voice.wav"));
        MediaFixtures::writeTone(voice, 3000);

        // An hour ago, one minute apart, so all five items fall on the same day.
        const QDateTime t = QDateTime::currentDateTime().addSecs(-3600);
        const QString article = server.url(QStringLiteral("/article")).toString();
        await(db().insertItemRaw(1, m_room, article, QStringLiteral("link"), t, false, std::nullopt));
        await(db().insertItemRaw(2, m_room,
                                 QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ 나중에 볼 강연"),
                                 QStringLiteral("link"), t.addSecs(60), false, std::nullopt));
        await(db().insertItemRaw(3, m_room, picture, QStringLiteral("image"), t.addSecs(120), false,
                                 QStringLiteral("❤️"), thumb));
        await(db().insertItemRaw(4, m_room, document, QStringLiteral("file"), t.addSecs(180), false,
                                 std::nullopt));
        await(db().insertItemRaw(5, m_room, voice, QStringLiteral("audio"), t.addSecs(240), false,
                                 std::nullopt));
        Preferences::setBool("is_dark_mode", dark);
        open();
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        QTRY_COMPARE(m_screen->timeline()->count(), 5);
        // Every media row got its card.
        for (int row = 0; row < 5; ++row) {
            auto *bubble = qobject_cast<ChatBubble *>(m_screen->timeline()->rowWidget(row));
            // Each row must be a bubble with a card; on failure the message names the row number.
            QVERIFY2(bubble && bubble->card(), qPrintable(QString::number(row)));
        }
        // The preview fetch must have reached the page before the fixed wait lets pictures arrive.
        QTRY_VERIFY_WITH_TIMEOUT(server.hits(QStringLiteral("/article")) > 0, 5000);
        QTest::qWait(1500); // previews and pictures arrive
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            m_nav->grab().save(QDir(dir).filePath(dark ? "room_media_dark.png" : "room_media_light.png"));
            m_screen->timeline()->setDistanceFromNewest(600);
            m_nav->grab().save(
                QDir(dir).filePath(dark ? "room_media_top_dark.png" : "room_media_top_light.png"));
            m_screen->actions()->showSheet(m_screen->timeline()->items().at(2));
            QTest::qWait(300);
            m_nav->grab().save(QDir(dir).filePath(dark ? "room_actions_dark.png" : "room_actions_light.png"));
        }
        // The address map is cleared so later tests reach real addresses again.
        ImageLoader::setAddressMapForTesting({});
    }

    void closingDisposesTheRoomsState()
    {
        open();
        QPointer<ChatProvider> chat = m_screen->chat();
        // The back button pops the page, which destroys the screen and the chat provider it owns;
        // both QPointers must clear.
        QTest::mouseClick(m_screen->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_VERIFY(!m_screen);
        QVERIFY(!chat);
    }
};

QTEST_MAIN(TestChatRoomScreen)
#include "tst_chat_room_screen.moc"
