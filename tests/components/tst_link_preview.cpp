// Link previews: which web addresses count, what a page's HTML gives a preview (over a real loopback
// server), the hour-long preview cache in memory and on disk, and the link card: the address it
// takes from a text, its boxes and heights, its YouTube still, and what a tap opens.
#include "components/media/LinkPreviewCard.h"
#include "core/Clock.h"
#include "platform/ExternalOpener.h"
#include "services/HtmlPreviewParser.h"
#include "services/ImageLoader.h"
#include "services/LinkPreviewService.h"
#include "support/Await.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QVBoxLayout>
#include <QtTest/QtTest>
#include <memory>

using namespace std::chrono_literals;
using Outcome = LinkPreview::Outcome;
using Mode = LinkPreviewCard::Mode;
Q_DECLARE_METATYPE(LinkPreview::Outcome)
Q_DECLARE_METATYPE(LinkPreviewCard::Mode)

namespace {
struct Page
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("text/html; charset=utf-8");
    QByteArray location; // answered as a redirect to this path
    bool silent = false; // never answered
};

QByteArray htmlPage(const QString &head, const QString &body = QString())
{
    return QStringLiteral("<!DOCTYPE html><html><head>%1</head><body>%2</body></html>")
        .arg(head, body)
        .toUtf8();
}

const QString kOgHead = QStringLiteral("<meta property=\"og:title\" content=\"Tom &amp; Jerry 지식\">"
                                       "<meta property=\"og:description\" content=\"고양이와 쥐의 이야기\">"
                                       "<meta property=\"og:image\" content=\"/img/cover.png\">");
} // namespace

class TestLinkPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void addressValidity_data();
    void addressValidity();

    void pageGivesPreview_data();
    void pageGivesPreview();
    void requestCarriesUserAgentAndFollowsRedirects();
    void slowPageTimesOut();
    void charsetOfThePage_data();
    void charsetOfThePage();

    void cacheHitWithinAnHour();
    void cacheSurvivesRestartUntilItExpires();
    void sameAddressIsFetchedOnce();

    void cardChoosesItsAddress_data();
    void cardChoosesItsAddress();
    void cardFallbackTexts_data();
    void cardFallbackTexts();
    void cardGrowsFromTheLoadingBox();
    void cardHeights();
    void tapOpensOnlyAShownPreview_data();
    void tapOpensOnlyAShownPreview();
    void youtubeStillOrLogo_data();
    void youtubeStillOrLogo();

    void screenshots();

private:
    void serve(const QString &path, Page page) { m_pages.insert(path, std::move(page)); }
    QFuture<QHttpServerResponse> answer(const ReceivedRequest &request);
    QString base() const { return m_server->base(); }

    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<ScriptedHttpServer> m_server;
    QHash<QString, Page> m_pages;
    QList<DeferredAnswer> m_unanswered;
    QList<QUrl> m_opened;
    QDateTime m_now;
};

