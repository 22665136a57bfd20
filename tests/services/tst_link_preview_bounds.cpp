// Link previews against what hostile or broken outsides hand them: pages of pathological HTML, page
// pictures in schemes other than the web's, and a cache file in the data directory that is damaged,
// foreign or nested without end. Each must end in a preview (or none) without taking the app down.
#include "services/HtmlPreviewParser.h"
#include "services/LinkPreviewService.h"
#include "support/Await.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestProfile.h"

#include <QFile>
#include <QtTest/QtTest>
#include <memory>

using Outcome = LinkPreview::Outcome;

namespace {
const QUrl kPage(QStringLiteral("https://page.mirel.test/a/b.html"));
// Content type passed to the parser with each body; it names UTF-8, so the non-ASCII titles in the
// rows decode as the rows expect.
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");

// Appends piece to itself times times. The reserve of length × times lets the loop run without
// reallocating, and times of zero gives an empty array. For example, "<div>" × 20000 is 100,000
// bytes.
QByteArray repeated(const char *piece, int times)
{
    QByteArray out;
    out.reserve(qsizetype(qstrlen(piece)) * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// QVERIFY and QCOMPARE in a void helper only return from the helper, so the calling test keeps
// running after a failure here. The write must report every byte of bytes as written.
void writeCacheFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Builds one cache entry as JSON text by filling %1, %2 and %3 with arg. The values go in without
// escaping, so address and image must hold no quote or backslash. The fixed title is the one
// brokenCacheFileIsOnlyACache looks for.
QByteArray cacheEntry(const QString &address, qint64 fetchedAtMs, const QString &image)
{
    return QStringLiteral(R"({"address":"%1","fetchedAt":%2,"outcome":"shown","title":"캐시된 제목",)"
                          R"("description":"d","image":"%3"})")
        .arg(address)
        .arg(fetchedAtMs)
        .arg(image)
        .toUtf8();
}
} // namespace

class TestLinkPreviewBounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // init runs before each test function and each data row, so every row gets its own profile
    // directory and starts without any cache file left by an earlier row.
    void init() { m_profile = std::make_unique<TestProfile>(false); }
    void cleanup()
    {
        // Service-wide state is reset while the profile still exists, then the profile is dropped,
        // so nothing read in one row is seen by the next.
        LinkPreviewService::resetForTesting();
        m_profile.reset();
    }

    void onlyTheHeadIsParsed_data();
    void onlyTheHeadIsParsed();
    void pathologicalPageStillGivesItsPreview();
    void pagePictureOnlyFromTheWeb_data();
    void pagePictureOnlyFromTheWeb();
    void brokenCacheFileIsOnlyACache_data();
    void brokenCacheFileIsOnlyACache();

private:
    std::unique_ptr<TestProfile> m_profile;
};

void TestLinkPreviewBounds::onlyTheHeadIsParsed_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");

    // Shared opening of every row: a head whose title each row expects to be read, whatever
    // follows.
    const QByteArray head = "<html><head><title>머리의 제목</title>";
    QTest::newRow("a meta after </head> is not read")
        << head + "</head><body><meta property=\"og:title\" content=\"본문\"></body></html>"
        << QStringLiteral("머리의 제목") << QString();
    QTest::newRow("</HEAD> in capitals ends the head too")
        << head + "</HEAD ><meta name=\"description\" content=\"본문\">" << QStringLiteral("머리의 제목")
        << QString();
    // The head and the description meta take well under 100 bytes. The 70 × 1024 = 71,680 spaces
    // then push the og:title past 65,536 bytes, so only the earlier description is read.
    QTest::newRow("without </head>, the first 64 KiB")
        << head + "<meta name=\"description\" content=\"앞\">" + QByteArray(70 * 1024, ' ') +
               "<meta property=\"og:title\" content=\"너무 늦은 제목\">"
        << QStringLiteral("머리의 제목") << QStringLiteral("앞");
    // Here 30 × 1024 = 30,720 spaces keep the meta well inside the 64 KiB limit. Its position
    // right before </head> must not stop it being read.
    QTest::newRow("a meta just before </head> is read")
        << head + QByteArray(30 * 1024, ' ') + "<meta name=\"description\" content=\"끝\"></head>"
        << QStringLiteral("머리의 제목") << QStringLiteral("끝");
}

void TestLinkPreviewBounds::onlyTheHeadIsParsed()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, description);
    // The parser works on the bytes alone, with no network, so these rows check only where reading
    // stops.
    const PageSummary summary = HtmlPreviewParser::parse(body, kHtml, kPage);
    QCOMPARE(summary.title, title);
    QCOMPARE(summary.description, description);
}

void TestLinkPreviewBounds::pathologicalPageStillGivesItsPreview()
{
    // 200 KB of unclosed <div>s (and formatting tags gumbo re-opens) after the head: recording a
    // parse error per tag took a minute and 12 GB before.
    ScriptedHttpServer server;
    QVERIFY(server.isListening());
    // 20,000 × "<div>" is 100,000 bytes, and 6,000 × "<b><i><table><td>" (17 bytes) is 102,000
    // bytes. That is the 200 KB body, with no closing tags and no </head>.
    const QByteArray page =
        "<html><head><title>깊은 페이지</title><meta name=\"description\" content=\"설명\">" +
        repeated("<div>", 20000) + repeated("<b><i><table><td>", 6000);
    // The handler answers every request with the same page. It captures page by value, so the page
    // lives as long as the server does.
    server.setHandler([page](const ReceivedRequest &) { return ScriptedHttpServer::answer(200, page); });

    LinkPreviewService service;
    // Goes through the whole service, including the HTTP fetch. The title and description from the
    // head must come through despite the body after them.
    const LinkPreview preview = await(service.fetch(server.base() + QStringLiteral("/deep")));
    QCOMPARE(preview.outcome, Outcome::Shown);
    QCOMPARE(preview.title, QStringLiteral("깊은 페이지"));
    QCOMPARE(preview.description, QStringLiteral("설명"));
}

