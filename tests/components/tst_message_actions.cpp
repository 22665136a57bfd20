// The item action sheet and the timeline's handlers behind it, on a real store and real providers:
// what each choice does to the store, the clipboard, the share sheet and the page's snack bars.
#include "components/chat/MessageActionSheet.h"
#include "components/chat/MessageActions.h"
#include "components/chat/SelectionTextArea.h"
#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "platform/ExternalOpener.h"
#include "platform/Haptics.h"
#include "platform/ShareSheet.h"
#include "screens/InternalShareScreen.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "support/Await.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using StoreFixtures::db;
using StoreFixtures::findItem;

namespace {
// A dialog shown inside a window (an overlay over its page): a window of its own does not count.
template <typename T> T *visibleOverlay(const QString &name)
{
    // Searches every top-level window for descendants with this object name. It returns the first
    // one that is visible and not a window of its own, or null if there is none.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (T *w : window->findChildren<T *>(name)) {
            if (w->isVisible() && !w->isWindow())
                return w;
        }
    }
    return nullptr;
}

// Keeps the list's order, so two timelines can be compared position by position.
QList<qint64> idsOf(const QList<MemoItem> &items)
{
    QList<qint64> ids;
    for (const MemoItem &i : items)
        ids << i.id;
    return ids;
}

// init clears the clipboard, so an empty string here means nothing was copied during this test.
QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}
} // namespace

class TestMessageActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    std::unique_ptr<Navigator> m_nav;
    std::unique_ptr<MessageActions> m_actions;
    // A QPointer because some tests delete the page. The ChatProvider is the page's child, so
    // m_chat turns null along with it.
    QPointer<QWidget> m_page;
    QPointer<ChatProvider> m_chat;
    QPointer<QLineEdit> m_input;
    qint64 m_roomA = 0;
    qint64 m_roomB = 0;
    QList<Haptics::Impulse> m_impulses;
    // URLs passed to the ExternalOpener hook instead of being opened.
    QList<QUrl> m_opened;
    // Share requests captured by the ShareSheet hook, in order.
    QList<ShareRequest> m_shared;

    // A home page, and above it a stand-in for the timeline page: an input line and the room's
    // ChatProvider, the way the timeline screen owns them.
    void start(bool dark = false)
    {
        // Sets up two rooms, A and B. The timeline provider watches room A, and the page is pushed
        // above a blank home page, so the navigator holds two pages.
        m_rooms = std::make_unique<RoomProvider>();
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_roomA = await(m_rooms->createRoom("성소 A"));
        m_roomB = await(m_rooms->createRoom("성소 B"));
        m_nav = std::make_unique<Navigator>();
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_nav->setHome(new QWidget);
        auto *page = new QWidget;
        page->setObjectName("timelinePage");
        page->setAutoFillBackground(true);
        m_input = new QLineEdit(page);
        m_input->setObjectName("input");
        auto *layout = new QVBoxLayout(page);
        layout->addStretch(1);
        layout->addWidget(m_input);
        m_page = page;
        m_chat = new ChatProvider(m_roomA, page);
        m_nav->push(page);
        m_nav->resize(430, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        QPointer<QLineEdit> input = m_input;
        // The reply callback holds only a QPointer to the input and does nothing once the input is
        // gone. Otherwise it replaces the text, focuses the input and moves the cursor to the end
        // without selecting.
        m_actions = std::make_unique<MessageActions>(m_page, m_chat, QPointer<RoomProvider>(m_rooms.get()),
                                                     m_roomA, [input](const QString &text) {
                                                         if (!input)
                                                             return;
                                                         input->setText(text);
                                                         input->setFocus();
                                                         input->end(false);
                                                     });
    }

    MemoItem addItem(qint64 room, const QString &content, const QString &type = "text",
                     std::optional<QString> reactions = std::nullopt, QDateTime createdAt = {},
                     bool annotation = false)
    {
        // createdAt is overridden only when a valid time is given, so the store's default applies
        // otherwise.
        MemoItemsCompanion c = MemoItemsCompanion::insert(room, content);
        c.type = type;
        c.reactions = reactions;
        c.isAnnotation = annotation;
        if (createdAt.isValid())
            c.createdAt = createdAt;
        const qint64 id = await(db().addItemCompanion(c));
        // For room A it waits up to 5 s for the provider to list the new id, so sheet actions find
        // the item on the timeline. A timeout only logs a warning. The returned item is re-read
        // from the store.
        if (room == m_roomA) {
            const bool seen =
                QTest::qWaitFor([&]() { return idsOf(m_chat->storedItems()).contains(id); }, 5000);
            if (!seen)
                qWarning("item %lld never reached the timeline", id);
        }
        return findItem(id);
    }

    InternalShareScreen *picker()
    {
        // Waits up to 3 s for the navigator's top page to become the room picker. It returns null
        // if that never happens.
        if (!QTest::qWaitFor([this]() { return qobject_cast<InternalShareScreen *>(m_nav->currentPage()); },
                             3000))
            return nullptr;
        return qobject_cast<InternalShareScreen *>(m_nav->currentPage());
    }

    MessageActionSheet *openSheet(const MemoItem &item)
    {
        // The sheet is returned even if it failed to become visible within one second. Only a
        // warning is logged in that case.
        MessageActionSheet *sheet = m_actions->showSheet(item);
        if (sheet && !QTest::qWaitFor([sheet]() { return sheet->isVisible(); }, 1000))
            qWarning("the action sheet did not show");
        return sheet;
    }

    void tapRow(MessageActionSheet *sheet, const QString &name)
    {
        // Fails the test with the row's name when the sheet has no button by that name.
        QAbstractButton *row = sheet->actionButton(name);
        QVERIFY2(row, qPrintable(name));
        QTest::mouseClick(row, Qt::LeftButton);
    }

    QString snackText() const
    {
        // Returns an empty string when the page shows no snack bar.
        SnackBar *bar = SnackBar::current(m_page);
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        m_impulses.clear();
        m_opened.clear();
        m_shared.clear();
        // These hooks record instead of acting, and the opener hook reports success by returning
        // true. The clipboard is emptied so each test starts with nothing copied.
        Haptics::setObserver([this](Haptics::Impulse i) { m_impulses.append(i); });
        ExternalOpener::setHandlerForTesting([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        ShareSheet::setHandlerForTesting([this](ShareRequest r) { m_shared << r; });
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // The actions are released before the navigator that holds their page, and the profile
        // goes last.
        m_actions.reset();
        m_nav.reset();
        m_rooms.reset();
        Haptics::setObserver({});
        ExternalOpener::setHandlerForTesting({});
        ShareSheet::setHandlerForTesting({});
        m_profile.reset();
    }

    // --- The sheet ---------------------------------------------------------------------------

    void sheetShowsReactionsAndTenRowsInOrder()
    {
        // The six reaction buttons must carry these emojis in this order. The ten rows, in
        // actionNames order, must each sit strictly lower than the one before.
        start();
        MessageActionSheet *sheet = openSheet(addItem(m_roomA, "메모"));
        QVERIFY(sheet);
        const QStringList emojis = {QString::fromUtf8("\xE2\x9D\xA4\xEF\xB8\x8F"), "👍", "✅", "😂", "😮", "😢"};
        for (int i = 0; i < emojis.size(); ++i)
            QCOMPARE(sheet->reactionButton(i)->text(), emojis[i]);
        QCOMPARE(emojis[0].size(), 2); // U+2764 followed by U+FE0F
        const QStringList labels = {"전체 복사",        "선택 복사", "지식 답장", "다른 성소로 이식 (이동)",
                                    "지식 복제 (복사)", "태그 설정", "지식 공유", "화면 캡처",
                                    "ChatGPT 통찰",     "지식 삭제"};
        QStringList shown;
        int lastY = -1;
        for (const QString &name : MessageActionSheet::actionNames()) {
            QAbstractButton *row = sheet->actionButton(name);
            QVERIFY2(row && row->isVisible(), qPrintable(name));
            QVERIFY(row->y() > lastY);
            lastY = row->y();
            shown << row->text();
        }
        QCOMPARE(shown, labels);
        // Centred, at most 320 wide, over the whole page.
        QCOMPARE(sheet->geometry(), m_page->rect());
        QVERIFY(sheet->card()->width() <= MessageActionSheet::MaxCardWidth);
        QCOMPARE(sheet->card()->geometry().center().x(), m_page->rect().center().x());
    }

    void rowClosesTheSheetBeforeItsAction_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("callback");
        QTest::newRow("copy") << "actionCopyAll"
                              << "copy";
        QTest::newRow("reply") << "actionReply"
                               << "reply";
        QTest::newRow("transfer") << "actionTransfer"
                                  << "transfer";
        QTest::newRow("duplicate") << "actionDuplicate"
                                   << "duplicate";
        QTest::newRow("tag") << "actionTag"
                             << "tag";
        QTest::newRow("share") << "actionShare"
                               << "share";
        QTest::newRow("capture") << "actionCapture"
                                 << "capture";
        QTest::newRow("delete") << "actionDelete"
                                << "delete";
    }
    void rowClosesTheSheetBeforeItsAction()
    {
        QFETCH(QString, row);
        QFETCH(QString, callback);
        start();
        QStringList calls;
        // Starts as true so that the final check also fails if no callback ever ran.
        bool openDuringCall = true;
        // The inner lambda copies name because record's parameter ends when record returns. The
        // call list and flag are shared by reference.
        const auto record = [&](const QString &name) {
            return [&, name]() {
                calls << name;
                openDuringCall = MessageActionSheet::current(m_page) != nullptr;
            };
        };
        MessageActionCallbacks cb;
        cb.onCopy = record("copy");
        cb.onReply = record("reply");
        cb.onTransfer = record("transfer");
        cb.onDuplicate = record("duplicate");
        cb.onTag = record("tag");
        cb.onShare = record("share");
        cb.onCapture = record("capture");
        cb.onDelete = record("delete");
        cb.onReaction = [&](const QString &e) { calls << e; };
        // The sheet is shown for an empty MemoItem with callbacks that only record. Only the
        // routing from each row to its callback is exercised.
        QPointer<MessageActionSheet> sheet = MessageActionSheet::show(m_page, MemoItem(), cb);
        tapRow(sheet, row);
        QCOMPARE(calls, QStringList{callback});
        QVERIFY(!openDuringCall);
        // The sheet must delete itself, which clears the QPointer.
        QTRY_VERIFY(!sheet);
    }

    void outsideTapOrEscClosesWithoutAction_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("barrier above card") << "barrier";
        QTest::newRow("escape") << "escape";
    }
    void outsideTapOrEscClosesWithoutAction()
    {
        QFETCH(QString, how);
        start();
        const MemoItem item = addItem(m_roomA, "그대로");
        const auto before = await(db().getAllItems());
        QPointer<MessageActionSheet> sheet = openSheet(item);
        QVERIFY(sheet);
        // A click on the card's own padding keeps the sheet open.
        QTest::mouseClick(sheet->card(), Qt::LeftButton, {}, QPoint(sheet->card()->width() / 2, 3));
        QVERIFY(sheet && sheet->isVisible());
        if (how == "barrier")
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 10));
        else
            QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QTest::qWait(50);
        // After closing, the navigator still holds home and timeline, and every side effect is
        // absent: no snack, clipboard text, share, opened URL, haptic or store change.
        QCOMPARE(m_nav->count(), 2);
        QCOMPARE(snackText(), QString());
        QCOMPARE(clipboardText(), QString());
        QVERIFY(m_shared.isEmpty() && m_opened.isEmpty() && m_impulses.isEmpty());
        QCOMPARE(await(db().getAllItems()), before);
    }

    void threeEmojisAddThreeReactionsAndKeepTheSheetOpen()
    {
        start();
        // The item starts with the 👍 reaction. Taps on the first, second and fifth buttons are
        // appended after it, comma separated, giving the expected string. Each tap makes one Light
        // impulse, and the sheet stays open.
        const MemoItem item = addItem(m_roomA, "반응", "text", QString("👍"));
        QPointer<MessageActionSheet> sheet = openSheet(item);
        for (int index : {0, 1, 4})
            QTest::mouseClick(sheet->reactionButton(index), Qt::LeftButton);
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(m_impulses, QList<Haptics::Impulse>(3, Haptics::Impulse::Light));
        const QString expected = QString::fromUtf8("👍,\xE2\x9D\xA4\xEF\xB8\x8F,👍,😮");
        QTRY_COMPARE(findItem(item.id).reactions.value_or(QString()), expected);
        // The open room sees them through its watch.
        QTRY_COMPARE(m_chat->storedItems().first().reactions.value_or(QString()), expected);
        QVERIFY(sheet && sheet->isVisible());
    }

    void selectionDialogScrollsWithinSixtyPercentOfThePage_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("long text") << 300 << true;
        QTest::newRow("short text") << 2 << false;
    }
    void selectionDialogScrollsWithinSixtyPercentOfThePage()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        // The dark theme is used on purpose, since the card must stay white anyway. 300 lines must
        // scroll and 2 must not.
        start(true);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QString("지식 파편 %1번째 줄").arg(i + 1);
        const MemoItem item = addItem(m_roomA, text.join('\n'));
        QPointer<MessageActionSheet> sheet = openSheet(item);
        tapRow(sheet, "actionSelectCopy");
        QTRY_VERIFY(!sheet);
        MirelDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleOverlay<MirelDialog>("selectionDialog")) != nullptr);
        QCOMPARE(dialog->title(), QString("지식 파편 선택"));
        // White whatever the theme.
        QCOMPARE(dialog->cardColor(), QColor(Qt::white));
        auto *area = dialog->findChild<SelectionTextArea *>("selectionText");
        QVERIFY(area);
        QCOMPARE(area->text(), item.content);
        QVERIFY(area->textInteractionFlags() & Qt::TextSelectableByMouse);
        QTRY_VERIFY(area->height() > 0);
        // The area is capped at 60% of the page height, rounded. A 900-pixel page would allow at
        // most 540.
        QVERIFY(area->height() <= qRound(m_page->height() * 0.6));
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        // It copies nothing by itself.
        QCOMPARE(clipboardText(), QString());
        QTest::mouseClick(dialog->findChild<QPushButton *>("selectionDone"), Qt::LeftButton);
        QTRY_VERIFY(!visibleOverlay<MirelDialog>("selectionDialog"));
    }

    void chatGptOpensTheChatAddressAndChangesNothing()
    {
        // The chat address is set before start. Tapping the row must open exactly that URL through
        // the opener hook, with none of the item's text added.
        BuildSettings::setForTesting(BuildSettings::ChatUrl, "https://chat.example.test/start");
        start();
        const MemoItem item = addItem(m_roomA, "비밀 내용은 보내지 않음");
        const auto items = await(db().getAllItems());
        const auto rooms = await(db().getAllRooms());
        QPointer<MessageActionSheet> sheet = openSheet(item);
        tapRow(sheet, "actionChatGpt");
        QTRY_VERIFY(!sheet);
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://chat.example.test/start")});
        QTest::qWait(50);
        // After 50 ms, neither items nor rooms may have changed.
        QCOMPARE(await(db().getAllItems()), items);
        QCOMPARE(await(db().getAllRooms()), rooms);
    }

    // --- The handlers --------------------------------------------------------------------------

    void replyReplacesTypedText()
    {
        start();
        m_input->setText("아직 보내지 않은 글");
        QPointer<MessageActionSheet> sheet = openSheet(addItem(m_roomA, "원문\n둘째 줄"));
        tapRow(sheet, "actionReply");
        // Any typed text is replaced by ">> " plus the whole content and two newlines. The prefix
        // goes only before the first line, and the cursor ends after the last character.
        QCOMPARE(m_input->text(), QString(">> 원문\n둘째 줄\n\n"));
        QCOMPARE(m_input->cursorPosition(), int(m_input->text().size()));
        QCOMPARE(m_impulses, QList<Haptics::Impulse>{Haptics::Impulse::Light});
    }

    void copyAllAndCapturePutDifferentTexts_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QList<Haptics::Impulse>>("impulses");
        const QString content = "보관할 문장";
        // Copy all puts the raw content on the clipboard with no haptic. Capture wraps the content
        // between a header line and a footer line, each separated by a blank line, and adds one
        // Medium impulse.
        QTest::newRow("copy all") << "actionCopyAll" << content << "지식이 클립보드에 복사되었습니다."
                                  << QList<Haptics::Impulse>{};
        QTest::newRow("capture") << "actionCapture"
                                 << "--- [MIREL MEMO SAVED] ---\n\n" + content + "\n\n--- [지식 보관소] ---"
                                 << "지식 파편이 캡처(복사)되었습니다. 이제 어디든 공유하세요!"
                                 << QList<Haptics::Impulse>{Haptics::Impulse::Medium};
    }
    void copyAllAndCapturePutDifferentTexts()
    {
        QFETCH(QString, row);
        QFETCH(QString, clipboard);
        QFETCH(QString, snack);
        QFETCH(QList<Haptics::Impulse>, impulses);
        start();
        QPointer<MessageActionSheet> sheet = openSheet(addItem(m_roomA, "보관할 문장"));
        tapRow(sheet, row);
        QCOMPARE(clipboardText(), clipboard);
        QCOMPARE(snackText(), snack);
        // Both snacks use the default duration.
        QCOMPARE(SnackBar::current(m_page)->durationMs(), SnackBar::DefaultDurationMs);
        QCOMPARE(m_impulses, impulses);
    }

    void moveGoesOnlyToAnotherRoom_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("moved");
        QTest::newRow("another room") << "B" << true;
        QTest::newRow("the same room") << "A" << false;
        QTest::newRow("back") << "back" << false;
    }
    void moveGoesOnlyToAnotherRoom()
    {
        QFETCH(QString, choice);
        QFETCH(bool, moved);
        start();
        const MemoItem item = addItem(m_roomA, "옮길 지식");
        QPointer<MessageActionSheet> sheet = openSheet(item);
        tapRow(sheet, "actionTransfer");
        InternalShareScreen *screen = picker();
        QVERIFY(screen);
        // The picker lists both rooms. Choosing B moves the item. Choosing A, its own room, or
        // pressing back changes nothing. Either way the navigator returns to the timeline page.
        if (choice == "back")
            QTest::mouseClick(screen->findChild<QAbstractButton *>("backButton"), Qt::LeftButton);
        else
            QTest::mouseClick(screen->cardFor(choice == "A" ? m_roomA : m_roomB), Qt::LeftButton);
        QTRY_COMPARE(m_nav->currentPage(), m_page.data());
        if (moved) {
            QTRY_COMPARE(findItem(item.id).roomId, m_roomB);
            QTRY_COMPARE(snackText(), QString("지식이 다른 성소로 이식(이동)되었습니다."));
            QTRY_VERIFY(!idsOf(m_chat->storedItems()).contains(item.id));
        } else {
            // The 100 ms wait gives any move a chance to land before the item is checked unchanged
            // and no snack is asserted.
            QTest::qWait(100);
            QCOMPARE(findItem(item.id), item);
            QCOMPARE(snackText(), QString());
        }
    }

    void duplicateIntoTheSameRoomAddsAFreshCopy()
    {
        start();
        const QDateTime old = QDateTime::fromSecsSinceEpoch(1700000000);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1760000000);
        // The original is an image annotation with two reactions and the older time. A second item
        // is added 60 s later, and the clock is then fixed to now, well after both.
        const MemoItem item =
            addItem(m_roomA, "/kept/picture.png", "image", QString("❤️,😂"), old, true);
        addItem(m_roomA, "나중 메모", "text", std::nullopt, old.addSecs(60));
        Clock::setSourceForTesting([now]() { return now; });
        QPointer<MessageActionSheet> sheet = openSheet(item);
        tapRow(sheet, "actionDuplicate");
        InternalShareScreen *screen = picker();
        QVERIFY(screen);
        QTest::mouseClick(screen->cardFor(m_roomA), Qt::LeftButton);
        QTRY_COMPARE(snackText(), QString("지식이 복제되었습니다."));
        QTRY_COMPARE(m_chat->storedItems().size(), 3);
        // The copy is stamped now, so it sorts ahead of the later item in the newest-first list.
        // It keeps every other field and gets a new id, while the original stays unchanged.
        const MemoItem copy = m_chat->storedItems().first(); // newest first
        QVERIFY(copy.id != item.id);
        QCOMPARE(copy.roomId, m_roomA);
        QCOMPARE(copy.content, item.content);
        QCOMPARE(copy.type, item.type);
        QCOMPARE(copy.isAnnotation, true);
        QCOMPARE(copy.reactions, item.reactions);
        QCOMPARE(copy.createdAt, now);
        QCOMPARE(findItem(item.id), item);
    }

    void closedPageGetsNoMoveWhenThePickerReturns()
    {
        start();
        const MemoItem item = addItem(m_roomA, "남을 지식");
        // transfer is started directly, and the page is deleted while the picker is open. Choosing
        // B afterwards must leave the item in room A.
        auto task = m_actions->transfer(item);
        InternalShareScreen *screen = picker();
        QVERIFY(screen);
        delete m_page.data();
        QVERIFY(!m_chat);
        QTest::mouseClick(screen->cardFor(m_roomB), Qt::LeftButton);
        await(std::move(task));
        QCOMPARE(findItem(item.id).roomId, m_roomA);
    }

    void tagDialogConfirmsWithASnackAndStoresNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("박제하기") << true;
        QTest::newRow("취소") << false;
    }
    void tagDialogConfirmsWithASnackAndStoresNothing()
    {
        QFETCH(bool, confirm);
        start();
        const MemoItem item = addItem(m_roomA, "태그할 지식");
        const auto before = await(db().getAllItems());
        QPointer<MessageActionSheet> sheet = openSheet(item);
        tapRow(sheet, "actionTag");
        MirelDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleOverlay<MirelDialog>("tagDialog")) != nullptr);
        QCOMPARE(dialog->title(), QString("지식 태그 추가"));
        auto *field = dialog->findChild<QLineEdit *>("tagField");
        // The dialog focuses the field, and the typed tags appear in the confirmation snack in
        // brackets. Confirming and cancelling both leave the store unchanged.
        QCOMPARE(field->placeholderText(), QString("#태그입력 (쉼표로 구분)"));
        QTRY_VERIFY(field->hasFocus());
        field->insert("#독서, #영감");
        QTest::mouseClick(dialog->findChild<QPushButton *>(confirm ? "tagConfirm" : "tagCancel"),
                          Qt::LeftButton);
        QTRY_VERIFY(!visibleOverlay<MirelDialog>("tagDialog"));
        if (confirm)
            QTRY_COMPARE(snackText(), QString("태그 [#독서, #영감]가 지식에 박제되었습니다."));
        else
            QTest::qWait(50);
        if (!confirm)
            QCOMPARE(snackText(), QString());
        QCOMPARE(await(db().getAllItems()), before);
    }

    void shareOutPicksFileOrText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>(
            "content"); // "FILE" is replaced by an existing file, "GONE" by a missing one
        QTest::addColumn<bool>("asFile");
        QTest::newRow("text naming an existing file") << "text"
                                                      << "FILE" << false;
        QTest::newRow("image with its file") << "image"
                                             << "FILE" << true;
        QTest::newRow("file with its file") << "file"
                                            << "FILE" << true;
        QTest::newRow("image whose file is gone") << "image"
                                                  << "GONE" << false;
        QTest::newRow("link") << "link"
                              << "https://example.com/a" << false;
        QTest::newRow("audio at a folder") << "audio"
                                           << "FOLDER" << false;
    }
    void shareOutPicksFileOrText()
    {
        QFETCH(QString, type);
        QFETCH(QString, content);
        QFETCH(bool, asFile);
        start();
        const QString file = m_profile->path("kept.png");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png bytes");
        f.close();
        if (content == "FILE")
            content = file;
        else if (content == "GONE")
            content = m_profile->path("deleted.png");
        else if (content == "FOLDER")
            content = m_profile->dataDir();
        QPointer<MessageActionSheet> sheet = openSheet(addItem(m_roomA, content, type));
        tapRow(sheet, "actionShare");
        // Only image or file items whose content names an existing file are shared as that file
        // with a fixed caption. A text naming a file, a missing image, a link and a folder path
        // are all shared as plain text. Each share makes one Light impulse.
        QCOMPARE(m_shared.size(), 1);
        ShareRequest expected;
        if (asFile) {
            expected.filePath = content;
            expected.text = "Shared from Mirel Memo";
        } else {
            expected.text = content;
        }
        QCOMPARE(m_shared.first(), expected);
        QCOMPARE(m_impulses, QList<Haptics::Impulse>{Haptics::Impulse::Light});
    }

    void deleteAndUndoRestoreTheItemInPlace()
    {
        start();
        // Three items are added 10 s apart. The middle one has reactions, so undo can be checked
        // against the full record.
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1710000000);
        addItem(m_roomA, "첫째", "text", std::nullopt, t0);
        const MemoItem middle = addItem(m_roomA, "가운데", "text", QString("👍,😢"), t0.addSecs(10));
        addItem(m_roomA, "셋째", "text", std::nullopt, t0.addSecs(20));
        const QList<qint64> order = idsOf(m_chat->storedItems());
        QPointer<MessageActionSheet> sheet = openSheet(middle);
        tapRow(sheet, "actionDelete");
        QTRY_COMPARE(snackText(), QString("메모가 삭제되었습니다."));
        SnackBar *bar = SnackBar::current(m_page);
        // The delete snack has duration 0 and an undo button. The store returns a default MemoItem
        // for the deleted id, and the timeline drops it.
        QCOMPARE(bar->durationMs(), 0); // stays until dismissed or replaced
        QVERIFY(bar->actionButton());
        QCOMPARE(bar->actionButton()->text(), QString("실행 취소"));
        QCOMPARE(findItem(middle.id), MemoItem());
        QTRY_VERIFY(!idsOf(m_chat->storedItems()).contains(middle.id));
        QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
        // Undo must restore the same id in its old timeline position, with the original time,
        // reactions and content.
        QTRY_COMPARE(idsOf(m_chat->storedItems()), order);
        const MemoItem back = findItem(middle.id);
        QCOMPARE(back.createdAt, middle.createdAt);
        QCOMPARE(back.reactions, middle.reactions);
        QCOMPARE(back.content, middle.content);
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        // Runs only when MIREL_SHOT_DIR is set. Everything is rebuilt for each theme and the sheet
        // is saved after its fade. Then an 80-line selection dialog and a tag dialog are each
        // saved after 300 ms and rejected.
        for (const bool dark : {false, true}) {
            start(dark);
            QPointer<MessageActionSheet> sheet = openSheet(addItem(m_roomA, "스크린샷"));
            QTest::qWait(MessageActionSheet::FadeMs + 100);
            QVERIFY(m_nav->grab().save(QDir(dir).filePath(dark ? "message_action_sheet_dark.png"
                                                               : "message_action_sheet_light.png")));
            sheet->dismiss();
            m_actions.reset();
            m_nav.reset();
            m_rooms.reset();
            // The old profile goes first: its end resets the store service the new one sets up.
            m_profile.reset();
            m_profile = std::make_unique<TestProfile>();
        }
        start();
        QStringList text;
        for (int i = 0; i < 80; ++i)
            text << QString("지식 파편 %1번째 줄 - 필요한 부분만 골라 복사하세요").arg(i + 1);
        QPointer<MessageActionSheet> sheet = openSheet(addItem(m_roomA, text.join('\n')));
        tapRow(sheet, "actionSelectCopy");
        MirelDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleOverlay<MirelDialog>("selectionDialog")) != nullptr);
        QTest::qWait(300);
        QVERIFY(dialog->grab().save(QDir(dir).filePath("selection_dialog.png")));
        dialog->reject();
        sheet = openSheet(addItem(m_roomA, "태그"));
        tapRow(sheet, "actionTag");
        QTRY_VERIFY((dialog = visibleOverlay<MirelDialog>("tagDialog")) != nullptr);
        QTest::qWait(300);
        QVERIFY(dialog->grab().save(QDir(dir).filePath("tag_dialog.png")));
        dialog->reject();
    }
};

QTEST_MAIN(TestMessageActions)
#include "tst_message_actions.moc"
