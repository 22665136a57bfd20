/*
 * Tests the update check end to end against servers run inside the test: a local server with a
 * scripted answer, a listener that never replies, a port with nothing on it, and a server that
 * floods bytes. Each test points the manifest address at its server, creates an UpdateService,
 * runs checkUpdate to completion through await, and then checks three things: the offer it yields,
 * how often the server was hit, and the exact lines ConsoleLog::Capture gathered. init runs before
 * every test and gives a fresh profile, a fixed product page and app version 1.2.6 build "7". The
 * data rows spell out the rules the service must keep.
 */
#include "core/BuildSettings.h"
#include "core/ConsoleLog.h"
#include "core/GlobalConfig.h"
#include "services/UpdateManifest.h"
#include "services/UpdateService.h"
#include "support/Await.h"
#include "support/LocalHttpServer.h"
#include "support/StreamingHttpServer.h"
#include "support/TestProfile.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Path the local servers serve the manifest on; hits() counts requests to it, and each check is
// expected to make exactly one.
const QString kManifestPath = QStringLiteral("/mirelmemo/MM/version.json");
// Set as the product page in init, so it is the expected download address whenever the manifest
// gives none, gives null, or gives one that is refused.
const QString kProductPage = QStringLiteral("https://downloads.mirel.test/mirelmemo");
// Expected notes whenever the manifest omits notes or sets them to null.
const QString kDefaultNotes = QStringLiteral("새로운 버전이 출시되었습니다.");
// Prefix of every logged failure line; each row appends its own reason after it.
const QString kFailed = QStringLiteral("Update check failed: ");

// Overrides the UpdateManifestUrl build setting so the service asks the test's server; every test
// calls it before creating its UpdateService.
void pointManifestAt(const QUrl &url)
{
    BuildSettings::setForTesting(BuildSettings::UpdateManifestUrl, url.toString());
}
} // namespace

class TestUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_profile.reset(); }

    void versionComparison_data();
    void versionComparison();

    void manifestDecidesTheOffer_data();
    void manifestDecidesTheOffer();
    void slowAnswerIsAbandoned();
    void unreachableServerIsLogged();
    void injectedManagerCarriesTheRequest();
    void oversizedManifestIsRefusedWhileItArrives_data();
    void oversizedManifestIsRefusedWhileItArrives();
    void screenSeesTheOfferOnlyWhileShown_data();
    void screenSeesTheOfferOnlyWhileShown();

private:
    std::unique_ptr<TestProfile> m_profile;
};

// Runs before each test; cleanup drops the profile afterwards, so no test sees another's profile.
void TestUpdateService::init()
{
    m_profile = std::make_unique<TestProfile>(false);
    BuildSettings::setForTesting(BuildSettings::ProductPageUrl, kProductPage);
    // App version 1.2.6 with build "7"; manifestDecidesTheOffer sets the build again for each row.
    GlobalConfig::setForTesting(QStringLiteral("1.2.6"), QStringLiteral("7"));
}

// Rows for _isVersionNewer(current, latest). Pieces compare as numbers: for "1.2" against "1.10",
// 1 equals 1 and 2 is less than 10, so the latest is newer. An extra piece in latest counts only
// when it is above 0: "1.0.1" beats "1.0", but "1.2.0" does not beat "1.2".
void TestUpdateService::versionComparison_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("newer");
    const auto row = [](const char *name, const char *current, const char *latest, bool newer) {
        QTest::newRow(name) << QString::fromUtf8(current) << QString::fromUtf8(latest) << newer;
    };

    row("pieces compare as numbers", "1.2", "1.10", true);
    row("longer latest with a new piece", "1.0", "1.0.1", true);
    row("shorter latest", "1.0.1", "1.0", false);
    row("equal", "1.2.6", "1.2.6", false);
    row("older latest", "1.2.6", "1.2.5", false);
    row("major beats minor", "1.9.9", "2.0.0", true);
    // An empty latest is never newer, even against "0" or an empty current.
    row("empty latest against a release", "1.2.6", "", false);
    row("empty latest against zero", "0", "", false);
    row("empty latest against empty", "", "", false);
    // An empty current is beaten by "0.1".
    row("empty current", "", "0.1", true);
    // "beta" reads as 0, so "1.beta" is 1.0, and 1.1 is newer.
    row("non-numeric piece counts as 0", "1.beta", "1.1", true);
    row("non-numeric latest piece counts as 0", "1.0", "1.rc", false);
    // "02" reads as 2, so the two versions are equal and the latest is not newer.
    row("leading zeros", "1.2", "1.02", false);
    row("trailing zero piece is not newer", "1.2", "1.2.0", false);
    // Only a negative piece tells "not looked at" apart from "compared with 0".
    row("current's extra pieces are not looked at", "1.2.-1", "1.2", false);
}

