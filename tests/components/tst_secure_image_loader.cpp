// The secure image loader: a local file first (looked at on every paint), else the cloud preview
// through a signed address from a loopback storage stand-in, the process-wide cache of signed
// addresses, its loading and error boxes, and the console line of a failed signing.
#include "components/media/SecureImageLoader.h"
#include "core/ConsoleLog.h"
#include "services/ImageLoader.h"
#include "services/cloud/SupabaseClient.h"
#include "support/MediaFixtures.h"
#include "support/StorageStandIn.h"
#include "support/TestProfile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest/QtTest>
#include <memory>

using Shown = SecureImageLoader::Shown;
using Fit = SecureImageLoader::Fit;

namespace {
// kKey is the only key m_storage accepts, and init hands the same key to SupabaseClient.
// cloudPreviewThroughSignedAddress checks that it goes out both as the apikey header and as the
// bearer token.
const QString kKey = QStringLiteral("sb_publishable_test_key");
// Every object in these tests is put into this bucket, so each signing and download here goes to
// it.
const QString kBucket = QStringLiteral("media_previews");
// Blue and red sit far apart, so a single sampled pixel passed to MediaFixtures::near shows which
// picture the loader drew.
const QColor kBlue(20, 60, 220);
const QColor kRed(220, 30, 30);

// Paints the loader (which is what looks at the file and starts a picture's load) until it shows `want`.
bool paintsInto(SecureImageLoader &loader, Shown want)
{
    // Polls up to 200 times with 10 ms waits, so about two seconds plus paint time. Only a paint
    // advances the loader, and its loads finish asynchronously, so one grab is not enough.
    for (int i = 0; i < 200; ++i) {
        // grab renders the widget, which runs its paint path where the loader checks the local
        // file and starts any picture load.
        loader.grab();
        if (loader.shown() == want)
            return true;
        QTest::qWait(10);
    }
    // Returning false lets the caller's QVERIFY report a loader that never reached the wanted
    // state.
    return false;
}
} // namespace

// init gives each slot a fresh profile, storage server, client setup, emptied caches and console
// capture, so no test sees another's signed addresses or pictures.
class TestSecureImageLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void localFileNeedsNoRequest();
    void cloudPreviewThroughSignedAddress();
    void laterLoaderTakesTheCachedAddress();
    void concurrentLoadersKeepTheLastAnswer();
    void answerIsCachedAfterTheLoaderHasGone();
    void failedSigningIsLogged_data();
    void failedSigningIsLogged();
    void failingDownloadShowsTheErrorBox();
    void nothingToShow();
    void onlyACloudPathChangeResolvesAgain();
    void localFileIsLookedAtOnEveryPaint();

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<StorageStandIn> m_storage;
    std::unique_ptr<ConsoleLog::Capture> m_console;
};

void TestSecureImageLoader::init()
{
    m_profile = std::make_unique<TestProfile>(false);
    // The storage server must be listening before the client is pointed at its base address.
    m_storage = std::make_unique<StorageStandIn>(kKey);
    QVERIFY(m_storage->server().isListening());
    // The client is process-wide, so each test points it at that test's own loopback server.
    SupabaseClient::initialize(m_storage->base(), kKey);
    // Both caches are process-wide. Left filled, a loader would take an earlier test's address or
    // picture and skip the request the test counts.
    SecureImageLoader::clearUrlCacheForTesting();
    ImageLoader::clearMemoryCache();
    // Capture starts last, so only console lines written by the test itself are compared.
    m_console = std::make_unique<ConsoleLog::Capture>();
}

void TestSecureImageLoader::cleanup()
{
    // Teardown runs in reverse of init: the client is reset before the server behind its base
    // address is destroyed.
    m_console.reset();
    SupabaseClient::resetForTesting();
    m_storage.reset();
    m_profile.reset();
}