void TestLinkPreview::init()
{
    m_profile = std::make_unique<TestProfile>(false);
    m_server = std::make_unique<ScriptedHttpServer>();
    QVERIFY(m_server->isListening());
    m_server->setHandler([this](const ReceivedRequest &request) { return answer(request); });
    m_pages.clear();
    m_opened.clear();
    m_now = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    Clock::setSourceForTesting([this]() { return m_now; });
    LinkPreviewService::resetForTesting();
    ImageLoader::clearMemoryCache();
    ExternalOpener::setHandlerForTesting([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
}

void TestLinkPreview::cleanup()
{
    LinkPreviewService::resetForTesting();
    ImageLoader::setAddressMapForTesting({});
    ExternalOpener::setHandlerForTesting({});
    m_server.reset();
    m_unanswered.clear();
    m_profile.reset();
}

QFuture<QHttpServerResponse> TestLinkPreview::answer(const ReceivedRequest &request)
{
    const auto it = m_pages.constFind(request.path);
    if (it == m_pages.cend())
        return ScriptedHttpServer::answer(404,
                                          QByteArrayLiteral("<html><head><title>없음</title></head></html>"));
    if (it->silent) {
        m_unanswered.append(m_server->defer());
        return m_unanswered.last().future();
    }
    QHttpServerResponse response = ScriptedHttpServer::response(it->status, it->body, it->contentType);
    if (!it->location.isEmpty())
        response.setHeader(QByteArrayLiteral("Location"), it->location);
    return ScriptedHttpServer::ready(std::move(response));
}

void TestLinkPreview::addressValidity_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    const auto row = [](const char *name, const char *address, bool valid) {
        QTest::newRow(name) << QString::fromUtf8(address) << valid;
    };
    row("https with path and query", "https://blog.example.com/post?id=3&x=y#top", true);
    row("scheme left out", "www.example.co.kr/path", true);
    row("ftp", "ftp://files.example.org/a.zip", true);
    row("upper-case scheme", "HTTPS://example.com", true);
    row("IPv4 host with port", "http://127.0.0.1:8080/page", true);
    row("user and port", "http://me:secret@example.com:8443/", true);
    row("non-ASCII label", "https://한국어.kr", true);
    row("punycode top-level domain", "http://example.xn--3e0b707e", true);
    row("no top-level domain", "http://localhost:8080", false);
    row("single word", "example", false);
    row("underscore in the host", "https://my_site.example.com", false);
    row("other scheme", "gopher://example.com", false);
    row("mail address", "mailto:someone@example.com", false);
    row("spaces around an address", "나중에 www.example.com 보기", false);
    row("space in the path", "http://example.com/a b", false);
    row("port out of range", "http://example.com:70000", false);
    row("port not a number", "http://example.com:8o", false);
    row("label starting with a hyphen", "http://-bad.example.com", false);
    row("digit top-level domain", "http://example.123", false);
    row("IPv4 part over 255", "http://256.1.1.1", false);
    row("empty", "", false);
}

void TestLinkPreview::addressValidity()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(LinkPreviewService::isValidAddress(address), valid);
}

void TestLinkPreview::pageGivesPreview_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("image"); // a path on the test server, or a whole address
    const QByteArray html = QByteArrayLiteral("text/html; charset=utf-8");

    QTest::newRow("open graph") << htmlPage(kOgHead + QStringLiteral("<title>다른 제목</title>")) << 200
                                << html << Outcome::Shown << QStringLiteral("Tom & Jerry 지식")
                                << QStringLiteral("고양이와 쥐의 이야기") << QStringLiteral("/img/cover.png");
    QTest::newRow("twitter title and meta description")
        << htmlPage(QStringLiteral("<meta name=\"twitter:title\" content=\"트위터 제목\">"
                                   "<meta name=\"description\" content=\"  여러   줄의\n 설명 \">"))
        << 200 << html << Outcome::Shown << QStringLiteral("트위터 제목") << QStringLiteral("여러 줄의 설명")
        << QString();
    QTest::newRow("only a title element")
        << htmlPage(QStringLiteral("<title>\n  제목만   있는 페이지 </title>")) << 200 << html
        << Outcome::Shown << QStringLiteral("제목만 있는 페이지") << QString() << QString();
    QTest::newRow("a picture given by a whole address")
        << htmlPage(QStringLiteral(
               "<title>T</title><meta property=\"og:image\" content=\"https://cdn.example.org/a.png\">"))
        << 200 << html << Outcome::Shown << QStringLiteral("T") << QString()
        << QStringLiteral("https://cdn.example.org/a.png");
    QTest::newRow("an svg title is not the page's")
        << htmlPage(QString(), QStringLiteral("<svg><title>아이콘</title></svg>")) << 200 << html
        << Outcome::Empty << QString() << QString() << QString();
    QTest::newRow("nothing about itself") << htmlPage(QString(), QStringLiteral("<p>본문뿐</p>")) << 200
                                          << html << Outcome::Empty << QString() << QString() << QString();
    QTest::newRow("only a picture") << htmlPage(
                                           QStringLiteral("<meta property=\"og:image\" content=\"/p.png\">"))
                                    << 200 << html << Outcome::Empty << QString() << QString()
                                    << QStringLiteral("/p.png");
    QTest::newRow("title is the domain, description the address")
        << htmlPage(
               QStringLiteral("<title>127.0.0.1</title><meta name=\"description\" content=\"%ADDRESS%\">"))
        << 200 << html << Outcome::Empty << QStringLiteral("127.0.0.1") << QStringLiteral("%ADDRESS%")
        << QString();
    QTest::newRow("title is the domain, description says more")
        << htmlPage(
               QStringLiteral("<title>127.0.0.1</title><meta name=\"description\" content=\"진짜 설명\">"))
        << 200 << html << Outcome::Shown << QStringLiteral("127.0.0.1") << QStringLiteral("진짜 설명")
        << QString();
    QTest::newRow("not found") << htmlPage(kOgHead) << 404 << html << Outcome::Failed << QString()
                               << QString() << QString();
    QTest::newRow("server error") << htmlPage(kOgHead) << 500 << html << Outcome::Failed << QString()
                                  << QString() << QString();
    QTest::newRow("a picture, not a page")
        << MediaFixtures::png(Qt::red, QSize(4, 4)) << 200 << QByteArrayLiteral("image/png") << Outcome::Empty
        << QString() << QString() << QString();
}