void TestUpdateService::versionComparison()
{
    QFETCH(QString, current);
    QFETCH(QString, latest);
    QFETCH(bool, newer);
    // Called directly on the class, with no service instance or network involved.
    QCOMPARE(UpdateService::_isVersionNewer(current, latest), newer);
}

void TestUpdateService::manifestDecidesTheOffer_data()
{
    QTest::addColumn<QString>("appBuild");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("downloadUrl");
    // Each row's build overrides the one set in init; an empty notes, version or downloadUrl
    // column only matters when offered is true.
    QTest::addColumn<QString>("logLine"); // empty: nothing may be logged

    // The app is 1.2.6; its build is the row's first value.
    const auto offer = [](const char *name, const char *build, const char *body, const QString &version,
                          const QString &notes, const QString &url) {
        // Builds a successful row: status 200, an offer is expected, and nothing may be logged.
        QTest::newRow(name) << QString::fromLatin1(build) << 200 << QByteArray(body) << true << version
                            << notes << url << QString();
    };
    // Builds a row with no offer; leaving out logLine means the check must stay silent, while
    // giving one means exactly that line must be logged.
    const auto nothing = [](const char *name, const char *build, int status, const char *body,
                            const QString &logLine = QString()) {
        QTest::newRow(name) << QString::fromLatin1(build) << status << QByteArray(body) << false << QString()
                            << QString() << QString() << logLine;
    };

    offer(
        "newer version, every member", "7",
        R"({"latest_version":"1.3.0","latest_build":3,"download_url":"https://dl.test/x","notes":"빠른 동기화"})",
        "1.3.0", "빠른 동기화", "https://dl.test/x");
    offer("newer version alone takes the defaults", "7", R"({"latest_version":"1.2.10"})", "1.2.10",
          kDefaultNotes, kProductPage);
    offer("nulls take the defaults", "7",
          R"({"latest_version":"2.0","latest_build":null,"download_url":null,"notes":null})", "2.0",
          kDefaultNotes, kProductPage);
    // Same version text as the app, and build 8 is above 7, so an update is offered.
    offer("same version, higher build", "7", R"({"latest_version":"1.2.6","latest_build":8})", "1.2.6",
          kDefaultNotes, kProductPage);
    // The app build "dev" reads as 0, so manifest build 1 is higher.
    offer("unreadable app build counts as 0", "dev", R"({"latest_version":"1.2.6","latest_build":1})",
          "1.2.6", kDefaultNotes, kProductPage);
    nothing("same version, same build", "7", 200, R"({"latest_version":"1.2.6","latest_build":7})");
    // The version is older, so build 99 is not enough to make an offer.
    nothing("older version, higher build", "7", 200, R"({"latest_version":"1.2.5","latest_build":99})");
    nothing("equal value in other text, higher build", "7", 200,
            R"({"latest_version":"1.2.6.0","latest_build":99})");
    // With no latest_version there is no offer and nothing is logged, whatever build the manifest
    // gives.
    nothing("no latest_version, higher build", "7", 200, R"({"latest_build":99})");

    // Wrong kinds fail the check even where the rest would offer an update.
    nothing("latest_version is a number", "7", 200, R"({"latest_version":1.3})",
            kFailed + QStringLiteral("\"latest_version\" is not a text"));
    nothing("latest_build is a text", "7", 200, R"({"latest_version":"1.2.6","latest_build":"9"})",
            kFailed + QStringLiteral("\"latest_build\" is not an integer"));
    nothing("latest_build is a fraction", "7", 200, R"({"latest_version":"1.2.6","latest_build":9.5})",
            kFailed + QStringLiteral("\"latest_build\" is not an integer"));
    nothing("notes is an object", "7", 200, R"({"latest_version":"1.3.0","notes":{"ko":"x"}})",
            kFailed + QStringLiteral("\"notes\" is not a text"));
    nothing("download_url is a boolean", "7", 200, R"({"latest_version":"1.3.0","download_url":true})",
            kFailed + QStringLiteral("\"download_url\" is not a text"));
    // The logged reason carries the JSON parser's message and the byte offset where parsing
    // failed.
    nothing("body is not JSON", "7", 200, "<html>maintenance</html>",
            kFailed + QStringLiteral("invalid JSON: Invalid value. (offset 0)"));
    // The body is 25 bytes long, so offset 25 is just past its end, where the parser expected a
    // comma or a closing brace.
    nothing("body is cut short", "7", 200, R"({"latest_version":"1.3.0")",
            kFailed +
                QStringLiteral("invalid JSON: Missing a comma or '}' after an object member. (offset 25)"));
    // Valid JSON whose top level is an array is refused with its own reason, even though its
    // element would otherwise make an offer.
    nothing("body is an array", "7", 200, R"([{"latest_version":"1.3.0"}])",
            kFailed + QStringLiteral("manifest is not a JSON object"));
    // 200,000 "[" ran the recursive parser out of stack and took the app down; now the size cap
    // stops it, and a nesting that fits under the cap is refused by depth.
    QTest::newRow("nested 200,000 deep")
        << QStringLiteral("7") << 200 << QByteArray(200000, '[') << false << QString() << QString()
        << QString() << kFailed + QStringLiteral("manifest larger than 65536 bytes");
    // 65,000 bytes fits under the 65536-byte cap, so the parser does run. It stops at offset 64,
    // the 65th "[", the first one past 64 levels.
    QTest::newRow("nested 65,000 deep")
        << QStringLiteral("7") << 200 << QByteArray(65000, '[') << false << QString() << QString()
        << QString() << kFailed + QStringLiteral("invalid JSON: nested deeper than 64 levels (offset 64)");

    // Only web pages are opened from what the server says; anything else gives the product page.
    for (const char *scheme : {"file:///etc/passwd", "smb://server/share/setup.exe", "javascript:alert(1)",
                               "ftp://dl.test/setup.exe", "https://"}) {
        const QByteArray body =
            R"({"latest_version":"1.3.0","download_url":")" + QByteArray(scheme) + R"("})";
        QTest::newRow(qPrintable(QStringLiteral("download_url %1").arg(QLatin1String(scheme))))
            << QStringLiteral("7") << 200 << body << true << QStringLiteral("1.3.0") << kDefaultNotes
            << kProductPage << QString();
    }
    // Notes fill a small box: a novel is cut (without splitting the emoji at the cut).
    const QString longNotes =
        QString(1998, QChar(0xAC00)) + QStringLiteral("😀") + QString(3000, QChar(0xAC00));
    // The emoji is a surrogate pair at UTF-16 positions 1998 and 1999. The expected notes keep the
    // 1998 syllables before it and end in an ellipsis, so both halves of the emoji are dropped
    // together.
    QTest::newRow("long notes are cut")
        << QStringLiteral("7") << 200
        << (R"({"latest_version":"1.3.0","notes":")" + longNotes.toUtf8() + R"("})") << true
        << QStringLiteral("1.3.0") << QString(1998, QChar(0xAC00)) + QChar(0x2026) << kProductPage
        << QString();
    // Notes exactly MaxNotesChars long come back unchanged, with no ellipsis added.
    const QString fitting = QString(UpdateManifest::MaxNotesChars, QChar(0xAC00));
    QTest::newRow("notes that fit are whole")
        << QStringLiteral("7") << 200
        << (R"({"latest_version":"1.3.0","notes":")" + fitting.toUtf8() + R"("})") << true
        << QStringLiteral("1.3.0") << fitting << kProductPage << QString();

    // Only 200 counts; any other answer is dropped without a word, whatever its body says.
    nothing("404", "7", 404, R"({"latest_version":"9.0.0"})");
    nothing("500", "7", 500, R"({"latest_version":"9.0.0"})");
    // 204 counts as a failure too: it is not 200, there is no offer, and nothing is logged.
    nothing("204 is not 200", "7", 204, "");
}

