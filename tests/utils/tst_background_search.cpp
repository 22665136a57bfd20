// The search of a large room off the UI thread: the same answer as the plain filter, the first
// matches early, and a superseded query never delivers.
#include "utils/BackgroundSearch.h"
#include "utils/MemoSearch.h"

#include <QSignalSpy>
#include <QtTest>

// Lets a QList<MemoItem> be held in a QVariant, which is how QSignalSpy hands back the list
// argument of each recorded signal.
Q_DECLARE_METATYPE(QList<MemoItem>)

namespace {
// Builds a room of count memos with ids running down from count to 1; each i divisible by 3 (0, 3,
// 6, ...) gets "Apple 사과 i" and the rest "note i", so 6667 of 20000 memos hold the apple text.
QList<MemoItem> roomOf(int count)
{
    QList<MemoItem> items;
    for (int i = 0; i < count; ++i) {
        MemoItem item;
        item.id = count - i;
        item.roomId = 1;
        item.type = QStringLiteral("text");
        item.content = i % 3 == 0 ? QStringLiteral("Apple 사과 %1").arg(i) : QStringLiteral("note %1").arg(i);
        items.append(item);
    }
    return items;
}

QList<qint64> idsOf(const QList<MemoItem> &items)
{
    QList<qint64> ids;
    for (const MemoItem &i : items)
        ids << i.id;
    return ids;
}
} // namespace

class TestBackgroundSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registers the list type at run time so signals carrying it can be recorded by QSignalSpy and
    // queued across threads.
    void initTestCase() { qRegisterMetaType<QList<MemoItem>>(); }

    void findsWhatThePlainFilterFinds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("capital letters") << QStringLiteral("APPLE");
        QTest::newRow("hangul") << QStringLiteral("사과 1");
        QTest::newRow("a space") << QStringLiteral(" ");
        QTest::newRow("nothing") << QStringLiteral("zebra");
    }
    void findsWhatThePlainFilterFinds()
    {
        QFETCH(QString, query);
        const QList<MemoItem> items = roomOf(20000);
        BackgroundSearch search;
        QSignalSpy first(&search, &BackgroundSearch::firstResults);
        QSignalSpy done(&search, &BackgroundSearch::finished);
        // start returns a number for this query; finished carries that number as argument 0 and
        // the matches as argument 1, and firstResults has the same layout.
        const quint64 number = search.start(items, query);
        QTRY_COMPARE(done.size(), 1);
        // The plain filter is the reference answer: the same ids in the same order.
        const QList<MemoItem> expected = MemoSearch::filter(items, query);
        QCOMPARE(done.first().at(0).value<quint64>(), number);
        QCOMPARE(idsOf(done.first().at(1).value<QList<MemoItem>>()), idsOf(expected));
        // The first matches come once, ahead of the rest, when there are enough to fill a screen;
        // they are the head of the whole result.
        if (expected.size() > BackgroundSearch::FirstBatch) {
            QCOMPARE(first.size(), 1);
            const QList<MemoItem> head = first.first().at(1).value<QList<MemoItem>>();
            QCOMPARE(idsOf(head), idsOf(expected.mid(0, BackgroundSearch::FirstBatch)));
        } else {
            QCOMPARE(first.size(), 0);
        }
    }

    void aNewerQueryDropsTheOlder()
    {
        const QList<MemoItem> items = roomOf(200000);
        BackgroundSearch search;
        QSignalSpy first(&search, &BackgroundSearch::firstResults);
        QSignalSpy done(&search, &BackgroundSearch::finished);
        // Three queries are started back to back on 200000 memos, so only the last one's number
        // may ever appear in a signal.
        search.start(items, QStringLiteral("note"));
        search.start(items, QStringLiteral("apple"));
        const quint64 last = search.start(items, QStringLiteral("사과 7"));
        QTRY_COMPARE(done.size(), 1);
        // Waits a little longer, so a late finished from an older query would show up as a second
        // entry.
        QTest::qWait(100);
        QCOMPARE(done.size(), 1);
        for (const QList<QVariant> &signal : std::as_const(first))
            QCOMPARE(signal.at(0).value<quint64>(), last);
        QCOMPARE(done.first().at(0).value<quint64>(), last);
        QCOMPARE(idsOf(done.first().at(1).value<QList<MemoItem>>()),
                 idsOf(MemoSearch::filter(items, QStringLiteral("사과 7"))));

        // Cancelled: nothing arrives at all.
        search.start(items, QStringLiteral("note"));
        // cancel drops the running query; after the wait, finished still holds only the one entry
        // from before.
        search.cancel();
        QTest::qWait(300);
        QCOMPARE(done.size(), 1);
    }
};

QTEST_MAIN(TestBackgroundSearch)
#include "tst_background_search.moc"