void TestSecureImageLoader::localFileNeedsNoRequest()
{
    // A local file and a cloud object both exist for the same loader, so the assertions below show
    // the local file wins.
    const QString local = m_profile->path(QStringLiteral("photo.png"));
    QVERIFY(MediaFixtures::writePng(local, kRed, QSize(100, 50)));
    m_storage->putObject(kBucket, QStringLiteral("items/1.png"), MediaFixtures::png(kBlue, QSize(10, 10)));

    SecureImageLoader loader(local, QStringLiteral("items/1.png"), Fit::Cover);
    // With a 200x100 widget and a 100x50 red picture, Cover fills the box, so the centre pixel
    // (100, 50) must be red.
    loader.resize(200, 100);
    QVERIFY(paintsInto(loader, Shown::LocalFile));
    // Gives any sign request that was started 50 ms to reach the server before the zero count is
    // checked.
    QTest::qWait(50);
    QCOMPARE(m_storage->signRequests(), 0);
    QVERIFY(!loader.signedUrl());
    QVERIFY(MediaFixtures::near(MediaFixtures::renderOf(loader).pixelColor(100, 50), kRed));
    // Without a given height the picture's proportions decide.
    QCOMPARE(loader.heightForWidth(200), 100);
    // The picture is 2:1, so a width of 200 gives 100 and a width of 300 gives 150.
    QCOMPARE(loader.heightForWidth(300), 150);
}

void TestSecureImageLoader::cloudPreviewThroughSignedAddress()
{
    // The path holds a space and non-ASCII characters, so it must survive being put into the sign
    // request and the signed address.
    m_storage->putObject(kBucket, QStringLiteral("items/7 사진.png"),
                         MediaFixtures::png(kBlue, QSize(80, 60)));
    // This local path is never written, so the loader falls back to the cloud path.
    SecureImageLoader loader(m_profile->path(QStringLiteral("gone.png")), QStringLiteral("items/7 사진.png"),
                             Fit::Cover);
    loader.resize(160, 150);
    // The sign request starts in the constructor, so the loader is loading before any paint.
    QVERIFY(loader.isLoading());
    loader.grab();
    QCOMPARE(loader.shown(), Shown::LoadingBox);
    // While the address is unresolved there is no picture ratio, so the height is the fixed
    // DefaultBoxHeight.
    QCOMPARE(loader.heightForWidth(160), SecureImageLoader::DefaultBoxHeight);

    QSignalSpy resolved(&loader, &SecureImageLoader::resolveFinished);
    QVERIFY(resolved.wait());
    // The first argument of resolveFinished is whether signing succeeded.
    QCOMPARE(resolved.first().first().toBool(), true);
    QCOMPARE(m_storage->signRequests(), 1);
    // The loader asks the server for an expiry of 60.
    QCOMPARE(m_storage->lastExpiresIn(), 60);
    const ReceivedRequest &sign = m_storage->server().requests().first();
    QCOMPARE(sign.method, QByteArrayLiteral("POST"));
    QCOMPARE(sign.header("apikey"), kKey.toUtf8());
    QCOMPARE(sign.header("authorization"), QByteArrayLiteral("Bearer ") + kKey.toUtf8());
    // The server issues a path relative to its storage API. The loader prefixes it with the base
    // address plus "/storage/v1", and that full address is also what the cache holds.
    const QString expected = m_storage->base() + QStringLiteral("/storage/v1") + m_storage->issued().first();
    QCOMPARE(loader.signedUrl(), std::optional<QString>(expected));
    QCOMPARE(SecureImageLoader::cachedSignedUrl(QStringLiteral("items/7 사진.png")),
             std::optional<QString>(expected));
    QVERIFY(!loader.isLoading());

    // The download starts only on a paint after resolving, and exactly one download follows.
    QVERIFY(paintsInto(loader, Shown::NetworkImage));
    QCOMPARE(m_storage->downloads(), 1);
    QVERIFY(MediaFixtures::near(MediaFixtures::renderOf(loader).pixelColor(80, 60), kBlue));
    // An 80x60 picture at width 160 gives 160 * 60 / 80 = 120.
    QCOMPARE(loader.heightForWidth(160), 120);
}

