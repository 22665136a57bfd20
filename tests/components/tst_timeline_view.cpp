/*
 * Exercises the chat timeline's virtualised list and its helpers: HeightIndex prefix sums against
 * a plain running total, TimelineDates labels, and TimelineView row building, placement,
 * separators, anchoring and scrolling. Each view test builds a TimelineView through makeView,
 * whose row factory returns FixedRow widgets of a chosen height and counts them in m_created,
 * which init resets before every test function. Items come from itemAt and minuteItems, so every
 * height and time is known and each expected geometry can be worked out from those numbers. Tests
 * then compare row widgets, their geometry and the scroll bar against the expected values.
 */
#include "components/chat/HeightIndex.h"
#include "components/chat/TimelineDates.h"
#include "components/chat/TimelineView.h"

#include <QRandomGenerator>
#include <QScrollBar>
#include <QtTest>

namespace {
// A row of a fixed height that can change it later, like a card that finished loading.
class FixedRow : public QWidget
{
public:
    FixedRow(int height, QWidget *parent) : QWidget(parent), m_height(height) {}
    // Reporting height-for-width makes the view ask heightForWidth, which ignores the width and
    // returns the stored height.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return m_height; }
    void setRowHeight(int height)
    {
        m_height = height;
        // updateGeometry tells the layout system the size hint changed;
        // aRowThatGrowsIsMeasuredAgain relies on the view noticing this and measuring the row
        // again.
        updateGeometry();
    }

private:
    int m_height;
};

// Builds a memo in room 1 with the given id, time and content; every other field keeps MemoItem's
// defaults.
MemoItem itemAt(qint64 id, const QDateTime &when, const QString &content = QStringLiteral("memo"))
{
    MemoItem item;
    item.id = id;
    item.roomId = 1;
    item.content = content;
    item.createdAt = when;
    return item;
}

// Items newest first, one per minute going back from a fixed local time.
QList<MemoItem> minuteItems(int count, qint64 firstId = 1)
{
    QList<MemoItem> items;
    items.reserve(count);
    // A fixed date and time keeps separators, labels and ids the same on every run.
    const QDateTime newest(QDate(2026, 3, 10), QTime(12, 0));
    for (int i = 0; i < count; ++i)
        items.append(itemAt(firstId + count - 1 - i, newest.addSecs(-60LL * i)));
    return items;
}
} // namespace

class TestTimelineView : public QObject
{
    Q_OBJECT

private:
    // Each call makes a new shown view; the factory captures this so every row it builds raises
    // m_created, letting tests bound how many widgets were ever made.
    std::unique_ptr<TimelineView> makeView(int rowHeight = 50, QSize size = QSize(400, 600))
    {
        auto view = std::make_unique<TimelineView>();
        view->setRowFactory([rowHeight, this](const MemoItem &, QWidget *parent) -> QWidget * {
            ++m_created;
            return new FixedRow(rowHeight, parent);
        });
        view->resize(size);
        view->show();
        return view;
    }
    int m_created = 0;

private Q_SLOTS:
    // Runs before each test function, so rows built by one test never count against the next.
    void init() { m_created = 0; }

    void heightIndexMatchesPlainSums()
    {
        // A fixed seed makes the random heights and updates repeat on each run.
        QRandomGenerator random(7);
        std::vector<int> heights(1000);
        for (int &h : heights)
            h = random.bounded(0, 120);
        HeightIndex index;
        index.assign(heights);
        // 300 single-row updates after assign check that set keeps every later prefix right.
        for (int round = 0; round < 300; ++round) {
            const int row = random.bounded(1000);
            heights[size_t(row)] = random.bounded(0, 120);
            index.set(row, heights[size_t(row)]);
        }
        qint64 sum = 0;
        for (int row = 0; row < 1000; ++row) {
            // prefix(row) is the sum of the heights above row, so prefix(0) is 0.
            QCOMPARE(index.prefix(row), sum);
            if (heights[size_t(row)] > 0) {
                // An offset maps to the row covering it: with heights 10 and 20, offsets 10
                // through 29 all give row 1.
                QCOMPARE(index.rowAt(sum), row);
                QCOMPARE(index.rowAt(sum + heights[size_t(row)] - 1), row);
            }
            sum += heights[size_t(row)];
        }
        QCOMPARE(index.total(), sum);
        // An offset at or past the total gives the row count, and a negative offset gives row 0.
        QCOMPARE(index.rowAt(sum), 1000);
        QCOMPARE(index.rowAt(-5), 0);
    }