void TestLinkPreviewBounds::pagePictureOnlyFromTheWeb_data()
{
    // Rows with any scheme other than http or https expect an empty QUrl. Relative and
    // scheme-relative addresses expect the result resolved against kPage.
    QTest::addColumn<QString>("image");
    QTest::addColumn<QUrl>("resolved");
    QTest::newRow("a local file") << QStringLiteral("file:///etc/passwd") << QUrl();
    QTest::newRow("a share") << QStringLiteral("smb://server/share/a.png") << QUrl();
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QUrl();
    QTest::newRow("inline data") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=") << QUrl();
    QTest::newRow("a resource of the app") << QStringLiteral("qrc:/assets/icon/app.png") << QUrl();
    QTest::newRow("ftp") << QStringLiteral("ftp://files.test/a.png") << QUrl();
    QTest::newRow("relative to the page")
        << QStringLiteral("../c.png") << QUrl(QStringLiteral("https://page.mirel.test/c.png"));
    QTest::newRow("scheme-relative") << QStringLiteral("//cdn.mirel.test/c.png")
                                     << QUrl(QStringLiteral("https://cdn.mirel.test/c.png"));
    QTest::newRow("plain http") << QStringLiteral("http://cdn.mirel.test/c.png")
                                << QUrl(QStringLiteral("http://cdn.mirel.test/c.png"));
}

void TestLinkPreviewBounds::pagePictureOnlyFromTheWeb()
{
    QFETCH(QString, image);
    QFETCH(QUrl, resolved);
    // The image text goes into the content attribute as it stands; no row contains a double quote
    // that would end the attribute early.
    const QByteArray body = "<html><head><title>T</title><meta property=\"og:image\" content=\"" +
                            image.toUtf8() + "\"></head></html>";
    QCOMPARE(HtmlPreviewParser::parse(body, kHtml, kPage).image, resolved);
}

void TestLinkPreviewBounds::brokenCacheFileIsOnlyACache_data()
{
    // Each row is one whole cache file. Where kept is false, even the good entry must be missing,
    // so a damaged file is dropped as a whole rather than read in part.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("kept");    // the good entry is read
    QTest::addColumn<QUrl>("picture"); // of the good entry

    const QString address = QStringLiteral("https://kept.mirel.test/");
    // fetchedAt is the current time, so the good entry's age is zero.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray good = cacheEntry(address, now, QStringLiteral("https://kept.mirel.test/p.png"));
    QTest::newRow("a sound file") << R"({"version":1,"entries":[)" + good + "]}" << true
                                  << QUrl(QStringLiteral("https://kept.mirel.test/p.png"));
    // The recursive parser ran out of stack on this during start-up.
    QTest::newRow("200,000 nested [") << QByteArray(200000, '[') << false << QUrl();
    // One sound entry and one 100-deep array in the same list; the row expects the whole file
    // rejected, not just the deep entry.
    QTest::newRow("an entry nested too deep beside a good one")
        << R"({"version":1,"entries":[)" + good + "," + QByteArray(100, '[') + QByteArray(100, ']') + "]}"
        << false << QUrl();
    // The entry itself is kept, but its local-file picture is dropped to an empty QUrl, as the
    // parser does for page pictures.
    QTest::newRow("a picture that is a local file")
        << R"({"version":1,"entries":[)" + cacheEntry(address, now, QStringLiteral("file:///etc/passwd")) +
               "]}"
        << true << QUrl();
    // The entries are sound, but 9 × 1024 × 1024 = 9,437,184 bytes of padding must make the file
    // refused by its size alone.
    QTest::newRow("larger than any cache of ours")
        << R"({"version":1,"entries":[)" + good + R"(],"pad":")" + QByteArray(9 * 1024 * 1024, 'x') + "\"}"
        << false << QUrl();
    // The eight bytes of a PNG signature; the length is passed explicitly so all eight are taken.
    QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false << QUrl();
}

void TestLinkPreviewBounds::brokenCacheFileIsOnlyACache()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, kept);
    QFETCH(QUrl, picture);
    // The file is written before the service is constructed, so the service finds it when it
    // starts reading its cache.
    writeCacheFile(m_profile->path(QString::fromLatin1(LinkPreviewService::CacheFileName)), file);

    ScriptedHttpServer server; // answers what the cache does not know: 404
    LinkPreviewService service;
    const QString address = QStringLiteral("https://kept.mirel.test/");
    // The fetch of /other serves only as a point to wait on, and its 404 result is discarded.
    // kept.mirel.test is never fetched, so only the file can supply the entry that cached returns.
    const std::optional<LinkPreview> cached = [&] {
        // The file is read in the background; a fetch waits for it.
        (void)await(service.fetch(server.base() + QStringLiteral("/other")));
        return service.cached(address);
    }();
    // kept says whether the good entry survived reading. The title and picture are then compared
    // only when an entry came back.
    QCOMPARE(cached.has_value(), kept);
    if (cached) {
        QCOMPARE(cached->title, QStringLiteral("캐시된 제목"));
        QCOMPARE(cached->image, picture);
    }
}

QTEST_MAIN(TestLinkPreviewBounds)
#include "tst_link_preview_bounds.moc"
