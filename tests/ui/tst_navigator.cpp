// The page stack: each push() hears exactly its own page's result, also when several pages leave at
// once; a page that goes without a pop, or with its navigator, resumes nobody.
#include "support/Await.h"
#include "ui/Navigator.h"

#include <QtTest>
#include <memory>

namespace {
// Records what a push() completed with; `done` stays false while it waits.
struct Outcome
{
    bool done = false;
    QVariant result;
};

QCoro::Task<> watch(QCoro::Task<QVariant> push, std::shared_ptr<Outcome> out)
{
    out->result = co_await std::move(push);
    out->done = true;
}
} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void severalPopsInARowReachEachPusherOnce()
    {
        Navigator nav;
        nav.setHome(new QWidget);
        auto first = std::make_shared<Outcome>();
        auto second = std::make_shared<Outcome>();
        auto third = std::make_shared<Outcome>();
        watch(nav.push(new QWidget), first);
        watch(nav.push(new QWidget), second);
        watch(nav.push(new QWidget), third);
        QCOMPARE(nav.count(), 4);
        // A deleted room closes every page above the list in one go.
        QVERIFY(nav.pop(QStringLiteral("top")));
        QVERIFY(nav.pop(QStringLiteral("middle")));
        QVERIFY(nav.pop(QStringLiteral("bottom")));
        QVERIFY(!nav.pop());
        QTRY_VERIFY(first->done && second->done && third->done);
        QCOMPARE(third->result.toString(), QStringLiteral("top"));
        QCOMPARE(second->result.toString(), QStringLiteral("middle"));
        QCOMPARE(first->result.toString(), QStringLiteral("bottom"));
        // Nothing arrives twice once the deleted pages are gone.
        QTest::qWait(50);
        QCOMPARE(first->result.toString(), QStringLiteral("bottom"));
    }

    void aPageThatGoesWithoutAPopLeavesItsPusherWaiting()
    {
        auto nav = std::make_unique<Navigator>();
        nav->setHome(new QWidget);
        auto deleted = std::make_shared<Outcome>();
        auto popped = std::make_shared<Outcome>();
        auto left = std::make_shared<Outcome>();
        auto *page = new QWidget;
        watch(nav->push(page), deleted);
        delete page;
        watch(nav->push(new QWidget), left);
        watch(nav->push(new QWidget), popped);
        // The top page is popped but not yet deleted when the navigator goes.
        QVERIFY(nav->pop(42));
        nav.reset();
        QTRY_VERIFY(popped->done);
        QCOMPARE(popped->result.toInt(), 42);
        // The others' owners may be gone with the navigator: they are not resumed.
        QTest::qWait(50);
        QVERIFY(!deleted->done);
        QVERIFY(!left->done);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