void TestUpdateService::manifestDecidesTheOffer()
{
    QFETCH(QString, appBuild);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, offered);
    QFETCH(QString, version);
    QFETCH(QString, notes);
    QFETCH(QString, downloadUrl);
    QFETCH(QString, logLine);

    // Only the build changes per row; the version stays at 1.2.6.
    GlobalConfig::setForTesting(QStringLiteral("1.2.6"), appBuild);
    LocalHttpServer server;
    QVERIFY(server.isListening());
    server.serve(kManifestPath, status, body);
    pointManifestAt(server.url(kManifestPath));

    // Constructed before the service so that every line the check logs is captured.
    ConsoleLog::Capture log;
    UpdateService service;
    const std::optional<UpdateOffer> offer = await(service.checkUpdate());

    // One request per check: a failed or refused answer is not retried.
    QCOMPARE(server.hits(kManifestPath), 1);
    QCOMPARE(offer.has_value(), offered);
    if (offer) {
        QCOMPARE(offer->version, version);
        QCOMPARE(offer->notes, notes);
        QCOMPARE(offer->downloadUrl, downloadUrl);
    }
    // The log must match exactly: either no line at all, or the single line the row expects.
    QCOMPARE(log.lines(), logLine.isEmpty() ? QStringList() : QStringList{logLine});
}