void TestLinkPreview::pageGivesPreview()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(Outcome, outcome);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, image);

    const QString address = base() + QStringLiteral("/page");
    body.replace("%ADDRESS%", address.toUtf8());
    description.replace(QStringLiteral("%ADDRESS%"), address);
    Page page;
    page.status = status;
    page.body = body;
    page.contentType = contentType;
    serve(QStringLiteral("/page"), page);

    LinkPreviewService service;
    const LinkPreview preview = await(service.fetch(address));
    QCOMPARE(preview.outcome, outcome);
    QCOMPARE(m_server->count(QStringLiteral("/page")), 1);
    if (outcome == Outcome::Failed) {
        QVERIFY(preview.error.contains(QString::number(status)));
        return;
    }
    QCOMPARE(preview.title, title);
    QCOMPARE(preview.description, description);
    const QUrl expectedImage = image.isEmpty()                      ? QUrl()
                               : image.startsWith(QLatin1Char('/')) ? m_server->url(image)
                                                                    : QUrl(image);
    QCOMPARE(preview.image, expectedImage);
}

void TestLinkPreview::requestCarriesUserAgentAndFollowsRedirects()
{
    Page moved;
    moved.status = 302;
    moved.location = QByteArrayLiteral("/articles/final");
    serve(QStringLiteral("/old"), moved);
    Page final;
    final.body =
        htmlPage(QStringLiteral("<title>옮겨진 글</title><meta property=\"og:image\" content=\"pic.png\">"));
    serve(QStringLiteral("/articles/final"), final);

    LinkPreviewService service;
    const LinkPreview preview = await(service.fetch(base() + QStringLiteral("/old")));
    QCOMPARE(preview.outcome, Outcome::Shown);
    QCOMPARE(preview.title, QStringLiteral("옮겨진 글"));
    // A relative picture is resolved against the page it was found on, after the redirect.
    QCOMPARE(preview.image, m_server->url(QStringLiteral("/articles/pic.png")));
    // The client may send the first request again over a fresh connection after the redirect's
    // connection closes; what matters is that every request is marked and the final page is asked once.
    QVERIFY(m_server->count(QStringLiteral("/old")) >= 1);
    QCOMPARE(m_server->count(QStringLiteral("/articles/final")), 1);
    for (const ReceivedRequest &request : m_server->requests()) {
        QCOMPARE(
            request.header("user-agent"),
            QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                              "Gecko) Chrome/58.0.3029.110 Safari/537.3"));
    }
}

void TestLinkPreview::slowPageTimesOut()
{
    Page slow;
    slow.silent = true;
    serve(QStringLiteral("/slow"), slow);
    LinkPreviewService service;
    service.setTimeout(300ms);
    const LinkPreview preview = await(service.fetch(base() + QStringLiteral("/slow")));
    QCOMPARE(preview.outcome, Outcome::Failed);
    QCOMPARE(m_server->count(QStringLiteral("/slow")), 1);
    // A failure is not kept: the next look asks again.
    QVERIFY(!service.cached(base() + QStringLiteral("/slow")));
}

