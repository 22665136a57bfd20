// The memo search of a room: which items a query finds, and the screen that shows them as
// highlighted bubbles while the user types.
#include "components/chat/BubbleText.h"
#include "components/chat/BubbleTextContent.h"
#include "components/chat/ChatBubble.h"
#include "components/chat/TimelineView.h"
#include "screens/ChatSearchScreen.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"
#include "utils/MemoSearch.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace {
// Builds an in-memory MemoItem in room 1, stamped with the current time, so MemoSearch::filter can
// be tested without the store; the type defaults to text.
MemoItem item(qint64 id, const QString &content, const QString &type = ItemType::Text)
{
    MemoItem i;
    i.id = id;
    i.roomId = 1;
    i.content = content;
    i.type = type;
    i.createdAt = QDateTime::currentDateTime();
    return i;
}

// Keeps the ids in the order given, so each QCOMPARE on the result checks both which items were
// found and their order.
QList<qint64> idsOf(const QList<MemoItem> &items)
{
    QList<qint64> ids;
    for (const MemoItem &i : items)
        ids << i.id;
    return ids;
}

// Writes a text item through the store with createdAt set secondsAgo in the past, so a larger
// value makes an older item: 300 sorts after 100 when the list is newest first. It awaits the
// insert and returns the new id.
qint64 addItem(qint64 room, const QString &content, int secondsAgo, bool locked = false)
{
    MemoItemsCompanion c = MemoItemsCompanion::insert(room, content);
    c.type = ItemType::Text;
    c.createdAt = QDateTime::currentDateTime().addSecs(-secondsAgo);
    if (locked)
        c.isLocked = true;
    return await(StoreFixtures::db().addItemCompanion(c));
}

// The bubbles the result list shows, top to bottom.
QList<ChatBubble *> bubblesOf(const ChatSearchScreen &screen)
{
    QList<ChatBubble *> bubbles;
    TimelineView *list = screen.resultList();
    for (int row = 0; row < list->count(); ++row) {
        // qobject_cast returns null both for a null widget and for a row widget that is not a
        // ChatBubble, so only real bubbles are collected.
        if (auto *bubble = qobject_cast<ChatBubble *>(list->rowWidget(row)))
            bubbles.append(bubble);
    }
    // Sorting by y gives the on-screen order from top to bottom, whatever order the row indices
    // follow.
    std::sort(bubbles.begin(), bubbles.end(), [](ChatBubble *a, ChatBubble *b) { return a->y() < b->y(); });
    return bubbles;
}
} // namespace

class TestChatSearchScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a query with the ids the filter must return, in input order. "APPLE" finds
    // item 1 ("Apple pie") and item 5 ("pineapple"), so the match ignores case and can fall inside
    // a word. " " finds only the three contents that hold a space. " pie" finds only item 1, which
    // shows the query is not trimmed.
    void filtersByContent_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("capital query inside a word") << QStringLiteral("APPLE") << QList<qint64>{1, 5};
        QTest::newRow("single space") << QStringLiteral(" ") << QList<qint64>{1, 3, 4};
        QTest::newRow("not trimmed") << QStringLiteral(" pie") << QList<qint64>{1};
        QTest::newRow("hangul") << QStringLiteral("우유") << QList<qint64>{3};
        QTest::newRow("locked items too") << QStringLiteral("비밀") << QList<qint64>{4};
        // The image item matches on its content path even though its type is not text.
        QTest::newRow("any type, content only") << QStringLiteral("photo") << QList<qint64>{2};
        // The thumbs-up appears only in item 5's reactions, so an empty result shows that only
        // content is searched.
        QTest::newRow("reactions are not searched") << QStringLiteral("👍") << QList<qint64>{};
        QTest::newRow("no match") << QStringLiteral("zebra") << QList<qint64>{};
        // An empty query returns nothing rather than every item.
        QTest::newRow("empty query") << QString() << QList<qint64>{};
    }
    void filtersByContent()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, found);
        // Item 4 is marked locked to show that the filter does not skip locked items.
        MemoItem locked = item(4, QStringLiteral("금고 비밀 번호"));
        locked.isLocked = true;
        MemoItem reacted = item(5, QStringLiteral("pineapple"));
        reacted.reactions = QStringLiteral("👍");
        // In the provider's order (newest first); the result keeps it.
        const QList<MemoItem> items = {item(1, QStringLiteral("Apple pie")),
                                       item(2, QStringLiteral("/data/photo.png"), ItemType::Image),
                                       item(3, QStringLiteral("[ ] 우유 사기")), locked, reacted};
        QCOMPARE(idsOf(MemoSearch::filter(items, query)), found);
    }

    void aQueryMatchingAWholeLargeRoomBuildsOnlyTheVisibleBubbles()
    {
        TestProfile profile;
        const qint64 room = StoreFixtures::makeRoom(QStringLiteral("큰 방"));
        // Each item i is stamped i seconds after a fixed start, so "note 599" is the newest item.
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 0; i < 600; ++i)
            await(StoreFixtures::db().insertItemRaw(5000 + i, room, QStringLiteral("note %1").arg(i),
                                                    QStringLiteral("text"), start.addSecs(i), false,
                                                    std::nullopt));
        ChatProvider chat(room);
        // The provider loads asynchronously, so the test waits until all 600 items are held before
        // it opens the screen.
        QTRY_COMPARE(chat.storedItems().size(), 600);
        Navigator navigator;
        QWidget home;
        navigator.setHome(&home);
        auto *screen = new ChatSearchScreen(&chat);
        navigator.push(screen);
        // A fixed window size bounds how many rows can be visible at once.
        navigator.resize(430, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        screen->searchField()->setText(QStringLiteral("note"));
        // All 600 items contain "note". The count is checked at once, with no waiting, because the
        // default inline limit lets this search run on the keystroke itself.
        QCOMPARE(screen->results().size(), 600);
        // A live row count between 5 and 60 shows that bubbles are built only for rows near the
        // view, not for all 600 results.
        QVERIFY(screen->resultList()->liveRowCount() > 5);
        QVERIFY(screen->resultList()->liveRowCount() < 60);
        // The newest result is the first row, at the top.
        const QList<ChatBubble *> shown = bubblesOf(*screen);
        QCOMPARE(shown.first()->item().content, QStringLiteral("note 599"));
    }

    void aLargeRoomIsSearchedOffTheKeystroke()
    {
        TestProfile profile;
        const qint64 room = StoreFixtures::makeRoom(QStringLiteral("큰 방"));
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 0; i < 300; ++i)
            await(StoreFixtures::db().insertItemRaw(7000 + i, room, QStringLiteral("Note %1 메모").arg(i),
                                                    QStringLiteral("text"), start.addSecs(i), false,
                                                    std::nullopt));
        ChatProvider chat(room);
        QTRY_COMPARE(chat.storedItems().size(), 300);
        // A limit of 10, below the room's 300 items, sends the search off the keystroke. Setting
        // it back to -1 at the end of the test resets it.
        ChatSearchScreen::setInlineSearchLimitForTesting(10);
        Navigator navigator;
        QWidget home;
        navigator.setHome(&home);
        auto *screen = new ChatSearchScreen(&chat);
        navigator.push(screen);
        navigator.resize(430, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        // Typed quickly: only the last query's results ever arrive, and they are what the plain
        // filter finds, in the room's order.
        for (const QString &typed :
             {QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("not"), QStringLiteral("note 2")})
            screen->searchField()->setText(typed);
        // Right after the last setText the search is still running. QTRY_VERIFY then waits for it
        // to finish.
        QVERIFY(screen->isSearching());
        QTRY_VERIFY(!screen->isSearching());
        const QList<MemoItem> expected = MemoSearch::filter(chat.messages(), QStringLiteral("note 2"));
        // "note 2" matches "Note 2 메모", "Note 20" through "Note 29" and "Note 200" through "Note
        // 299", which gives 1 + 10 + 100 = 111.
        QCOMPARE(expected.size(), 111); // 2, 20-29, 200-299
        QCOMPARE(idsOf(screen->results()), idsOf(expected));
        QVERIFY(screen->showsResults());
        // Waiting again and comparing once more checks that no late result from an earlier,
        // shorter query replaces the final one.
        QTest::qWait(50);
        QCOMPARE(idsOf(screen->results()), idsOf(expected));

        // Nothing found, and clearing: the texts of the empty page.
        screen->searchField()->setText(QStringLiteral("zebra"));
        QTRY_VERIFY(!screen->isSearching());
        QCOMPARE(screen->emptyText(), ChatSearchScreen::NoResultText);
        // Clearing the field ends the search at once, with no waiting, and shows the prompt text
        // instead of the no-result text.
        screen->searchField()->clear();
        QVERIFY(!screen->isSearching());
        QCOMPARE(screen->emptyText(), ChatSearchScreen::PromptText);
        ChatSearchScreen::setInlineSearchLimitForTesting(-1);
    }

    void searchesWhileTyping()
    {
        TestProfile profile;
        RoomProvider rooms;
        // The room provider must be ready before createRoom is called; the wait allows up to 10
        // seconds.
        QVERIFY(QTest::qWaitFor([&rooms]() { return rooms.isReady(); }, 10000));
        const qint64 room = await(rooms.createRoom(QStringLiteral("검색")));
        // The items are 300, 200 and 100 seconds old, so newest first the order is banana, then
        // locked, then plain.
        const qint64 plain = addItem(room, QStringLiteral("pineapple juice"), 300);
        const qint64 locked = addItem(room, QStringLiteral("apple 금고"), 200, true);
        addItem(room, QStringLiteral("바나나"), 100);
        ChatProvider chat(room);
        QTRY_COMPARE(chat.storedItems().size(), 3);

        Navigator navigator;
        QWidget home;
        navigator.setHome(&home);
        auto *screen = new ChatSearchScreen(&chat);
        navigator.push(screen);
        navigator.resize(430, 800);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // The window must be active before the test can check that the search field takes focus.
        navigator.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        QLineEdit *field = screen->findChild<QLineEdit *>(QStringLiteral("searchField"));
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("메모 내용 검색..."));
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(!screen->showsResults());
        QCOMPARE(screen->emptyText(), QStringLiteral("찾으려는 단어를 입력하세요."));

        // Each typed character starts a search on the keystroke, because three items are under the
        // inline limit. So the results can be checked right away.
        QTest::keyClicks(field, QStringLiteral("APP"));
        QVERIFY(screen->hasSearched());
        QVERIFY(screen->showsResults());
        // Newest first, as the provider holds them; the locked one is listed like any other.
        QCOMPARE(idsOf(screen->results()), (QList<qint64>{locked, plain}));
        QList<ChatBubble *> bubbles = bubblesOf(*screen);
        QCOMPARE(bubbles.size(), 2);
        QCOMPARE(bubbles.at(0)->item().id, locked);
        QVERIFY(bubbles.at(0)->isSealed());
        QCOMPARE(bubbles.at(1)->highlightQuery(), QStringLiteral("APP"));
        QVERIFY(bubbles.at(1)->textContent()->text());

        // Items arriving now are found at the next keystroke only.
        const qint64 later = addItem(room, QStringLiteral("apple pie"), 0);
        QTRY_COMPARE(chat.storedItems().size(), 4);
        QCOMPARE(screen->results().size(), 2);
        QTest::keyClick(field, Qt::Key_L);
        QCOMPARE(idsOf(screen->results()), (QList<qint64>{later, locked, plain}));

        field->setText(QStringLiteral("없는 단어"));
        QVERIFY(!screen->showsResults());
        QCOMPARE(screen->emptyText(), QStringLiteral("검색 결과가 없습니다."));
        QCOMPARE(bubblesOf(*screen).size(), 0);

        field->clear();
        QVERIFY(!screen->hasSearched());
        QCOMPARE(screen->emptyText(), QStringLiteral("찾으려는 단어를 입력하세요."));

        // A single space matches the three contents that hold a space, but not the banana item.
        field->setText(QStringLiteral(" "));
        QCOMPARE(idsOf(screen->results()), (QList<qint64>{later, locked, plain}));

        // The back arrow closes the screen.
        QPointer<ChatSearchScreen> guard(screen);
        auto *back = screen->findChild<QToolButton *>(QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QCOMPARE(navigator.currentPage(), &home);
        // Detaches the stack-allocated home page from the navigator before the test's locals go
        // out of scope.
        navigator.removeWidget(&home);
    }
};

// QTEST_MAIN runs every private slot as a test. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestChatSearchScreen)
#include "tst_chat_search_screen.moc"
