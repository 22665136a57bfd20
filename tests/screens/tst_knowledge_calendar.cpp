// The knowledge calendar: day keys in local time, markers and the day's cards, the room tags, the
// range and paging of the month grid, the failure message, and the stats card that opens it.
#include "components/CalendarDayList.h"
#include "components/KnowledgeMonthGrid.h"
#include "components/KnowledgeStatsBrick.h"
#include "core/BuildSettings.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "platform/ExternalOpener.h"
#include "screens/ChatListScreen.h"
#include "screens/KnowledgeCalendarScreen.h"
#include "services/KnowledgeDayMap.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/MediaFixtures.h"
#include "support/SnackLog.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>
#include <ctime>

using StoreFixtures::db;
using StoreFixtures::makeRoom;

namespace {
// Adds an item at the given time and returns the new item's id.
qint64 addItemAt(qint64 roomId, const QString &content, const QDateTime &at)
{
    MemoItemsCompanion c = MemoItemsCompanion::insert(roomId, content);
    c.type = ItemType::Text;
    c.createdAt = at;
    return await(db().addItemCompanion(c));
}

QDateTime local(int y, int m, int d, int h, int min)
{
    // Wall-clock time in the process's zone, which initTestCase sets to Los Angeles.
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}
} // namespace

class TestKnowledgeCalendar : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<Navigator> m_nav;
    QPointer<KnowledgeCalendarScreen> m_screen;

    // Pass false to look at the screen while it is still loading; this also leaves time to attach
    // watchers such as SnackLog before the load ends.
    void open(bool waitForLoad = true)
    {
        m_nav = std::make_unique<Navigator>();
        m_nav->setHome(new QWidget);
        m_nav->resize(430, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        m_screen = new KnowledgeCalendarScreen;
        m_nav->push(m_screen);
        if (waitForLoad)
            QTRY_VERIFY_WITH_TIMEOUT(!m_screen->isLoading(), 10000);
    }
    void clickDay(QDate day)
    {
        KnowledgeMonthGrid *grid = m_screen->grid();
        // An invalid rectangle means the day is not in the shown grid. QVERIFY2 then prints which
        // day it was.
        const QRectF cell = grid->cellRect(day);
        QVERIFY2(cell.isValid(), qPrintable(day.toString()));
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center().toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Far from UTC, so that a day keyed by UTC instead of local time would show.
        qputenv("TZ", "America/Los_Angeles");
        // tzset makes the C runtime read the new TZ before any local time is converted.
        tzset();
    }
    void init() { m_profile = std::make_unique<TestProfile>(); }
    void cleanup()
    {
        m_nav.reset();
        m_profile.reset();
    }

    void itemsBelongToTheirLocalDay()
    {
        const qint64 room = makeRoom("하루");
        // 23:59 belongs to the 9th and midnight to the 10th, so two items fall on the 10th and one
        // on the 9th.
        addItemAt(room, "late", local(2025, 3, 9, 23, 59));
        addItemAt(room, "midnight", local(2025, 3, 10, 0, 0));
        addItemAt(room, "morning", local(2025, 3, 10, 9, 30));
        open();
        QCOMPARE(m_screen->eventCount(QDate(2025, 3, 9)), 1);
        QCOMPARE(m_screen->eventCount(QDate(2025, 3, 10)), 2);
        QCOMPARE(m_screen->eventCount(QDate(2025, 3, 11)), 0);
        // 23:59 PDT on 9 March is 06:59 UTC on the 10th. dayKey still gives the 9th, so it keys by
        // local day even for a UTC value.
        QCOMPARE(KnowledgeDayMap::dayKey(local(2025, 3, 9, 23, 59).toUTC()), QDate(2025, 3, 9));

        // The cards read for a selected day are the same day's.
        QSignalSpy shown(m_screen, &KnowledgeCalendarScreen::dayShown);
        // The card read is asynchronous; each selection is awaited through dayShown before reading
        // the day's items.
        m_screen->selectDay(QDate(2025, 3, 9), QDate(2025, 3, 9));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        const QList<MemoItem> ninth = m_screen->_getEventsForDay(QDate(2025, 3, 9));
        QCOMPARE(ninth.size(), 1);
        QCOMPARE(ninth.first().content, QString("late"));
        m_screen->selectDay(QDate(2025, 3, 10), QDate(2025, 3, 10));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 10000);
        QStringList tenth;
        for (const MemoItem &item : m_screen->_getEventsForDay(QDate(2025, 3, 10)))
            tenth << item.content;
        // Both of the 10th's items, oldest first.
        QCOMPARE(tenth, QStringList({"midnight", "morning"}));
    }

    // Counting by day caches each day's bounds: a day of 23 or 25 hours (the clock changes in Los
    // Angeles on 9 March and 2 November 2025) must still end at its own midnight.
    void dayCountsFollowLocalDaysAcrossClockChanges()
    {
        // Deliberately unsorted, with times on both sides of each clock change.
        const QList<QDateTime> times = {
            local(2025, 11, 2, 23, 30), local(2025, 3, 9, 23, 59),  local(2025, 11, 3, 0, 0),
            local(2025, 11, 2, 0, 0),   local(2025, 3, 9, 1, 59),   local(2025, 3, 9, 3, 0),
            local(2025, 3, 10, 0, 0),   local(2025, 11, 1, 23, 59), local(2025, 11, 2, 1, 30),
        };
        QList<qint64> secs;
        for (const QDateTime &t : times)
            secs << t.toSecsSinceEpoch();
        // One hour after the first 01:30 (PDT) is the repeated 01:30 (PST) of the same local day.
        secs << local(2025, 11, 2, 1, 30).toSecsSinceEpoch() + 3600; // the second 01:30 of that night
        const KnowledgeDayMap::Counts counts = KnowledgeDayMap::count(secs);
        // On 9 March, 01:59, 03:00 and 23:59 give 3, since 02:00–02:59 does not exist that night.
        // On 2 November, 00:00, both 01:30s and 23:30 give 4. 10 March, 1 November and 3 November
        // get 1 each.
        const KnowledgeDayMap::Counts expected = {{QDate(2025, 3, 9), 3},
                                                  {QDate(2025, 3, 10), 1},
                                                  {QDate(2025, 11, 1), 1},
                                                  {QDate(2025, 11, 2), 4},
                                                  {QDate(2025, 11, 3), 1}};
        QCOMPARE(counts, expected);
        // The night the clock goes back makes 2 November a 25-hour day.
        QCOMPARE(KnowledgeDayMap::bounds(QDate(2025, 11, 2)).second -
                     KnowledgeDayMap::bounds(QDate(2025, 11, 2)).first,
                 qint64(25 * 3600));
        // No timestamps give no counts.
        QVERIFY(KnowledgeDayMap::count({}).isEmpty());
    }

    void aBusyDayShowsThreeMarkersAndItsCards()
    {
        const qint64 room = makeRoom("독서");
        // Subtracting the day of the month and adding 3 lands on the 3rd. For example, on the
        // 17th: 17 − 17 + 3.
        const QDate day = QDate::currentDate().addDays(-QDate::currentDate().day() + 3); // 3rd of this month
        for (int i = 0; i < 5; ++i)
            addItemAt(room, QString("메모 %1 ").arg(i) + QString("긴 내용 ").repeated(30),
                      QDateTime(day, QTime(8 + i, 5 * i), Qt::LocalTime));
        const QDate quiet = day.addDays(1);
        addItemAt(room, "하나", QDateTime(quiet, QTime(12, 0), Qt::LocalTime));
        open();
        KnowledgeMonthGrid *grid = m_screen->grid();
        // Five items still show only three markers; a day with one item shows one.
        QCOMPARE(grid->markerCount(day), 3);
        QCOMPARE(grid->markerCount(quiet), 1);
        QCOMPARE(grid->markerCount(day.addDays(2)), 0);

        clickDay(day);
        QCOMPARE(m_screen->selectedDay(), day);
        // The count text is right at once, while the cards arrive later; hence the retry on the
        // body.
        QCOMPARE(m_screen->countText(), QString("5개"));
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->body(), KnowledgeCalendarScreen::Body::Cards, 10000);
        QCOMPARE(m_screen->findChild<QLabel *>("calendarCount")->text(), QString("5개"));
        QCOMPARE(m_screen->findChild<QLabel *>("calendarCaption")->text(),
                 day.toString("yyyy") + "년 " + day.toString("MM") + "월 " + day.toString("dd") + "일 기록");
        CalendarDayList *list = m_screen->dayList();
        QTRY_COMPARE(list->items().size(), 5);
        QCOMPARE(list->tagText(0), QString("독서"));
        // The first and last cards are the earliest and latest of the five.
        QCOMPARE(list->timeText(0), QString("08:00"));
        QCOMPARE(list->timeText(4), QString("12:20"));
        // A failed shot is tolerated only when no shot directory is set.
        QVERIFY(MediaFixtures::saveShot(*m_nav, "calendar_selected_day.png") ||
                qEnvironmentVariableIsEmpty("MIREL_SHOT_DIR"));

        // A day without items: the leaf and the words.
        clickDay(day.addDays(2));
        QCOMPARE(m_screen->body(), KnowledgeCalendarScreen::Body::Empty);
        QCOMPARE(m_screen->countText(), QString("0개"));
        QCOMPARE(m_screen->findChild<QLabel *>("calendarEmptyText")->text(),
                 QString("이날은 수확한 지식이 없습니다."));
        QVERIFY(MediaFixtures::saveShot(*m_nav, "calendar_empty_day.png") ||
                qEnvironmentVariableIsEmpty("MIREL_SHOT_DIR"));
    }

    void itemOfAGoneRoomIsTaggedUnknown()
    {
        const qint64 room = makeRoom("남은 방");
        const QDateTime at = QDateTime::currentDateTime();
        addItemAt(room, "있는 방", at);
        // A row whose room is gone (as a store written without foreign keys can hold).
        await(db().worker().run<void>([at](SqliteWorker &w) {
            w.db().exec("PRAGMA foreign_keys = OFF;");
            SQLite::Statement s(w.db(), "INSERT INTO memo_items (room_id, content, type, created_at) "
                                        "VALUES (987654, '고아', 'text', ?);");
            // created_at is bound as seconds since the epoch, one second after the kept item.
            s.bind(1, static_cast<int64_t>(at.toSecsSinceEpoch() + 1));
            s.exec();
            w.db().exec("PRAGMA foreign_keys = ON;");
        }));
        open();
        CalendarDayList *list = m_screen->dayList();
        // Both rows show on the list opened without picking a day.
        QCOMPARE(list->items().size(), 2);
        QStringList tags;
        for (int i = 0; i < 2; ++i)
            tags << list->items()[i].content + "|" + list->tagText(i);
        // Sorted because the two cards' order is not what is being checked.
        tags.sort();
        QCOMPARE(tags, QStringList({"고아|알 수 없는 방", "있는 방|남은 방"}));
    }

    void beforeLoadingNothingIsMarked()
    {
        const qint64 room = makeRoom("방");
        addItemAt(room, "오늘", QDateTime::currentDateTime());
        // Checked right after the push, before the load can finish.
        open(false);
        QVERIFY(m_screen->isLoading());
        QCOMPARE(m_screen->body(), KnowledgeCalendarScreen::Body::Loading);
        // No markers while loading, even for a day that has an item.
        QCOMPARE(m_screen->grid()->markerCount(QDate::currentDate()), 0);
        QTRY_VERIFY(!m_screen->isLoading());
        QCOMPARE(m_screen->grid()->markerCount(QDate::currentDate()), 1);
        QCOMPARE(m_screen->body(), KnowledgeCalendarScreen::Body::Cards);
    }

    void theRangeEndsCannotBePassed_data()
    {
        QTest::addColumn<QDate>("focus");
        QTest::addColumn<bool>("atStart");
        // The range starts in January 2020 and ends in December 2030; both ends are checked.
        QTest::newRow("January 2020") << QDate(2020, 1, 15) << true;
        QTest::newRow("December 2030") << QDate(2030, 12, 15) << false;
    }
    void theRangeEndsCannotBePassed()
    {
        QFETCH(QDate, focus);
        QFETCH(bool, atStart);
        open();
        KnowledgeMonthGrid *grid = m_screen->grid();
        grid->setFocusedDay(focus);
        // At the first month only forward is possible; at the last, only back.
        QCOMPARE(atStart ? grid->canGoBack() : grid->canGoForward(), false);
        QCOMPARE(atStart ? grid->canGoForward() : grid->canGoBack(), true);
        const QRectF arrow = atStart ? grid->previousArrowRect() : grid->nextArrowRect();
        // A click on the disabled arrow leaves the month as it was.
        QTest::mouseClick(grid, Qt::LeftButton, {}, arrow.center().toPoint());
        QCOMPARE(grid->focusedDay().month(), focus.month());
        QCOMPARE(grid->focusedDay().year(), focus.year());
        // The grey days of the month beyond the range do not take a tap.
        const QDate beyond = atStart ? QDate(2019, 12, 31) : QDate(2031, 1, 1);
        // The day beyond the range is drawn in the grid, so a click can reach it.
        QVERIFY(grid->cellRect(beyond).isValid());
        const QDate before = m_screen->selectedDay();
        clickDay(beyond);
        QCOMPARE(m_screen->selectedDay(), before);
        // Jumping past the end is held at the end.
        grid->setFocusedDay(atStart ? QDate(2015, 6, 1) : QDate(2040, 1, 1));
        // A focus set past either end is clamped to 1 January 2020 or 31 December 2030.
        QCOMPARE(grid->focusedDay(), atStart ? QDate(2020, 1, 1) : QDate(2030, 12, 31));
    }

    void monthsTurnWithArrowsWheelAndSwipe()
    {
        open();
        KnowledgeMonthGrid *grid = m_screen->grid();
        grid->setFocusedDay(QDate(2024, 5, 10));
        QCOMPARE(grid->monthTitle(), QString("2024년 5월"));
        // Sunday first: 1 May 2024 is a Wednesday, so the grid starts on Sunday 28 April.
        QCOMPARE(grid->gridStart(), QDate(2024, 4, 28));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->nextArrowRect().center().toPoint());
        // The next arrow focuses the first day of the next month.
        QCOMPARE(grid->focusedDay(), QDate(2024, 6, 1));
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->previousArrowRect().center().toPoint());
        QCOMPARE(grid->focusedDay().month(), 5);

        // A point below the header, over the day cells.
        const QPointF mid(grid->width() / 2.0, KnowledgeMonthGrid::HeaderHeight + 100);
        QWheelEvent down(mid, grid->mapToGlobal(mid), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        // A wheel turn downward (negative delta) goes to the next month.
        QApplication::sendEvent(grid, &down);
        QCOMPARE(grid->focusedDay().month(), 6);

        // A swipe to the left turns to the next month, to the right back.
        QTest::mousePress(grid, Qt::LeftButton, {}, mid.toPoint());
        // A mostly horizontal drag of 120 pixels with a small vertical drift counts as a swipe.
        QTest::mouseRelease(grid, Qt::LeftButton, {}, (mid + QPointF(-120, 8)).toPoint());
        QCOMPARE(grid->focusedDay().month(), 7);
        QTest::mousePress(grid, Qt::LeftButton, {}, mid.toPoint());
        QTest::mouseRelease(grid, Qt::LeftButton, {}, (mid + QPointF(120, -8)).toPoint());
        QCOMPARE(grid->focusedDay().month(), 6);

        // A grey day of the next month selects it and turns the page to it.
        const QDate nextMonthDay(2024, 7, 1);
        clickDay(nextMonthDay);
        QCOMPARE(m_screen->selectedDay(), nextMonthDay);
        // The grid's focus and the screen's focused day both follow the selected grey day.
        QCOMPARE(grid->focusedDay(), nextMonthDay);
        QCOMPARE(m_screen->focusedDay(), nextMonthDay);
    }

    void aFailedLoadSaysSo()
    {
        // A store file that is not a database: the reads fail.
        QFile file(db().databasePath());
        // The database file is overwritten with 4096 'x' bytes, so the store cannot be read as a
        // database.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        open(false);
        // Attached before the load ends, so the failure message is caught.
        const SnackLog snacks(m_nav.get());
        // A long timeout for the failing reads to give up.
        QTRY_VERIFY_WITH_TIMEOUT(!m_screen->isLoading(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(snacks.texts(), QStringList{"기록을 불러오지 못했습니다."}, 10000);
        QCOMPARE(m_screen->body(), KnowledgeCalendarScreen::Body::Empty);
    }

    void theStatsCardOpensTheCalendar()
    {
        // The update manifest points at a local port with nothing behind it. ExternalOpener is
        // replaced by a handler that reports success without opening anything, so the home screen
        // starts with nothing leaving the test.
        BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl, "http://127.0.0.1:9/none.json");
        ExternalOpener::setHandlerForTesting([](const QUrl &) { return true; });
        RoomProvider rooms;
        QVERIFY(QTest::qWaitFor([&rooms]() { return rooms.isReady(); }, 10000));
        m_nav = std::make_unique<Navigator>();
        // A real home screen is used, so the calendar is reached the way a user reaches it.
        auto *home = new ChatListScreen(&rooms, m_nav.get());
        m_nav->setHome(home);
        m_nav->resize(430, 900);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        auto *stats = home->findChild<KnowledgeStatsBrick *>();
        QVERIFY(stats);
        // A click on the stats card pushes the calendar over home.
        QTest::mouseClick(stats, Qt::LeftButton, {}, stats->rect().center());
        QTRY_COMPARE(m_nav->count(), 2);
        auto *calendar = qobject_cast<KnowledgeCalendarScreen *>(m_nav->currentPage());
        QVERIFY(calendar);
        QTRY_VERIFY(!calendar->isLoading());
        // The default rooms' seed messages were written today.
        QVERIFY(calendar->grid()->markerCount(QDate::currentDate()) > 0);
        // The navigator and its pages go before the stack-held provider they were built on. The
        // opener handler is put back afterwards.
        m_nav.reset();
        ExternalOpener::setHandlerForTesting({});
    }
};

QTEST_MAIN(TestKnowledgeCalendar)
#include "tst_knowledge_calendar.moc"