void TestLinkPreview::charsetOfThePage_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("head");
    QTest::newRow("from the header") << QByteArrayLiteral("EUC-KR")
                                     << QByteArrayLiteral("text/html; charset=EUC-KR") << QString();
    QTest::newRow("from meta charset") << QByteArrayLiteral("EUC-KR") << QByteArrayLiteral("text/html")
                                       << QStringLiteral("<meta charset=\"euc-kr\">");
    QTest::newRow("from http-equiv") << QByteArrayLiteral("EUC-KR") << QByteArrayLiteral("text/html")
                                     << QStringLiteral("<meta http-equiv=\"Content-Type\" "
                                                       "content=\"text/html; charset=EUC-KR\">");
    QTest::newRow("header wins over meta")
        << QByteArrayLiteral("UTF-8") << QByteArrayLiteral("text/html; charset=utf-8")
        << QStringLiteral("<meta charset=\"euc-kr\">");
    QTest::newRow("UTF-8 when nothing is said") << QByteArrayLiteral("UTF-8") << QByteArray() << QString();
    QTest::newRow("UTF-8 for an unknown charset")
        << QByteArrayLiteral("UTF-8") << QByteArrayLiteral("text/html; charset=no-such-set") << QString();
}

void TestLinkPreview::charsetOfThePage()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, head);
    QStringEncoder encoder(charset.constData());
    if (!encoder.isValid())
        QSKIP("this Qt build has no converter for the charset");
    const QString title = QStringLiteral("한국어 제목과 설명");
    const QByteArray body =
        encoder.encode(QStringLiteral("<html><head>%1<title>%2</title></head></html>").arg(head, title));
    const PageSummary summary =
        HtmlPreviewParser::parse(body, contentType, QUrl(QStringLiteral("http://a.example/")));
    QCOMPARE(summary.title, title);
}

void TestLinkPreview::cacheHitWithinAnHour()
{
    Page page;
    page.body = htmlPage(kOgHead);
    serve(QStringLiteral("/page"), page);
    const QString address = base() + QStringLiteral("/page");
    LinkPreviewService service;
    QCOMPARE(await(service.fetch(address)).outcome, Outcome::Shown);

    m_now = m_now.addSecs(3599);
    const LinkPreview again = await(service.fetch(address));
    QCOMPARE(again.title, QStringLiteral("Tom & Jerry 지식"));
    QCOMPARE(m_server->count(QStringLiteral("/page")), 1);
    QVERIFY(service.cached(address));

    m_now = m_now.addSecs(2); // 3601 s after the fetch
    QVERIFY(!service.cached(address));
    QCOMPARE(await(service.fetch(address)).outcome, Outcome::Shown);
    QCOMPARE(m_server->count(QStringLiteral("/page")), 2);
}

void TestLinkPreview::cacheSurvivesRestartUntilItExpires()
{
    Page page;
    page.body = htmlPage(kOgHead);
    serve(QStringLiteral("/page"), page);
    Page empty;
    empty.body = htmlPage(QString());
    serve(QStringLiteral("/empty"), empty);
    const QString address = base() + QStringLiteral("/page");
    {
        LinkPreviewService first;
        QCOMPARE(await(first.fetch(address)).outcome, Outcome::Shown);
        QCOMPARE(await(first.fetch(base() + QStringLiteral("/empty"))).outcome, Outcome::Empty);
    }
    QVERIFY(QFile::exists(m_profile->path(QString::fromLatin1(LinkPreviewService::CacheFileName))));

    m_now = m_now.addSecs(1800);
    {
        LinkPreviewService second;
        const LinkPreview kept = await(second.fetch(address));
        QCOMPARE(kept.outcome, Outcome::Shown);
        QCOMPARE(kept.title, QStringLiteral("Tom & Jerry 지식"));
        QCOMPARE(kept.description, QStringLiteral("고양이와 쥐의 이야기"));
        QCOMPARE(kept.image, m_server->url(QStringLiteral("/img/cover.png")));
        QCOMPARE(await(second.fetch(base() + QStringLiteral("/empty"))).outcome, Outcome::Empty);
        QCOMPARE(m_server->count(QStringLiteral("/page")), 1);
        QCOMPARE(m_server->count(QStringLiteral("/empty")), 1);
    }

    m_now = m_now.addSecs(1801); // an hour and a second after the fetch
    LinkPreviewService third;
    QCOMPARE(await(third.fetch(address)).outcome, Outcome::Shown);
    QCOMPARE(m_server->count(QStringLiteral("/page")), 2);
}