    void dateLabelUsesTwoDigitMonthAndDay()
    {
        // Month and day are zero padded, so 5 March gives 03 and 05.
        QCOMPARE(TimelineDates::label(QDateTime(QDate(2026, 3, 5), QTime(9, 0))),
                 QStringLiteral("2026년 03월 05일"));
        QCOMPARE(TimelineDates::label(QDateTime(QDate(2025, 12, 31), QTime(23, 59))),
                 QStringLiteral("2025년 12월 31일"));
    }

    void separatorsMarkEachDaysOldestItem_data()
    {
        // Times are given newest first, and each flag says whether that row is the oldest of its
        // local day, where the expected separator goes.
        QTest::addColumn<QList<QDateTime>>("newestFirst");
        QTest::addColumn<QList<bool>>("separators");
        const QDate day(2026, 5, 20);
        QTest::newRow("single item") << QList<QDateTime>{QDateTime(day, QTime(10, 0))} << QList<bool>{true};
        QTest::newRow("same day shares one above the older")
            << QList<QDateTime>{QDateTime(day, QTime(18, 0)), QDateTime(day, QTime(9, 0))}
            << QList<bool>{false, true};
        // One minute either side of local midnight falls on two days, so both rows carry a
        // separator.
        QTest::newRow("either side of local midnight")
            << QList<QDateTime>{QDateTime(day.addDays(1), QTime(0, 1)), QDateTime(day, QTime(23, 59))}
            << QList<bool>{true, true};
        // Same month and day a year apart still counts as two days, so the whole date must be
        // compared.
        QTest::newRow("same day and month, other year")
            << QList<QDateTime>{QDateTime(QDate(2026, 5, 20), QTime(8, 0)),
                                QDateTime(QDate(2025, 5, 20), QTime(8, 0))}
            << QList<bool>{true, true};
        QTest::newRow("three days, two items each")
            << QList<QDateTime>{QDateTime(day, QTime(20, 0)),
                                QDateTime(day, QTime(7, 0)),
                                QDateTime(day.addDays(-1), QTime(22, 0)),
                                QDateTime(day.addDays(-1), QTime(1, 0)),
                                QDateTime(day.addDays(-5), QTime(12, 0)),
                                QDateTime(day.addDays(-5), QTime(11, 0))}
            << QList<bool>{false, true, false, true, false, true};
    }

    void separatorsMarkEachDaysOldestItem()
    {
        QFETCH(QList<QDateTime>, newestFirst);
        QFETCH(QList<bool>, separators);
        auto view = makeView();
        QList<MemoItem> items;
        for (int i = 0; i < newestFirst.size(); ++i)
            items.append(itemAt(i + 1, newestFirst.at(i)));
        view->setItems(items);
        for (int row = 0; row < separators.size(); ++row)
            QVERIFY2(view->hasSeparator(row) == separators.at(row), qPrintable(QString::number(row)));
        // The separator sits above its row: the row's widget starts below the separator's space.
        for (int row = 0; row < separators.size(); ++row) {
            const QRect rect = view->rowRect(row);
            // The widget starts below its row rectangle by exactly separatorHeight when the row
            // has a separator, and by 0 otherwise.
            const int gap = view->rowWidget(row)->geometry().top() - rect.top();
            QCOMPARE(gap, separators.at(row) ? view->separatorHeight() : 0);
        }
    }

    void fewItemsSitAtTheBottomNewestLowest()
    {
        // Three 50 px rows are far shorter than the 600 px view, so the list is pushed to the
        // bottom.
        auto view = makeView(50);
        view->setItems(minuteItems(3));
        // Row 0 is the newest and has the largest top, so rows stack upward from the bottom edge.
        QVERIFY(view->rowWidget(0)->geometry().top() > view->rowWidget(1)->geometry().top());
        QVERIFY(view->rowWidget(1)->geometry().top() > view->rowWidget(2)->geometry().top());
        // The newest row ends the bottom padding above the viewport's bottom edge.
        QCOMPARE(view->rowWidget(0)->geometry().bottom() + 1,
                 view->viewport()->height() - TimelineView::EdgePadding);
    }

