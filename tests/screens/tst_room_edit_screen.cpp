// Room editing as a user does it: the design taps and what they make of the picture text, saving
// (also a title the store refuses), deleting from any depth, and the notice with the banner of an
// open room following it.
#include "components/AnnouncementBanner.h"
#include "components/EditorTitleBrick.h"
#include "components/RoomDesignPicker.h"
#include "components/RoomProfileWidget.h"
#include "platform/Haptics.h"
#include "screens/ChatRoomScreen.h"
#include "screens/RoomEditScreen.h"
#include "screens/RoomNoticeScreen.h"
#include "services/RoomProvider.h"
#include "support/Await.h"
#include "support/ShownWidget.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/SQLiteCpp.h>

using StoreFixtures::db;

// Each test gets a fresh TestProfile from init and then calls start, which seeds a room holding
// one item, builds a RoomProvider and shows a bare Navigator. Screens are pushed over the
// navigator's home page. Results are checked through the provider and also straight in the SQLite
// file. cleanup tears down in this order: the navigator with its pages, then the provider, then
// the profile.
class TestRoomEditScreen : public QObject
{
    Q_OBJECT

private:
    // Owns the profile directory whose vault file rowsInFile opens. It is reset last, so screens
    // and the provider go before their store does.
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<RoomProvider> m_rooms;
    // Shown as a top-level widget with no window around it, so its own size and grab are what the
    // tests use. A count of 1 means only the home page is left.
    std::unique_ptr<Navigator> m_nav;
    // Id of the room that start seeds; it stays zero in tests that never call start.
    qint64 m_room = 0;

    // The store is seeded before the RoomProvider exists, so the provider's first load already
    // holds the room, its item and any design. An empty profileUrl leaves the design unset. dark
    // chooses which theme is applied before the widget is shown.
    void start(const QString &profileUrl = QString(), bool dark = false)
    {
        m_room = StoreFixtures::makeRoom(QStringLiteral("아이디어"));
        if (!profileUrl.isEmpty())
            await(db().updateRoom(m_room, std::nullopt, std::nullopt, std::nullopt, profileUrl));
        await(db().addItem(m_room, QStringLiteral("첫 생각")));
        m_rooms = std::make_unique<RoomProvider>();
        // Waits up to 10 s for the provider; calling rooms() before it is ready could miss the
        // seeded room.
        QVERIFY(QTest::qWaitFor([this]() { return m_rooms->isReady(); }, 10000));
        m_nav = std::make_unique<Navigator>();
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 900);
        ThemeStyle::apply(m_nav.get(), dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme());
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    // Searches the provider's current list, not the store, so it shows what the screens see. It
    // returns a default MemoRoom when the room is absent, which the delete test detects by its id
    // being 0.
    MemoRoom room() const
    {
        for (const MemoRoom &r : m_rooms->rooms())
            if (r.id == m_room)
                return r;
        return {};
    }

    // Builds the editor from room() as the provider holds it at this moment, so any seeding the
    // editor must show has to happen first.
    RoomEditScreen *openEditor()
    {
        auto *editor = new RoomEditScreen(room(), m_rooms.get());
        m_nav->push(editor);
        return editor;
    }

    ChatRoomScreen *openTimeline()
    {
        auto *timeline = new ChatRoomScreen(room(), m_rooms.get());
        m_nav->push(timeline);
        return timeline;
    }

    // Opens the vault file on its own, read-only, without going through the provider, so the count
    // reflects what is on disk. The query must take a single ? bound to the room id and return one
    // column. A result of -1 means no row came back, which is different from a count of 0.
    int rowsInFile(const char *sql)
    {
        SQLite::Database file(m_profile->path(QStringLiteral("mirel_vault.sqlite")).toStdString(),
                              SQLite::OPEN_READONLY);
        SQLite::Statement query(file, sql);
        query.bind(1, static_cast<int64_t>(m_room));
        return query.executeStep() ? query.getColumn(0).getInt() : -1;
    }

    // Waits for the delete dialog, checks its fixed title and message, and clicks confirm. It does
    // not wait for the deletion; callers poll the navigator and the file afterwards.
    void confirmDelete()
    {
        MirelDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<MirelDialog>("deleteRoomDialog")) != nullptr);
        QCOMPARE(dialog->title(), QString("보관소 삭제"));
        QCOMPARE(dialog->findChild<QLabel *>("dialogMessage")->text(),
                 QString("이 보관소를 정말 삭제하시겠습니까? 모든 메시지가 사라집니다."));
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteRoomConfirm"), Qt::LeftButton);
    }