void TestUpdateService::slowAnswerIsAbandoned()
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QPointer<QTcpSocket> accepted;
    // Stores the accepted socket, which shows that the request reached the server and allows its
    // state to be checked later.
    connect(&silent, &QTcpServer::newConnection, this, [&] { accepted = silent.nextPendingConnection(); });
    pointManifestAt(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(silent.serverPort()).arg(kManifestPath)));

    ConsoleLog::Capture log;
    UpdateService service;
    // Only this silence ends the check; it must give up after 300 ms.
    service.setTimeout(300ms);
    QElapsedTimer clock;
    clock.start();
    const auto offer = await(service.checkUpdate());
    const qint64 waited = clock.elapsed();

    QVERIFY(!offer);
    QVERIFY(accepted); // the request did reach the server; it was the silence that ended the check
    // 280 ms as the lower bound allows for timer slack around the 300 ms deadline; the 3 s upper
    // bound shows the wait was not some longer default.
    QVERIFY2(waited >= 280 && waited < 3000, qPrintable(QString::number(waited)));
    QCOMPARE(log.lines(), QStringList{kFailed + QStringLiteral("no answer within 300 ms")});
    // The abandoned request is hung up, not left open behind the app's back.
    QTRY_COMPARE(accepted->state(), QAbstractSocket::UnconnectedState);
}

void TestUpdateService::unreachableServerIsLogged()
{
    // A port that was free a moment ago: nothing listens there now.
    QTcpServer probe;
    // Port 0 lets the system choose a free port; the listener is closed at once, so connections to
    // that port are refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    pointManifestAt(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(kManifestPath)));

    ConsoleLog::Capture log;
    UpdateService service;
    QVERIFY(!await(service.checkUpdate()));
    // The logged reason is the network error text, "Connection refused".
    QCOMPARE(log.lines(), QStringList{kFailed + QStringLiteral("Connection refused")});
}

