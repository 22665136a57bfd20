// The one-pointer optional text of the store's records: it must compare, copy and convert exactly as
// the std::optional<QString> it stands in for, and a shared text must outlive every copy but the last.
#include "core/OptionalText.h"
#include "database/MemoItem.h"

#include <QtTest>
#include <thread>

class TestOptionalText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void comparesAsTheOptionalItStandsFor_data()
    {
        QTest::addColumn<std::optional<QString>>("a");
        QTest::addColumn<std::optional<QString>>("b");
        const std::optional<QString> none;
        QTest::newRow("both absent") << none << none;
        QTest::newRow("absent and empty") << none << std::optional<QString>(QString());
        QTest::newRow("empty and empty")
            << std::optional<QString>(QString()) << std::optional<QString>(QString());
        QTest::newRow("same text") << std::optional<QString>("👍,🔥") << std::optional<QString>("👍,🔥");
        QTest::newRow("other text") << std::optional<QString>("a") << std::optional<QString>("b");
        QTest::newRow("text and absent") << std::optional<QString>("a") << none;
    }
    void comparesAsTheOptionalItStandsFor()
    {
        QFETCH(std::optional<QString>, a);
        QFETCH(std::optional<QString>, b);
        const OptionalText ta(a);
        const OptionalText tb(b);
        QCOMPARE(ta == tb, a == b);
        QCOMPARE(ta == b, a == b);
        QCOMPARE(ta != tb, a != b);
        QCOMPARE(ta.has_value(), a.has_value());
        QCOMPARE(ta == std::nullopt, !a.has_value());
        QCOMPARE(ta.toOptional(), a);
        QCOMPARE(std::optional<QString>(ta), a);
        QCOMPARE(ta.value_or("fallback"), a.value_or("fallback"));
        if (a)
            QCOMPARE(*ta, *a);
        else
            QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, ta.value());
    }

    void copiesShareTheTextAndTheLastOneFreesIt()
    {
        auto *original = new MemoItem;
        original->metadata = QString("{\"fileName\":\"보고서.pdf\"}");
        original->thumbnailPath = QString("/thumbs/a.jpg");
        MemoItem copy = *original;
        QCOMPARE(&*copy.metadata, &*original->metadata); // shared, not copied
        delete original;
        QCOMPARE(*copy.metadata, QString("{\"fileName\":\"보고서.pdf\"}"));

        // Reassigning or resetting one copy leaves the others as they were.
        MemoItem other = copy;
        other.metadata = QString("{}");
        other.thumbnailPath.reset();
        QCOMPARE(*copy.metadata, QString("{\"fileName\":\"보고서.pdf\"}"));
        QCOMPARE(*copy.thumbnailPath, QString("/thumbs/a.jpg"));
        QVERIFY(!other.thumbnailPath.has_value());
        QVERIFY(copy != other);

        // Copies made and dropped on two threads at once: the count stays right (a sanitizer build
        // reports a lost or doubled release).
        QList<MemoItem> list(1000, copy);
        auto churn = [&list]() {
            for (int round = 0; round < 50; ++round) {
                QList<MemoItem> mine = list;
                mine.detach();
            }
        };
        std::thread a(churn);
        std::thread b(churn);
        a.join();
        b.join();
        QCOMPARE(*list.last().metadata, *copy.metadata);
    }
};

QTEST_GUILESS_MAIN(TestOptionalText)
#include "tst_optional_text.moc"
