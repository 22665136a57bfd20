/*
 * Table-driven test of YoutubeService::getThumbnailUrl. An address gives the hqdefault picture URL
 * on img.youtube.com when an 11-character ID follows a recognised marker, and an empty optional
 * otherwise.
 */
#include "utils/YoutubeService.h"

#include <QtTest>
#include <optional>

class TestYoutubeService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getThumbnailUrl_data();
    void getThumbnailUrl();
};

void TestYoutubeService::getThumbnailUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<QString>>("thumbnail");

    // Builds the expected picture URL for an ID, so each row only names the ID.
    const auto picture = [](const char *id) {
        return std::optional<QString>(QStringLiteral("https://img.youtube.com/vi/%1/hqdefault.jpg").arg(id));
    };
    QTest::newRow("watch") << "https://www.youtube.com/watch?v=dQw4w9WgXcQ" << picture("dQw4w9WgXcQ");
    QTest::newRow("watch with more parameters")
        << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s#c" << picture("dQw4w9WgXcQ");
    QTest::newRow("short link with si")
        << "https://youtu.be/dQw4w9WgXcQ?si=Ab12Cd34" << picture("dQw4w9WgXcQ");
    QTest::newRow("embed") << "https://www.youtube.com/embed/dQw4w9WgXcQ?autoplay=1"
                           << picture("dQw4w9WgXcQ");
    QTest::newRow("v path") << "http://www.youtube.com/v/dQw4w9WgXcQ?version=3" << picture("dQw4w9WgXcQ");
    // The /u/1/ form inside a fragment also counts as a marker.
    QTest::newRow("user channel u form")
        << "http://www.youtube.com/user/SomeChannel#p/u/1/1p3vcRhsYGo" << picture("1p3vcRhsYGo");
    QTest::newRow("capitals, id keeps its case") << "HTTPS://YOUTU.BE/dQw4w9WgXcQ" << picture("dQw4w9WgXcQ");
    // When two markers appear, the ID after the later one is used.
    QTest::newRow("last marker wins")
        << "https://youtu.be/aaaaaaaaaaa?embed/B_b-b0bbbbb" << picture("B_b-b0bbbbb");
    // The dot in youtu.be matches any character, so youtu-be also passes.
    QTest::newRow("any character for the domain dot")
        << "https://youtu-be/dQw4w9WgXcQ" << picture("dQw4w9WgXcQ");
    // The ID must be exactly 11 characters: 10 or 12 give no picture.
    QTest::newRow("10-character id") << "https://www.youtube.com/watch?v=dQw4w9WgXc"
                                     << std::optional<QString>();
    QTest::newRow("12-character id") << "https://www.youtube.com/watch?v=dQw4w9WgXcQQ"
                                     << std::optional<QString>();
    // The /shorts/ path is not among the markers, so no picture is returned.
    QTest::newRow("shorts have no marker")
        << "https://youtube.com/shorts/dQw4w9WgXcQ" << std::optional<QString>();
    QTest::newRow("other site") << "https://example.com/page" << std::optional<QString>();
    QTest::newRow("empty") << "" << std::optional<QString>();
}

void TestYoutubeService::getThumbnailUrl()
{
    QFETCH(QString, address);
    QFETCH(std::optional<QString>, thumbnail);

    QCOMPARE(YoutubeService::getThumbnailUrl(address), thumbnail);
}

QTEST_MAIN(TestYoutubeService)
#include "tst_youtube_service.moc"
