/*
 * Table-driven tests for UrlUtil. cleanUrl must remove the si and feature query keys only when the
 * host is YouTube, leave every other character as given, and throw UrlFormatError for an address
 * that cannot be parsed. extractFirstUrl must return the first http or https address with a dotted
 * host, cleaned the same way, or an empty optional when the text has none.
 */
#include "utils/UrlFormatError.h"
#include "utils/UrlUtil.h"

#include <QtTest>
#include <optional>

class TestUrlUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanUrl_data();
    void cleanUrl();
    void cleanUrl_raisesForAnUnparsableAddress_data();
    void cleanUrl_raisesForAnUnparsableAddress();
    void extractFirstUrl_data();
    void extractFirstUrl();
};

void TestUrlUtil::cleanUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("short link with only si") << "https://youtu.be/dQw4w9WgXcQ?si=Ab12Cd34"
                                             << "https://youtu.be/dQw4w9WgXcQ";
    QTest::newRow("watch with v and si") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&si=Ab12Cd34"
                                         << "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
    // si and feature are dropped wherever they stand, and the pairs t, v and list keep their
    // original order.
    QTest::newRow("others keep their order")
        << "https://www.youtube.com/watch?si=a&t=42&feature=share&v=dQw4w9WgXcQ&list=PL1"
        << "https://www.youtube.com/watch?t=42&v=dQw4w9WgXcQ&list=PL1";
    // Removing the only key also drops the question mark, but the fragment stays.
    QTest::newRow("fragment kept without query") << "https://youtu.be/dQw4w9WgXcQ?si=x#t=10"
                                                 << "https://youtu.be/dQw4w9WgXcQ#t=10";
    // Subdomains count as YouTube, and an emptied query leaves no trailing question mark.
    QTest::newRow("subdomain with only feature") << "https://m.youtube.com/watch?feature=share"
                                                 << "https://m.youtube.com/watch";
    // Percent escapes are not decoded again, and a key without a value passes through unchanged.
    QTest::newRow("encoded values survive")
        << "https://www.youtube.com/results?search_query=caf%C3%A9+a%26b&si=1&flag"
        << "https://www.youtube.com/results?search_query=caf%C3%A9+a%26b&flag";
    QTest::newRow("youtube without tracking keys") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5"
                                                   << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5";
    // On other hosts, the capital letters in the host, the tracking keys and the lowercase escape
    // are all left untouched.
    QTest::newRow("other site unchanged, parameters and all")
        << "https://Example.com/page?si=1&feature=2&b=%7e"
        << "https://Example.com/page?si=1&feature=2&b=%7e";
    // Only the host decides, so youtube.com in the path does not trigger cleaning.
    QTest::newRow("youtube named only in the path") << "https://example.com/youtube.com/watch?si=1"
                                                    << "https://example.com/youtube.com/watch?si=1";
    QTest::newRow("no question mark") << "https://youtu.be/dQw4w9WgXcQ"
                                      << "https://youtu.be/dQw4w9WgXcQ";
    // Text with no question mark comes back unchanged even when it is not an address.
    QTest::newRow("not an address, no question mark") << "just words : ["
                                                      << "just words : [";
}

void TestUrlUtil::cleanUrl()
{
    QFETCH(QString, address);
    QFETCH(QString, cleaned);

    QCOMPARE(UrlUtil::cleanUrl(address), cleaned);
}

void TestUrlUtil::cleanUrl_raisesForAnUnparsableAddress_data()
{
    QTest::addColumn<QString>("address");

    // Each of these rows must raise the exception rather than return a string.
    QTest::newRow("port is not a number") << "https://www.youtube.com:abc/watch?v=dQw4w9WgXcQ&si=1";
    QTest::newRow("unclosed IPv6 host") << "http://[::1/watch?si=1";
    QTest::newRow("space in the scheme") << "ht tp://youtu.be/x?si=1";
}

void TestUrlUtil::cleanUrl_raisesForAnUnparsableAddress()
{
    QFETCH(QString, address);

    QVERIFY_THROWS_EXCEPTION(UrlFormatError, UrlUtil::cleanUrl(address));
}

void TestUrlUtil::extractFirstUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("url");

    QTest::newRow("two addresses, first wins")
        << "read https://first.example.com/a then https://second.example.com/b"
        << std::optional<QString>("https://first.example.com/a");
    QTest::newRow("youtube link cleaned") << "이거 봐 https://youtu.be/dQw4w9WgXcQ?si=Ab12Cd34 좋아"
                                          << std::optional<QString>("https://youtu.be/dQw4w9WgXcQ");
    // Because the host is not YouTube, si stays, and the trailing period is taken as part of the
    // address.
    QTest::newRow("other site kept with its query")
        << "see http://news.example.org/item?id=7&si=3."
        << std::optional<QString>("http://news.example.org/item?id=7&si=3.");
    // The scheme is matched without regard to case, the capitals are returned as written, and the
    // match ends at the space.
    QTest::newRow("scheme in capitals")
        << "GO TO HTTPS://EXAMPLE.COM/Path NOW" << std::optional<QString>("HTTPS://EXAMPLE.COM/Path");
    // The underscore belongs to the match, while the closing angle bracket ends it.
    QTest::newRow("stops at a character outside the pattern")
        << "<https://example.com/a_b>" << std::optional<QString>("https://example.com/a_b");
    // An address without a scheme is not matched.
    QTest::newRow("only a www address") << "visit www.example.com today" << std::optional<QString>();
    QTest::newRow("no address") << "plain memo text" << std::optional<QString>();
    // The host must contain a dot, so localhost gives no result even with a port.
    QTest::newRow("host without a dot") << "http://localhost:8080/x" << std::optional<QString>();
    QTest::newRow("empty text") << "" << std::optional<QString>();
}

void TestUrlUtil::extractFirstUrl()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, url);

    QCOMPARE(UrlUtil::extractFirstUrl(text), url);
}

QTEST_MAIN(TestUrlUtil)
#include "tst_url_util.moc"