private Q_SLOTS:
    // Only the profile is made for every test; start makes the rest, so designRule runs with no
    // provider or navigator.
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup()
    {
        m_nav.reset();
        m_rooms.reset();
        m_profile.reset();
    }

    // Each row gives a current design, a tapped colour and pattern (empty means not given) and the
    // expected spec "pattern:colour". A part that is not given comes from the current design, or
    // from gradient or ff4285f4 when the design lacks it. For example, "dots" with pattern circle
    // has no colour part, so the result is circle:ff4285f4.
    void designRule_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pattern on no design") << ""
                                              << ""
                                              << "dots"
                                              << "dots:ff4285f4";
        QTest::newRow("colour on no design") << ""
                                             << "fff44336"
                                             << ""
                                             << "gradient:fff44336";
        QTest::newRow("colour keeps the pattern") << "stripes:ff000000"
                                                  << "ff4caf50"
                                                  << ""
                                                  << "stripes:ff4caf50";
        QTest::newRow("pattern keeps the colour") << "stripes:ff000000"
                                                  << ""
                                                  << "circle"
                                                  << "circle:ff000000";
        QTest::newRow("design without colour") << "dots"
                                               << ""
                                               << "circle"
                                               << "circle:ff4285f4";
        QTest::newRow("both given") << "dots:ff000000"
                                    << "ff3f51b5"
                                    << "gradient"
                                    << "gradient:ff3f51b5";
    }
    void designRule()
    {
        QFETCH(QString, design);
        QFETCH(QString, color);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        // Turns an empty cell into nullopt, because updatedDesign treats an untouched part
        // differently from a given one.
        const auto given = [](const QString &s) {
            return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
        };
        QCOMPARE(RoomEditScreen::updatedDesign(design, given(color), given(pattern)), expected);
    }

    void designTapsShapeThePicture_data()
    {
        QTest::addColumn<QString>("profileUrl");
        QTest::addColumn<QStringList>("taps"); // "c<index>" a swatch, "p<name>" a chip
        QTest::addColumn<QString>("expected");
        QTest::newRow("dots on an empty design") << "" << QStringList{"pdots"} << "dots:ff4285f4";
        QTest::newRow("red then circle") << "" << QStringList{"c1", "pcircle"} << "circle:fff44336";
        QTest::newRow("colour on stripes") << "stripes:ff000000" << QStringList{"c7"} << "stripes:ff3f51b5";
        QTest::newRow("near-black last") << "" << QStringList{"pstripes", "c9"} << "stripes:ff1a1a1b";
    }
    void designTapsShapeThePicture()
    {
        QFETCH(QString, profileUrl);
        QFETCH(QStringList, taps);
        QFETCH(QString, expected);
        start(profileUrl);
        RoomEditScreen *editor = openEditor();
        RoomDesignPicker *picker = editor->designPicker();
        // The swatch indexes in the rows go up to c9, so they depend on a palette of ten entries.
        QCOMPARE(RoomDesignPicker::palette().size(), 10);
        // Typing alone does not redraw the preview; the next design tap takes the typed title along.
        QTest::keyClicks(editor->titleField(), "!");
        QCOMPARE(editor->preview()->title(), QString("아이디어"));
        // After its first letter, each tap holds a swatch index or a chip name. A bad index or
        // name gives a null button and fails before any click. Taps apply in order: in "near-black
        // last", stripes is chosen first and swatch 9 then changes only the colour, giving
        // stripes:ff1a1a1b.
        for (const QString &tap : taps) {
            QAbstractButton *button =
                tap.startsWith('c') ? picker->swatch(tap.mid(1).toInt()) : picker->chip(tap.mid(1));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(editor->profileSpec().value_or(QString()), expected);
        QCOMPARE(editor->preview()->profile(), expected);
        // The "!" typed earlier reaches the preview title only because the design taps carried the
        // typed title along.
        QCOMPARE(editor->preview()->title(), QString("아이디어!"));
        // The pattern is the part before the first colon. Exactly that chip must be marked
        // selected and every other chip must not.
        const QString pattern = expected.section(':', 0, 0);
        for (const QString &name : RoomDesignPicker::patterns())
            QCOMPARE(picker->chip(name)->property("selected").toBool(), name == pattern);
        // Nothing is written before "저장".
        QCOMPARE(StoreFixtures::findRoom(m_room).profileUrl.value_or(QString()), profileUrl);
    }

    // The circle chip then swatch 2 give circle:ff4caf50. The save pops the editor, and both the
    // store and the provider's list must hold the new title.
    void saveStoresTitleAndDesign()
    {
        start();
        RoomEditScreen *editor = openEditor();
        editor->titleField()->setText("새 아이디어");
        QTest::mouseClick(editor->designPicker()->chip("circle"), Qt::LeftButton);
        QTest::mouseClick(editor->designPicker()->swatch(2), Qt::LeftButton);
        QTest::mouseClick(editor->titleBar()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 1);
        const MemoRoom stored = StoreFixtures::findRoom(m_room);
        QCOMPARE(stored.title, QString("새 아이디어"));
        QCOMPARE(stored.profileUrl.value_or(QString()), QString("circle:ff4caf50"));
        QCOMPARE(room().title, QString("새 아이디어"));
    }

    void backLeavesTheRoomAsItWas()
    {
        start("dots:ff000000");
        RoomEditScreen *editor = openEditor();
        editor->titleField()->setText("바뀐 이름");
        QTest::mouseClick(editor->designPicker()->swatch(0), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QAbstractButton *>("backButton"), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 1);
        // The short wait lets any late write land before the test asserts that nothing changed.
        QTest::qWait(100);
        const MemoRoom stored = StoreFixtures::findRoom(m_room);
        QCOMPARE(stored.title, QString("아이디어"));
        QCOMPARE(stored.profileUrl.value_or(QString()), QString("dots:ff000000"));
    }

    // Two titles the store refuses: an empty one, and one of 51 characters, one past the
    // 50-character limit.
    void saveWithATitleTheStoreRefuses_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("snack");
        QTest::newRow("empty") << QString() << "보관소 이름을 입력해 주세요.";
        QTest::newRow("51 characters")
            << QString(51, QChar(u'가')) << "보관소 이름은 50자 이내로 입력해 주세요.";
    }
    void saveWithATitleTheStoreRefuses()
    {
        QFETCH(QString, title);
        QFETCH(QString, snack);
        start();
        RoomEditScreen *editor = openEditor();
        editor->titleField()->setText(title);
        // Swatch 1 on an empty design gives gradient:fff44336. That design must survive the
        // refused save and be stored by the later one.
        QTest::mouseClick(editor->designPicker()->swatch(1), Qt::LeftButton);
        QTest::mouseClick(editor->titleBar()->saveButton(), Qt::LeftButton);
        SnackBar *bar = nullptr;
        QTRY_VERIFY((bar = SnackBar::current(editor)) != nullptr);
        QCOMPARE(bar->text(), snack);
        QCOMPARE(bar->kind(), SnackBar::Kind::Error);
        // The screen stays with what was typed and chosen; nothing was written.
        QCOMPARE(m_nav->currentPage(), editor);
        QCOMPARE(editor->titleField()->text(), title);
        QCOMPARE(editor->profileSpec().value_or(QString()), QString("gradient:fff44336"));
        const MemoRoom stored = StoreFixtures::findRoom(m_room);
        QCOMPARE(stored.title, QString("아이디어"));
        QVERIFY(stored.profileUrl.value_or(QString()).isEmpty());
        // A fixed title saves.
        editor->titleField()->setText("고친 이름");
        QTest::mouseClick(editor->titleBar()->saveButton(), Qt::LeftButton);
        // With a valid title the same save pops the editor and writes the design that was chosen
        // before the refusal.
        QTRY_COMPARE(m_nav->count(), 1);
        QCOMPARE(StoreFixtures::findRoom(m_room).profileUrl.value_or(QString()),
                 QString("gradient:fff44336"));
    }

    // In the timeline case the stack is home, timeline, editor. After the delete the timeline must
    // go too, leaving a count of 1.
    void deleteLandsOnTheRoomList_data()
    {
        QTest::addColumn<bool>("fromTimeline");
        QTest::newRow("editor over the list") << false;
        QTest::newRow("editor over the room's timeline") << true;
    }
    void deleteLandsOnTheRoomList()
    {
        QFETCH(bool, fromTimeline);
        start();
        if (fromTimeline)
            openTimeline();
        RoomEditScreen *editor = openEditor();
        QTest::mouseClick(editor->titleBar()->deleteButton(), Qt::LeftButton);
        confirmDelete();
        QTRY_COMPARE(m_nav->count(), 1);
        // Polled because the deletion may reach the file after the pop. The room's item rows must
        // be gone as well.
        QTRY_COMPARE(rowsInFile("SELECT COUNT(*) FROM memo_rooms WHERE id = ?"), 0);
        QCOMPARE(rowsInFile("SELECT COUNT(*) FROM memo_items WHERE room_id = ?"), 0);
        // room() falls back to a default room with id 0 once the provider drops the deleted room.
        QTRY_VERIFY(room().id == 0);
    }

    void deleteCancelledKeepsEverything()
    {
        start();
        RoomEditScreen *editor = openEditor();
        QTest::mouseClick(editor->titleBar()->deleteButton(), Qt::LeftButton);
        MirelDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownWidget<MirelDialog>("deleteRoomDialog")) != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton *>("deleteRoomCancel"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        // Waits so that a late deletion would show up before the editor and the file row are
        // checked.
        QTest::qWait(100);
        QCOMPARE(m_nav->currentPage(), editor);
        QCOMPARE(rowsInFile("SELECT COUNT(*) FROM memo_rooms WHERE id = ?"), 1);
    }

    // Three rounds, each on a fresh notice screen: save writes the typed text, back discards
    // edits, and delete stores an empty notice. The stored notice is still present but empty, as
    // the final checks assert.
    void noticeSaveAndDelete()
    {
        start();
        auto *notice = new RoomNoticeScreen(room(), m_rooms.get());
        m_nav->push(notice);
        QCOMPARE(notice->field()->placeholderText(), QString("이곳에 공지사항을 자유롭게 작성하세요..."));
        QCOMPARE(notice->field()->toPlainText(), QString());
        QTest::keyClicks(notice->field(), "Monday 9:00");
        QTest::mouseClick(notice->titleBar()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 1);
        QCOMPARE(StoreFixtures::findRoom(m_room).notice.value_or(QString()), QString("Monday 9:00"));

        // The new screen starts with the saved text because room() now returns the provider's
        // updated room.
        notice = new RoomNoticeScreen(room(), m_rooms.get());
        m_nav->push(notice);
        QCOMPARE(notice->field()->toPlainText(), QString("Monday 9:00"));
        // Back discards what was typed.
        QTest::keyClicks(notice->field(), " extra");
        QTest::mouseClick(notice->findChild<QAbstractButton *>("backButton"), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 1);
        QCOMPARE(StoreFixtures::findRoom(m_room).notice.value_or(QString()), QString("Monday 9:00"));

        // "삭제" empties it without asking.
        notice = new RoomNoticeScreen(room(), m_rooms.get());
        m_nav->push(notice);
        QTest::mouseClick(notice->titleBar()->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 1);
        const std::optional<QString> stored = StoreFixtures::findRoom(m_room).notice;
        QVERIFY(stored.has_value());
        QCOMPARE(*stored, QString());
    }

    // The stack is home and timeline (2), then the notice screen (3). Saving pops back to 2, and
    // the banner and room() of the still-open timeline pick up the notice without reopening it.
    void bannerOfTheOpenRoomFollowsTheNotice()
    {
        start();
        ChatRoomScreen *timeline = openTimeline();
        auto *banner = timeline->findChild<AnnouncementBanner *>();
        QVERIFY(banner);
        QVERIFY(!banner->showsNotice());
        // A tap on the banner opens the room's notice screen.
        QTest::mouseClick(banner, Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 3);
        auto *notice = qobject_cast<RoomNoticeScreen *>(m_nav->currentPage());
        QVERIFY(notice);
        QCOMPARE(notice->room().id, m_room);
        QTest::keyClicks(notice->field(), "Deadline Friday");
        QTest::mouseClick(notice->titleBar()->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_nav->count(), 2);
        QTRY_VERIFY(banner->showsNotice());
        QCOMPARE(banner->currentText(), QString("Deadline Friday"));
        QCOMPARE(timeline->room().notice.value_or(QString()), QString("Deadline Friday"));
    }

    // Skipped unless MIREL_SHOT_DIR is set. Each theme gets its own start, with a fresh room and
    // navigator.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        for (const bool dark : {false, true}) {
            const QString look = dark ? "dark" : "light";
            start(QString(), dark);
            RoomEditScreen *editor = openEditor();
            QTest::mouseClick(editor->designPicker()->swatch(3), Qt::LeftButton);
            QTest::mouseClick(editor->designPicker()->chip("circle"), Qt::LeftButton);
            QTest::qWait(200);
            QVERIFY(m_nav->grab().save(QDir(dir).filePath("room_edit_" + look + ".png")));
            // Pops the editor without saving, so the notice screen opens over the home page.
            m_nav->pop();
            // The notice is set through the provider before the push, so the new screen's room()
            // carries it.
            await(m_rooms->updateRoomNotice(m_room, "매주 월요일 9시 회의\n자료는 전날까지 올려 주세요."));
            m_nav->push(new RoomNoticeScreen(room(), m_rooms.get()));
            QTest::qWait(200);
            QVERIFY(m_nav->grab().save(QDir(dir).filePath("room_notice_" + look + ".png")));
            // Tears down in cleanup order and makes a new profile, so the next theme's start
            // begins from an empty store. The last profile is left for cleanup to reset.
            m_nav.reset();
            m_rooms.reset();
            m_profile.reset();
            m_profile = std::make_unique<TestProfile>();
        }
    }
};

QTEST_MAIN(TestRoomEditScreen)
#include "tst_room_edit_screen.moc"