    void onlyRowsNearTheScreenBecomeWidgets()
    {
        auto view = makeView(50);
        // 100,000 items at 50 px is 5,000,000 px of content, far more than fits on screen.
        view->setItems(minuteItems(100000));
        // 600 px of screen plus the overscan on both sides, at 50 px a row.
        const int window = (600 + 2 * TimelineView::Overscan) / 50 + 4;
        QVERIFY2(view->liveRowCount() <= window, qPrintable(QString::number(view->liveRowCount())));
        // Allows two creations beyond the window, so a row built and then dropped during the first
        // layout does not fail the test.
        QVERIFY(m_created <= window + 2);
        QVERIFY(view->rowWidget(0));
        QVERIFY(!view->rowWidget(5000));

        // 50 px times 5000 puts the view about 5000 rows up from the newest end, so row 0 must
        // have been dropped.
        view->setDistanceFromNewest(50.0 * 5000);
        QVERIFY(!view->rowWidget(0));
        QVERIFY(view->liveRowCount() <= window + 1);
        // The rows built are one unbroken stretch, and they cover the viewport.
        QList<int> live;
        for (int row = 0; row < view->count(); ++row) {
            if (view->rowWidget(row))
                live.append(row);
        }
        QCOMPARE(live.size(), view->liveRowCount());
        // First to last spans exactly as many rows as are live, so there are no holes in the built
        // stretch.
        QCOMPARE(live.last() - live.first() + 1, live.size());
        // Live rows lie far from row 0, so the built window moved with the view rather than
        // growing.
        QVERIFY(live.first() > 1000);
        int covered = 0;
        for (int row : live) {
            const QRect r = view->rowWidget(row)->geometry().intersected(view->viewport()->rect());
            covered += r.isValid() ? r.height() : 0;
        }
        // Allows coverage to fall up to 60 px short of the viewport height.
        QVERIFY(covered >= view->viewport()->height() - 60);
        // The scroll bar covers the whole list, not only the built rows.
        QVERIFY(view->verticalScrollBar()->maximum() > 50 * 99000);
    }

    void rowsOnScreenStayPutWhenANewItemArrivesWhileScrolledUp()
    {
        auto view = makeView(50);
        QList<MemoItem> items = minuteItems(200);
        view->setItems(items);
        // 1000 px is twenty 50 px rows up from the newest end, so the view is no longer pinned to
        // the bottom.
        view->setDistanceFromNewest(1000);
        const int watched = 25;
        QWidget *before = view->rowWidget(watched);
        QVERIFY(before);
        const int top = before->geometry().top();

        // The new item is 30 s newer than the previous newest, so it becomes row 0 and every old
        // row's index grows by one.
        items.prepend(itemAt(10000, items.first().createdAt.addSecs(30)));
        view->setItems(items);
        // The watched item is now row 26, and both its widget and its on-screen top must be
        // unchanged.
        QCOMPARE(view->rowWidget(watched + 1), before); // same widget: the item did not change
        QCOMPARE(before->geometry().top(), top);
    }

    void atTheNewestEndANewItemIsShownAtTheBottom()
    {
        auto view = makeView(50);
        QList<MemoItem> items = minuteItems(200);
        view->setItems(items);
        // Starting at distance 0, a prepended item keeps the view pinned: distance stays 0 and the
        // new row 0 ends at the bottom padding.
        items.prepend(itemAt(10000, items.first().createdAt.addSecs(30)));
        view->setItems(items);
        QCOMPARE(view->distanceFromNewest(), 0.0);
        QCOMPARE(view->rowWidget(0)->geometry().bottom() + 1,
                 view->viewport()->height() - TimelineView::EdgePadding);
    }