void TestSecureImageLoader::laterLoaderTakesTheCachedAddress()
{
    m_storage->putObject(kBucket, QStringLiteral("p.png"), MediaFixtures::png(kBlue, QSize(40, 40)));
    // An empty local path sends the loader straight to the cloud path.
    auto first = std::make_unique<SecureImageLoader>(QString(), QStringLiteral("p.png"), Fit::Cover);
    QSignalSpy resolved(first.get(), &SecureImageLoader::resolveFinished);
    QVERIFY(resolved.wait());
    // The first loader is destroyed before the second is built, so the address can only come from
    // the cache.
    first.reset();

    SecureImageLoader second(QString(), QStringLiteral("p.png"), Fit::Contain);
    // Straight from the cache: no loading box, no request.
    QVERIFY(!second.isLoading());
    QCOMPARE(second.signedUrl(), SecureImageLoader::cachedSignedUrl(QStringLiteral("p.png")));
    second.resize(40, 40);
    QVERIFY(paintsInto(second, Shown::NetworkImage));
    // Still one sign request in total, across both loaders.
    QCOMPARE(m_storage->signRequests(), 1);
}

void TestSecureImageLoader::concurrentLoadersKeepTheLastAnswer()
{
    m_storage->putObject(kBucket, QStringLiteral("p.png"), MediaFixtures::png(kBlue, QSize(40, 40)));
    // Held requests let both loaders be in flight at once, each having missed the cache.
    m_storage->setHoldSigning(true);
    SecureImageLoader a(QString(), QStringLiteral("p.png"), Fit::Cover);
    SecureImageLoader b(QString(), QStringLiteral("p.png"), Fit::Cover);
    // Neither found the path in the cache, so each asked for itself.
    QTRY_COMPARE(m_storage->heldCount(), 2);
    QVERIFY(a.isLoading() && b.isLoading());

    QSignalSpy aDone(&a, &SecureImageLoader::resolveFinished);
    QSignalSpy bDone(&b, &SecureImageLoader::resolveFinished);
    // Index 1 is b's request. issued() then lists addresses in the order they were answered.
    m_storage->releaseHeld(1); // the second request is answered first
    QVERIFY(bDone.wait());
    const QString firstToArrive =
        m_storage->base() + QStringLiteral("/storage/v1") + m_storage->issued().at(0);
    QCOMPARE(SecureImageLoader::cachedSignedUrl(QStringLiteral("p.png")),
             std::optional<QString>(firstToArrive));

    m_storage->releaseHeld(0);
    QVERIFY(aDone.wait());
    const QString lastToArrive =
        m_storage->base() + QStringLiteral("/storage/v1") + m_storage->issued().at(1);
    // Two signings give different tokens, so the cached value shows which answer came last.
    QVERIFY(firstToArrive != lastToArrive);
    // The cache takes the answer that arrives last. Here that is a's, overwriting b's, even though
    // a asked first.
    QCOMPARE(SecureImageLoader::cachedSignedUrl(QStringLiteral("p.png")),
             std::optional<QString>(lastToArrive));
    // Each loader keeps its own answer.
    QCOMPARE(b.signedUrl(), std::optional<QString>(firstToArrive));
    QCOMPARE(a.signedUrl(), std::optional<QString>(lastToArrive));
}

void TestSecureImageLoader::answerIsCachedAfterTheLoaderHasGone()
{
    m_storage->putObject(kBucket, QStringLiteral("p.png"), MediaFixtures::png(kBlue, QSize(40, 40)));
    m_storage->setHoldSigning(true);
    auto loader = std::make_unique<SecureImageLoader>(QString(), QStringLiteral("p.png"), Fit::Cover);
    QTRY_COMPARE(m_storage->heldCount(), 1);
    // The loader is gone while its request is still held, so the reply has no loader to go to.
    loader.reset(); // scrolled away while the request was under way
    m_storage->releaseHeld(0);
    // The reply comes after the release, so the check polls. The cache is filled even though no
    // loader receives the answer.
    QTRY_VERIFY(SecureImageLoader::cachedSignedUrl(QStringLiteral("p.png")).has_value());
}