void TestUpdateService::injectedManagerCarriesTheRequest()
{
    LocalHttpServer server;
    server.serve(kManifestPath, 200, R"({"latest_version":"1.3.0"})");
    pointManifestAt(server.url(kManifestPath));

    QNetworkAccessManager manager;
    // Counts the finished signals of the injected manager, showing that the request went through
    // it and not through a manager of the service's own.
    QSignalSpy finished(&manager, &QNetworkAccessManager::finished);
    UpdateService service;
    // Set before any check, so that both checks use this manager.
    service.setNetworkAccessManager(&manager);

    QVERIFY(await(service.checkUpdate()));
    QCOMPARE(finished.count(), 1);
    // A second check on the same service again goes through the injected manager, bringing the
    // count to 2.
    QVERIFY(await(service.checkUpdate()));
    QCOMPARE(finished.count(), 2);
}

void TestUpdateService::oversizedManifestIsRefusedWhileItArrives_data()
{
    QTest::addColumn<bool>("endless");
    QTest::newRow("announced as 1 MiB") << false;
    QTest::newRow("endless, length unknown") << true;
}

void TestUpdateService::oversizedManifestIsRefusedWhileItArrives()
{
    QFETCH(bool, endless);
    // A manifest that starts like a real one and never stops.
    StreamingHttpServer server(StreamingHttpServer::Pace::Flood, QByteArrayLiteral("application/json"),
                               QByteArrayLiteral(R"({"latest_version":"9.0.0","notes":")"));
    QVERIFY(server.isListening());
    if (!endless)
        server.setAnnouncedLength(1024 * 1024);
    pointManifestAt(server.url(kManifestPath));

    ConsoleLog::Capture log;
    UpdateService service;
    service.setTimeout(20s); // the cap, not the deadline, is what must end this
    const auto offer = await(service.checkUpdate());

    QVERIFY(!offer);
    QCOMPARE(log.lines(), QStringList{kFailed + QStringLiteral("manifest larger than 65536 bytes")});
    // Waits until the client has closed the flooding connection instead of reading it to the end.
    QTRY_VERIFY(server.clientHungUp());
    // The kernel's loopback socket buffers take a few MiB that the client never reads.
    QVERIFY2(server.bytesSent() < 16 * 1024 * 1024, qPrintable(QString::number(server.bytesSent())));
}

void TestUpdateService::screenSeesTheOfferOnlyWhileShown_data()
{
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("screen still shown") << false;
    QTest::newRow("screen closed before the answer") << true;
}

void TestUpdateService::screenSeesTheOfferOnlyWhileShown()
{
    QFETCH(bool, closedMeanwhile);
    LocalHttpServer server;
    server.serve(kManifestPath, 200,
                 R"({"latest_version":"1.4.0","notes":"새 기능","download_url":"https://dl.test/y"})");
    pointManifestAt(server.url(kManifestPath));

    auto screen = std::make_unique<QObject>();
    QList<UpdateOffer> shown;
    UpdateService service;
    // This overload takes the receiving screen through a QPointer, together with a callback that
    // is given the offer.
    auto task = service.checkUpdate(QPointer<QObject>(screen.get()),
                                    [&shown](UpdateOffer offer) { shown.append(offer); });
    // Destroying the screen while the request is still pending makes the QPointer null before the
    // answer arrives.
    if (closedMeanwhile)
        screen.reset();
    await(std::move(task));

    // The request is still sent and answered after the screen is gone; only the callback is
    // skipped.
    QCOMPARE(server.hits(kManifestPath), 1);
    if (closedMeanwhile) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].version, QStringLiteral("1.4.0"));
    QCOMPARE(shown[0].notes, QStringLiteral("새 기능"));
    QCOMPARE(shown[0].downloadUrl, QStringLiteral("https://dl.test/y"));
}

QTEST_MAIN(TestUpdateService)
#include "tst_update_service.moc"