void TestLinkPreview::sameAddressIsFetchedOnce()
{
    Page page;
    page.body = htmlPage(kOgHead);
    serve(QStringLiteral("/page"), page);
    const QString address = base() + QStringLiteral("/page");
    LinkPreviewService service;
    QCoro::Task<LinkPreview> first = service.fetch(address);
    QCoro::Task<LinkPreview> second = service.fetch(address);
    QCOMPARE(await(std::move(first)).outcome, Outcome::Shown);
    QCOMPARE(await(std::move(second)).title, QStringLiteral("Tom & Jerry 지식"));
    QCOMPARE(m_server->count(QStringLiteral("/page")), 1);
}

void TestLinkPreview::cardChoosesItsAddress_data()
{
    // %1 is the test server's "http://127.0.0.1:<port>", %2 the same without the scheme.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("thumbnail");
    const auto row = [](const char *name, const char *text, const char *address, Mode mode,
                        const char *requested, const char *thumbnail) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(address) << mode
                            << QString::fromUtf8(requested) << QString::fromUtf8(thumbnail);
    };
    row("an http address inside the text", "읽어볼 글 %1/article 꼭 보기", "%1/article", Mode::Preview,
        "/article", "");
    row("the first of two addresses", "%1/article 그리고 %1/other", "%1/article", Mode::Preview, "/article",
        "");
    row("only a www address: the whole text, not valid", "나중에 www.example.com 보기",
        "나중에 www.example.com 보기", Mode::PlainAddress, "", "");
    row("a whole text without scheme that is valid", "%2/article", "%2/article", Mode::Preview, "/article",
        "");
    row("a video id of 10 characters", "%1/watch?v=abcdefghij", "%1/watch?v=abcdefghij", Mode::Preview,
        "/watch", "");
    row("a video id of 11 characters", "영상 %1/watch?v=abcdefghijk", "%1/watch?v=abcdefghijk", Mode::Youtube,
        "", "https://img.youtube.com/vi/abcdefghijk/hqdefault.jpg");
}

void TestLinkPreview::cardChoosesItsAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(Mode, mode);
    QFETCH(QString, requested);
    QFETCH(QString, thumbnail);
    const QString bare = base().mid(QStringLiteral("http://").size());
    for (QString *value : {&text, &address}) {
        value->replace(QStringLiteral("%1"), base());
        value->replace(QStringLiteral("%2"), bare);
    }
    Page page;
    page.body = htmlPage(kOgHead);
    serve(QStringLiteral("/article"), page);
    serve(QStringLiteral("/watch"), page);

    LinkPreviewCard card(text);
    QCOMPARE(card.address(), address);
    QCOMPARE(card.thumbnailUrl().value_or(QString()), thumbnail);
    QTRY_COMPARE(card.mode(), mode);
    QCOMPARE(m_server->requests().size(), requested.isEmpty() ? 0 : 1);
    if (!requested.isEmpty())
        QCOMPARE(m_server->requests().first().path, requested);
}

void TestLinkPreview::cardFallbackTexts_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::newRow("no description") << QStringLiteral("<title>제목</title>") << QStringLiteral("제목")
                                    << QStringLiteral("지식 성소로 연결할 수 없습니다.");
    QTest::newRow("no title") << QStringLiteral("<meta name=\"description\" content=\"설명\">")
                              << QStringLiteral("지식의 파편") << QStringLiteral("설명");
}

void TestLinkPreview::cardFallbackTexts()
{
    QFETCH(QString, head);
    QFETCH(QString, title);
    QFETCH(QString, description);
    Page page;
    page.body = htmlPage(head);
    serve(QStringLiteral("/page"), page);
    LinkPreviewCard card(base() + QStringLiteral("/page"));
    QTRY_COMPARE(card.mode(), Mode::Preview);
    QCOMPARE(card.shownTitle(), title);
    QCOMPARE(card.shownDescription(), description);
}