void TestSecureImageLoader::failedSigningIsLogged_data()
{
    // failure selects how signing is broken below, and error is the text expected inside the
    // single console line.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    QTest::newRow("cloud not configured")
        << QStringLiteral("unconfigured") << QStringLiteral("the cloud backend is not configured");
    QTest::newRow("object not in the bucket")
        << QStringLiteral("missing") << QStringLiteral("Object not found (HTTP 400)");
    QTest::newRow("key refused") << QStringLiteral("wrong key") << QStringLiteral("Invalid key (HTTP 401)");
    QTest::newRow("storage not reachable")
        << QStringLiteral("unreachable") << QStringLiteral("Connection refused");
}

void TestSecureImageLoader::failedSigningIsLogged()
{
    QFETCH(QString, failure);
    QFETCH(QString, error);
    m_storage->putObject(kBucket, QStringLiteral("p.png"), MediaFixtures::png(kBlue, QSize(40, 40)));
    if (failure == QLatin1String("unconfigured")) {
        SupabaseClient::resetForTesting();
    } else if (failure == QLatin1String("missing")) {
        // Signing an object that is not in the bucket is refused, and the server answers with HTTP
        // 400.
        m_storage->removeObject(kBucket, QStringLiteral("p.png"));
    } else if (failure == QLatin1String("wrong key")) {
        // The server accepts only kKey, so this key gets HTTP 401.
        SupabaseClient::initialize(m_storage->base(), QStringLiteral("another_key"));
    } else {
        // Binds a loopback port and closes it at once, so connecting there is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there any more
        SupabaseClient::initialize(QStringLiteral("http://127.0.0.1:%1").arg(port), kKey);
    }

    // Without a configured cloud the answer is there before the constructor returns.
    SecureImageLoader loader(QString(), QStringLiteral("p.png"), Fit::Cover);
    loader.resize(100, 100);
    // The network cases fail only after a round trip, so this polls.
    QTRY_VERIFY(!loader.isLoading());
    // Exactly one line is logged, holding the server's message or the connection error.
    QCOMPARE(m_console->lines(), QStringList{QStringLiteral("--- [SECURE IMAGE] Failed to get signed URL: ") +
                                             error + QStringLiteral(" ---")});
    QVERIFY(!loader.isLoading());
    QVERIFY(!loader.signedUrl());
    // A failed signing leaves nothing in the cache for the path.
    QVERIFY(!SecureImageLoader::cachedSignedUrl(QStringLiteral("p.png")));
    loader.grab();
    // After a failed signing the next paint shows the error box, not the loading box.
    QCOMPARE(loader.shown(), Shown::ErrorBox);
}

void TestSecureImageLoader::failingDownloadShowsTheErrorBox()
{
    m_storage->putObject(kBucket, QStringLiteral("p.png"), MediaFixtures::png(kBlue, QSize(40, 40)));
    SecureImageLoader loader(QString(), QStringLiteral("p.png"), Fit::Cover);
    loader.resize(100, 100);
    QSignalSpy resolved(&loader, &SecureImageLoader::resolveFinished);
    QVERIFY(resolved.wait());
    // The stand-in no longer honours the token (as after the object is gone or the address expired).
    m_storage->removeObject(kBucket, QStringLiteral("p.png"));
    // The first paint after resolving starts the download and shows the loading box until it ends.
    loader.grab();
    QCOMPARE(loader.shown(), Shown::LoadingBox);
    QVERIFY(paintsInto(loader, Shown::ErrorBox));
    // Despite the many paints in paintsInto, the failed download is attempted once.
    QCOMPARE(m_storage->downloads(), 1);
    // A failed download writes no console line. Only failed signing is logged.
    QVERIFY(m_console->lines().isEmpty());
}

