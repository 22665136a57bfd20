// Parsing JSON from outside: depth is limited, errors are readable, and what fits is read whole.
#include "core/JsonInput.h"

#include <QtTest/QtTest>

class TestJsonInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesOrSaysWhy_data();
    void parsesOrSaysWhy();
    void failureLeavesNoHalfDocument();
};

void TestJsonInput::parsesOrSaysWhy_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<unsigned>("maxDepth");
    QTest::addColumn<QString>("error"); // empty: parsed

    // Builds depth levels around a 1 or inner; an object level is the 5 bytes of {"a":, so 65
    // object levels fail at offset 64 * 5 = 320, while 65 array levels fail at 64.
    const auto nested = [](int depth, char open, char close, const QByteArray &inner = QByteArray()) {
        QByteArray out;
        for (int i = 0; i < depth; ++i)
            out += open == '{' ? QByteArray("{\"a\":") : QByteArray(1, open);
        out += inner.isEmpty() ? QByteArray("1") : inner;
        out += QByteArray(depth, close);
        return out;
    };
    QTest::newRow("an object") << QByteArray(R"({"a":[1,"b",null,true,{"c":2.5}]})") << 64u << QString();
    QTest::newRow("with a byte order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}") << 64u << QString();
    // Exactly 64 levels parse with a limit of 64, so the limit is inclusive.
    QTest::newRow("arrays at the limit") << nested(64, '[', ']') << 64u << QString();
    QTest::newRow("arrays one past the limit")
        << nested(65, '[', ']') << 64u << QStringLiteral("nested deeper than 64 levels (offset 64)");
    QTest::newRow("objects one past the limit")
        << nested(65, '{', '}') << 64u << QStringLiteral("nested deeper than 64 levels (offset 320)");
    // Three levels with a limit of 2 fail at the third opening bracket, offset 2.
    QTest::newRow("a smaller limit") << nested(3, '[', ']') << 2u
                                     << QStringLiteral("nested deeper than 2 levels (offset 2)");
    // 200,000 opening brackets with no closing ones fail at the depth limit, at offset 64, before
    // the end of the input is reached.
    QTest::newRow("200,000 open [") << QByteArray(200000, '[') << 64u
                                    << QStringLiteral("nested deeper than 64 levels (offset 64)");
    QTest::newRow("200,000 closed levels")
        << nested(200000, '[', ']') << 64u << QStringLiteral("nested deeper than 64 levels (offset 64)");
    QTest::newRow("not JSON") << QByteArray("<html>") << 64u << QStringLiteral("Invalid value. (offset 0)");
    QTest::newRow("cut short") << QByteArray(R"({"a":)") << 64u
                               << QStringLiteral("Invalid value. (offset 5)");
    // Empty input is an error, not an empty document.
    QTest::newRow("empty") << QByteArray() << 64u << QStringLiteral("The document is empty. (offset 0)");
    QTest::newRow("trailing bytes") << QByteArray("{} x") << 64u
                                    << QStringLiteral(
                                           "The document root must not be followed by other values. "
                                           "(offset 3)");
}

void TestJsonInput::parsesOrSaysWhy()
{
    QFETCH(QByteArray, json);
    QFETCH(unsigned, maxDepth);
    QFETCH(QString, error);

    rapidjson::Document doc;
    QString why;
    const bool ok = JsonInput::parse(doc, json, &why, maxDepth);
    QCOMPARE(ok, error.isEmpty());
    QCOMPARE(why, error);
    // A successful parse leaves an object or an array at the root.
    if (ok)
        QVERIFY(doc.IsObject() || doc.IsArray());
}

void TestJsonInput::failureLeavesNoHalfDocument()
{
    rapidjson::Document doc;
    QVERIFY(JsonInput::parse(doc, QByteArray(R"({"kept":1})")));
    QVERIFY(doc.HasMember("kept"));
    QVERIFY(!JsonInput::parse(doc, QByteArray(R"({"a":[1,2,)")));
    // A failed parse leaves doc null rather than keeping the earlier object or a partial one.
    QVERIFY(doc.IsNull());
}

QTEST_MAIN(TestJsonInput)
#include "tst_json_input.moc"