void TestLinkPreview::cardGrowsFromTheLoadingBox()
{
    Page page;
    page.silent = true; // answered by hand below
    serve(QStringLiteral("/page"), page);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new LinkPreviewCard(base() + QStringLiteral("/page"));
    layout->addWidget(card);
    layout->addStretch(1);
    window.resize(400, 1000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(card->mode(), Mode::Loading);
    QCOMPARE(card->height(), LinkPreviewCard::LoadingHeight);
    QTRY_COMPARE(m_unanswered.size(), 1);
    m_unanswered.first().send(ScriptedHttpServer::response(200, htmlPage(kOgHead)));
    QTRY_COMPARE(card->mode(), Mode::Preview);
    // A quarter of the window's height, and it follows the window.
    QTRY_COMPARE(card->height(), 250);
    window.resize(400, 800);
    QTRY_COMPARE(card->height(), 200);
}

void TestLinkPreview::cardHeights()
{
    // The blue box: the address wrapped in the width, 12 around it; a longer address wraps to more lines.
    LinkPreviewCard shortText(QStringLiteral("짧은 메모"));
    LinkPreviewCard longText(QStringLiteral("아주 긴 메모 ").repeated(30));
    QCOMPARE(shortText.mode(), Mode::PlainAddress);
    const int oneLine = shortText.heightForWidth(300);
    QVERIFY(oneLine > 24 && oneLine < 60);
    QVERIFY(longText.heightForWidth(300) > 3 * (oneLine - 24));
    QVERIFY(longText.heightForWidth(600) < longText.heightForWidth(300));

    // The YouTube card: the 16:9 still over two rows of text.
    LinkPreviewCard video(QStringLiteral("https://youtu.be/abcdefghijk"));
    QCOMPARE(video.mode(), Mode::Youtube);
    const int at320 = video.heightForWidth(320);
    const int at640 = video.heightForWidth(640);
    QCOMPARE(at640 - at320, 180); // the still grows by 9/16 of the added width; the text rows do not
    QVERIFY(at320 > 180 + 12 + 20 + 4 + 12);
}

void TestLinkPreview::tapOpensOnlyAShownPreview_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("opens");
    QTest::newRow("preview") << QStringLiteral("/page") << Mode::Preview << true;
    QTest::newRow("blue box after a 404") << QStringLiteral("/missing") << Mode::PlainAddress << false;
    QTest::newRow("still loading") << QStringLiteral("/slow") << Mode::Loading << false;
    QTest::newRow("youtube") << QStringLiteral("/watch?v=abcdefghijk") << Mode::Youtube << true;
}

void TestLinkPreview::tapOpensOnlyAShownPreview()
{
    QFETCH(QString, path);
    QFETCH(Mode, mode);
    QFETCH(bool, opens);
    Page page;
    page.body = htmlPage(kOgHead);
    serve(QStringLiteral("/page"), page);
    Page slow;
    slow.silent = true;
    serve(QStringLiteral("/slow"), slow);
    // The still must not be fetched from the video site here.
    ImageLoader::setAddressMapForTesting([this](const QUrl &url) { return m_server->url(url.path()); });

    const QString address = base() + path;
    LinkPreviewCard card(QStringLiteral("메모 ") + address);
    card.resize(320, card.heightForWidth(320));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    if (mode == Mode::Loading)
        QTRY_COMPARE(m_unanswered.size(), 1);
    QTRY_COMPARE(card.mode(), mode);
    card.resize(320, card.heightForWidth(320));
    QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(160, 40));
    QCOMPARE(m_opened, opens ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});

    // A press that turns into a drag (a scroll of the timeline) opens nothing.
    m_opened.clear();
    QTest::mousePress(&card, Qt::LeftButton, Qt::NoModifier, QPoint(160, 40));
    QTest::mouseRelease(&card, Qt::LeftButton, Qt::NoModifier, QPoint(160, 90));
    QVERIFY(m_opened.isEmpty());
}

void TestLinkPreview::youtubeStillOrLogo_data()
{
    QTest::addColumn<bool>("served");
    QTest::newRow("still arrives") << true;
    QTest::newRow("still fails: red logo on grey") << false;
}