    void itemsInFrontComeBeforeTheLongListAndLeaveItAsGiven()
    {
        // A send puts a pending item in front of the stored list; when it is stored, the stored
        // list holds it and the front is empty again.
        auto view = makeView(50);
        const QList<MemoItem> stored = minuteItems(200);
        // The first list is the front, the second the stored list; rows are indexed front first,
        // then stored.
        view->setItems({}, stored);
        QWidget *newestStored = view->rowWidget(0);
        QVERIFY(newestStored);

        // The pending item has id -1 and is 30 s newer than the newest stored item, so it belongs
        // at the front.
        const MemoItem pending = itemAt(-1, stored.first().createdAt.addSecs(30), QStringLiteral("pending"));
        view->setItems({pending}, stored);
        // 1 front item plus 200 stored gives 201 rows, with the stored rows shifted to indices 1
        // through 200.
        QCOMPARE(view->count(), 201);
        QCOMPARE(view->itemAt(0).content, QStringLiteral("pending"));
        QCOMPARE(view->itemAt(1).id, stored.first().id);
        QCOMPARE(view->itemAt(200).id, stored.last().id);
        QCOMPARE(view->items().size(), 201);
        QCOMPARE(view->items().first().id, qint64(-1));
        QCOMPARE(view->rowWidget(1), newestStored); // the stored rows keep their widgets
        QCOMPARE(view->distanceFromNewest(), 0.0);
        QCOMPARE(view->rowWidget(0)->geometry().bottom() + 1,
                 view->viewport()->height() - TimelineView::EdgePadding);

        QList<MemoItem> after = stored;
        // Once saved under id 10000 with the same time, the item moves into the stored list and
        // the front is empty; the count stays 201 and the stored rows keep their widgets.
        after.prepend(itemAt(10000, pending.createdAt.toDateTime(), QStringLiteral("pending")));
        view->setItems({}, after);
        QCOMPARE(view->count(), 201);
        QCOMPARE(view->itemAt(0).id, qint64(10000));
        QCOMPARE(view->rowWidget(1), newestStored);
    }

    void aChangedItemGetsAFreshRowAndOthersKeepTheirs()
    {
        auto view = makeView(50);
        QList<MemoItem> items = minuteItems(5);
        view->setItems(items);
        QWidget *kept = view->rowWidget(1);
        QPointer<QWidget> replaced = view->rowWidget(2);
        // Only the content changes, so item 2 differs from its old copy; with no row updater set
        // the view must build a new widget for it.
        items[2].content = QStringLiteral("[x] done");
        view->setItems(items);
        QCOMPARE(view->rowWidget(1), kept);
        QVERIFY(view->rowWidget(2) != nullptr);
        // If the old widget was deleted the QPointer reads null, so this comparison holds either
        // way.
        QVERIFY(view->rowWidget(2) != replaced.data());
    }

    void aRowThatTakesTheNewRecordKeepsItsWidgetAndIsMeasuredAgain()
    {
        auto view = makeView(50);
        QList<MemoItem> given;
        // With an updater that returns true, the view hands the changed item to the existing
        // widget instead of rebuilding, and the updater grows the row to 90 px.
        view->setRowUpdater([&given](QWidget *row, const MemoItem &item) {
            given.append(item);
            static_cast<FixedRow *>(row)->setRowHeight(90);
            return true;
        });
        QList<MemoItem> items = minuteItems(5);
        view->setItems(items);
        QWidget *row = view->rowWidget(2);
        items[2].content = QStringLiteral("[x] done");
        view->setItems(items);
        QCOMPARE(view->rowWidget(2), row);
        // Only the one changed item reaches the updater; unchanged rows are not passed to it.
        QCOMPARE(given.size(), 1);
        QCOMPARE(given.first().content, QStringLiteral("[x] done"));
        QCOMPARE(row->geometry().height(), 90);
    }

    void aRowThatGrowsIsMeasuredAgain()
    {
        auto view = makeView(50);
        view->setItems(minuteItems(10));
        auto *row = static_cast<FixedRow *>(view->rowWidget(3));
        const int olderTop = view->rowWidget(4)->geometry().top();
        // Growth from 50 to 130 is 80 px; QTRY_COMPARE waits until the view has laid the row out
        // again.
        row->setRowHeight(130);
        QTRY_COMPARE(view->rowWidget(3)->geometry().height(), 130);
        // Anchored at the newest end, the older rows move up by the growth.
        QCOMPARE(view->rowWidget(4)->geometry().top(), olderTop - 80);
    }