void TestSecureImageLoader::nothingToShow()
{
    // The local file is missing and there is no cloud path, so nothing is requested and the loader
    // is never loading.
    SecureImageLoader loader(m_profile->path(QStringLiteral("gone.png")), std::nullopt, Fit::Cover);
    QVERIFY(!loader.isLoading());
    loader.resize(120, 150);
    loader.grab();
    QCOMPARE(loader.shown(), Shown::ErrorBox);
    QCOMPARE(loader.heightForWidth(120), 150);
    QTest::qWait(30);
    QCOMPARE(m_storage->server().requests().size(), 0);

    // A given width of 64 and height of 90 fix the height for any width, and the size hint is that
    // pair.
    SecureImageLoader sized(QString(), std::nullopt, Fit::Contain, 64, 90);
    QCOMPARE(sized.heightForWidth(500), 90);
    QCOMPARE(sized.sizeHint(), QSize(64, 90));
}

void TestSecureImageLoader::onlyACloudPathChangeResolvesAgain()
{
    m_storage->putObject(kBucket, QStringLiteral("a.png"), MediaFixtures::png(kBlue, QSize(40, 40)));
    m_storage->putObject(kBucket, QStringLiteral("b.png"), MediaFixtures::png(kRed, QSize(40, 40)));
    SecureImageLoader loader(QString(), QStringLiteral("a.png"), Fit::Cover);
    QSignalSpy resolved(&loader, &SecureImageLoader::resolveFinished);
    QVERIFY(resolved.wait());

    // Changing only the local path starts no new signing.
    loader.setLocalPath(m_profile->path(QStringLiteral("still-missing.png")));
    QTest::qWait(50);
    QCOMPARE(m_storage->signRequests(), 1);

    // A new cloud path starts resolving at once, without waiting for a paint.
    loader.setCloudPath(QStringLiteral("b.png"));
    QVERIFY(loader.isLoading());
    QVERIFY(resolved.wait());
    QCOMPARE(m_storage->signRequests(), 2);
    // The signed address names the object and carries its token as a query.
    QVERIFY(loader.signedUrl()->contains(QStringLiteral("/b.png?token=")));
    loader.resize(40, 40);
    QVERIFY(paintsInto(loader, Shown::NetworkImage));
    QVERIFY(MediaFixtures::near(MediaFixtures::renderOf(loader).pixelColor(20, 20), kRed));

    // With no cloud path and no local file, the next paint shows the error box.
    loader.setCloudPath(std::nullopt);
    loader.grab();
    QCOMPARE(loader.shown(), Shown::ErrorBox);
}

void TestSecureImageLoader::localFileIsLookedAtOnEveryPaint()
{
    const QString local = m_profile->path(QStringLiteral("photo.png"));
    QVERIFY(MediaFixtures::writePng(local, kRed, QSize(40, 40)));
    SecureImageLoader loader(local, std::nullopt, Fit::Cover);
    loader.resize(40, 40);
    QVERIFY(paintsInto(loader, Shown::LocalFile));

    // The deletion is seen on the very next paint, with no signal or wait.
    QVERIFY(QFile::remove(local));
    loader.grab();
    QCOMPARE(loader.shown(), Shown::ErrorBox);

    // Blue content at the same path. The blue pixel below shows the new file is drawn, not the red
    // picture shown before the deletion.
    QVERIFY(MediaFixtures::writePng(local, kBlue, QSize(40, 40)));
    QVERIFY(paintsInto(loader, Shown::LocalFile));
    QVERIFY(MediaFixtures::near(MediaFixtures::renderOf(loader).pixelColor(20, 20), kBlue));
}

// QTEST_MAIN creates the application the widgets need. The moc include is required because
// Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TestSecureImageLoader)
#include "tst_secure_image_loader.moc"
