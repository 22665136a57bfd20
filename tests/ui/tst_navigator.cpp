// The page stack: each push() hears exactly its own page's result, also when several pages leave
// at once, when a page is deleted without a pop, and when the navigator itself goes.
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

    void aPageDeletedOrANavigatorGoneEndsTheWait()
    {
        auto nav = std::make_unique<Navigator>();
        nav->setHome(new QWidget);
        auto deleted = std::make_shared<Outcome>();
        auto popped = std::make_shared<Outcome>();
        auto left = std::make_shared<Outcome>();
        auto *page = new QWidget;
        watch(nav->push(page), deleted);
        delete page;
        QTRY_VERIFY(deleted->done);
        QVERIFY(!deleted->result.isValid());
        watch(nav->push(new QWidget), popped);
        watch(nav->push(new QWidget), left);
        // Popped but not yet deleted when the navigator goes.
        QVERIFY(nav->pop(42));
        nav.reset();
        QTRY_VERIFY(popped->done && left->done);
        QCOMPARE(popped->result.toInt(), 42);
        QVERIFY(!left->result.isValid());
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