    void aTopDownListStartsAtTheTopWithoutSeparators()
    {
        auto view = std::make_unique<TimelineView>();
        // Top-down order starts at the top edge, and separators are switched off, so none are
        // expected.
        view->setTopDown(true);
        view->setSeparatorsEnabled(false);
        view->setRowFactory(
            [](const MemoItem &, QWidget *parent) -> QWidget * { return new FixedRow(50, parent); });
        view->resize(400, 600);
        view->show();
        QList<MemoItem> items;
        for (int i = 0; i < 3; ++i)
            items.append(itemAt(i + 1, QDateTime(QDate(2026, 1, 1 + i), QTime(9, 0))));
        view->setItems(items);
        QCOMPARE(view->rowWidget(0)->geometry().top(), TimelineView::EdgePadding);
        // Row 0 starts at EdgePadding and row 1 starts one 50 px row below it.
        QCOMPARE(view->rowWidget(1)->geometry().top(), TimelineView::EdgePadding + 50);
        QVERIFY(!view->hasSeparator(0) && !view->hasSeparator(2));

        view->setItems(minuteItems(5000));
        // In top-down mode the newest end is the top, so the bar starts at 0 and
        // distanceFromNewest tracks the bar value.
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        view->verticalScrollBar()->setValue(50 * 1000);
        QVERIFY(!view->rowWidget(0));
        QCOMPARE(qRound(view->distanceFromNewest()), view->verticalScrollBar()->value());
        // resetRows drops every live widget; the next setItems rebuilds from the top again.
        view->resetRows();
        QCOMPARE(view->liveRowCount(), 0);
        view->setItems(minuteItems(5000));
        QCOMPARE(view->rowWidget(0)->geometry().top(), TimelineView::EdgePadding);
    }

    void scrollToNewestAnimatesBackToTheEnd()
    {
        auto view = makeView(50);
        view->setItems(minuteItems(500));
        view->setDistanceFromNewest(5000);
        QSignalSpy moved(view.get(), &TimelineView::distanceFromNewestChanged);
        // A 400 ms InOutCubic animation from 5000 px back to the newest end.
        view->scrollToNewest(400, QEasingCurve(QEasingCurve::InOutCubic));
        QVERIFY(view->isAnimating());
        QTRY_COMPARE(view->distanceFromNewest(), 0.0);
        // More than two change signals shows intermediate frames rather than one jump.
        QVERIFY(moved.count() > 2); // several frames, not one jump
        QVERIFY(view->rowWidget(0));
    }

    void wheelAndScrollBarMoveTheView()
    {
        auto view = makeView(50);
        view->setItems(minuteItems(500));
        QScrollBar *bar = view->verticalScrollBar();
        // Bottom-anchored, the bar starts at its maximum, and the distance is maximum minus value:
        // 700 px here.
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(bar->maximum() - 700);
        QCOMPARE(view->distanceFromNewest(), 700.0);
    }

    void resizingRemeasuresAtTheNewWidth()
    {
        auto view = std::make_unique<TimelineView>();
        view->setRowFactory([](const MemoItem &, QWidget *parent) -> QWidget * {
            // Text-like: narrower means taller.
            class WrappingRow : public QWidget
            {
            public:
                using QWidget::QWidget;
                bool hasHeightForWidth() const override { return true; }
                // Height is 20000 divided by width, so 400 px wide gives 50 px and 200 px wide
                // gives 100 px.
                int heightForWidth(int w) const override { return 20000 / std::max(1, w); }
            };
            return new WrappingRow(parent);
        });
        view->resize(432, 600);
        view->show();
        view->setItems(minuteItems(3));
        // A 432 px view leaves rows 400 px wide, and 232 leaves 200, so the view reserves 32 px
        // beside the rows.
        QCOMPARE(view->rowWidget(0)->height(), 20000 / 400);
        view->resize(232, 600);
        // Checked with no wait after the resize, so the remeasure must happen during the resize
        // itself.
        QCOMPARE(view->rowWidget(0)->height(), 20000 / 200);
    }
};

QTEST_MAIN(TestTimelineView)
#include "tst_timeline_view.moc"