void TestLinkPreview::youtubeStillOrLogo()
{
    QFETCH(bool, served);
    const QString stillPath = QStringLiteral("/vi/abcdefghijk/hqdefault.jpg");
    if (served) {
        Page still;
        still.body = MediaFixtures::png(QColor(0, 160, 0), QSize(480, 360));
        still.contentType = QByteArrayLiteral("image/png");
        serve(stillPath, still);
    }
    QList<QUrl> asked;
    ImageLoader::setAddressMapForTesting([this, &asked](const QUrl &url) {
        asked << url;
        return m_server->url(url.path());
    });

    LinkPreviewCard card(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk&t=10"));
    card.resize(320, card.heightForWidth(320));
    QSignalSpy pictures(&card, &LinkPreviewCard::pictureChanged);
    card.grab(); // painting starts the still's load
    QVERIFY(pictures.wait());
    QCOMPARE(asked,
             QList<QUrl>{QUrl(QStringLiteral("https://img.youtube.com/vi/abcdefghijk/hqdefault.jpg"))});
    QCOMPARE(card.hasPicture(), served);
    QCOMPARE(card.pictureFailed(), !served);

    const QImage shot = MediaFixtures::renderOf(card);
    // The still is 320 × 180 at the top; the fallback logo (40 wide) sits in its centre.
    const QPoint inLogo(145, 90);
    const QPoint awayFromLogo(40, 150);
    if (served) {
        QVERIFY(MediaFixtures::near(shot.pixelColor(inLogo), QColor(0, 160, 0)));
        QVERIFY(MediaFixtures::near(shot.pixelColor(awayFromLogo), QColor(0, 160, 0)));
    } else {
        QVERIFY(MediaFixtures::near(shot.pixelColor(inLogo), QColor(0xFF, 0, 0), 30));
        QVERIFY(MediaFixtures::near(shot.pixelColor(awayFromLogo), QColor(0xEE, 0xEE, 0xEE)));
    }
}

void TestLinkPreview::screenshots()
{
    if (qEnvironmentVariableIsEmpty("MIREL_SHOT_DIR"))
        QSKIP("MIREL_SHOT_DIR is not set");
    QImage cover(640, 360, QImage::Format_RGB32);
    QPainter painter(&cover);
    QLinearGradient gradient(0, 0, 640, 360);
    gradient.setColorAt(0, QColor(0x1E, 0x3C, 0x72));
    gradient.setColorAt(1, QColor(0xF5, 0x9E, 0x0B));
    painter.fillRect(cover.rect(), gradient);
    painter.end();
    Page picture;
    picture.body = MediaFixtures::png(cover);
    picture.contentType = QByteArrayLiteral("image/png");
    serve(QStringLiteral("/img/cover.png"), picture);
    Page page;
    page.body =
        htmlPage(QStringLiteral("<meta property=\"og:title\" content=\"별을 읽는 법: 밤하늘 관측 입문\">"
                                "<meta property=\"og:description\" content=\"처음 망원경을 산 사람을 위한 "
                                "안내서. 계절별 별자리와 관측 장소 고르는 법, 장비 관리까지 정리했습니다.\">"
                                "<meta property=\"og:image\" content=\"/img/cover.png\">"));
    serve(QStringLiteral("/page"), page);
    Page slow;
    slow.silent = true;
    serve(QStringLiteral("/slow"), slow);
    ImageLoader::setAddressMapForTesting([this](const QUrl &url) { return m_server->url(url.path()); });

    const QList<std::pair<QString, QString>> cards = {
        {QStringLiteral("link_card_preview.png"),
         QStringLiteral("오늘 읽을 글 ") + base() + QStringLiteral("/page")},
        {QStringLiteral("link_card_loading.png"), base() + QStringLiteral("/slow")},
        {QStringLiteral("link_card_plain.png"), QStringLiteral("나중에 www.example.com 보기")},
        {QStringLiteral("link_card_youtube_logo.png"),
         QStringLiteral("이 영상 꼭 보기 https://youtu.be/abcdefghijk?si=share")},
    };
    for (const auto &[name, text] : cards) {
        QWidget window;
        window.resize(360, 800);
        auto *card = new LinkPreviewCard(text, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (name.contains(QLatin1String("preview"))) {
            QTRY_COMPARE(card->mode(), Mode::Preview);
            card->setGeometry(16, 16, 300, card->heightForWidth(300));
            card->grab();
            QTRY_VERIFY(card->hasPicture());
        } else if (name.contains(QLatin1String("youtube"))) {
            card->setGeometry(16, 16, 300, card->heightForWidth(300));
            card->grab();
            QTRY_VERIFY(card->pictureFailed());
        }
        card->setGeometry(16, 16, 300, card->heightForWidth(300));
        QWidget frame;
        frame.resize(332, card->height() + 32);
        card->setParent(&frame);
        card->move(16, 16);
        card->show();
        QVERIFY(MediaFixtures::saveShot(frame, name));
    }
}

QTEST_MAIN(TestLinkPreview)
#include "tst_link_preview.moc"
