// Loading pictures without blocking the UI: from a loopback server and from files, decoded on a
// worker, scaled down on request, kept in the shared memory cache and in the disk cache of the data
// directory, and dropped when the loader goes or starts another load.
#include "services/ImageLoader.h"
#include "services/NetworkAccess.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedHttpServer.h"
#include "support/StreamingHttpServer.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest/QtTest>
#include <memory>

using State = ImageLoader::State;

class TestImageLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loadsFromTheNetwork_data();
    void loadsFromTheNetwork();
    void memoryCacheAnswersAtOnce();
    void diskCacheServesALaterRun();
    void laterLoadOrDestructionDropsTheEarlierOne();
    void loadsFiles_data();
    void loadsFiles();
    void endlessPictureIsRefusedAtTheCap_data();
    void endlessPictureIsRefusedAtTheCap();
    void tricklingPictureMeetsTheDeadline();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();

private:
    // Serves the scripted server's requests by path. The tests rely on this mapping from path to
    // reply.
    QFuture<QHttpServerResponse> answer(const ReceivedRequest &request);

    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<ScriptedHttpServer> m_server;
    // Replies to /held, kept here so a test can send them whenever it chooses. They are cleared in
    // cleanup after the server is gone.
    QList<DeferredAnswer> m_held;
};

void TestImageLoader::init()
{
    m_profile = std::make_unique<TestProfile>(false);
    m_server = std::make_unique<ScriptedHttpServer>();
    m_server->setHandler([this](const ReceivedRequest &request) { return answer(request); });
    // The memory cache is shared by all loaders. Clearing it makes every test begin cold.
    ImageLoader::clearMemoryCache();
}

void TestImageLoader::cleanup()
{
    // Restores the default load deadline that the trickle test lowers, so later tests get the
    // normal limit again.
    ImageLoader::setDeadlineForTesting(ImageLoader::DefaultDeadlineMs);
    m_server.reset();
    m_held.clear();
    m_profile.reset();
}

QFuture<QHttpServerResponse> TestImageLoader::answer(const ReceivedRequest &request)
{
    // Both paths serve the same 400×100 PNG. The disk-cache test counts requests on /other.png, a
    // path the other tests do not request.
    if (request.path == QLatin1String("/wide.png") || request.path == QLatin1String("/other.png")) {
        QHttpServerResponse response = ScriptedHttpServer::response(
            200, MediaFixtures::png(Qt::darkGreen, QSize(400, 100)), QByteArrayLiteral("image/png"));
        // What picture hosts send: the disk cache may keep it.
        response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("public, max-age=86400"));
        return ScriptedHttpServer::ready(std::move(response));
    }
    // Declared image/png but not decodable, so the load must end in Failed.
    if (request.path == QLatin1String("/text"))
        return ScriptedHttpServer::answer(200, QByteArrayLiteral("not a picture"),
                                          QByteArrayLiteral("image/png"));
    // Never answered here. The future completes only when a test calls send on the stored reply.
    if (request.path == QLatin1String("/held")) {
        m_held.append(m_server->defer());
        return m_held.last().future();
    }
    return ScriptedHttpServer::answer(404, QByteArrayLiteral("missing"), QByteArrayLiteral("text/plain"));
}

void TestImageLoader::loadsFromTheNetwork_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<State>("state");
    QTest::addColumn<QSize>("size");
    // maxSide 0 means no scaling. With 200, the longest side of 400 is halved, giving 200×50. With
    // 1000, the picture is never enlarged.
    QTest::newRow("full size") << QStringLiteral("/wide.png") << 0 << State::Loaded << QSize(400, 100);
    QTest::newRow("scaled down, proportions kept")
        << QStringLiteral("/wide.png") << 200 << State::Loaded << QSize(200, 50);
    QTest::newRow("smaller than the limit stays")
        << QStringLiteral("/wide.png") << 1000 << State::Loaded << QSize(400, 100);
    QTest::newRow("404") << QStringLiteral("/missing.png") << 0 << State::Failed << QSize();
    QTest::newRow("bytes that are no picture") << QStringLiteral("/text") << 0 << State::Failed << QSize();
}

void TestImageLoader::loadsFromTheNetwork()
{
    QFETCH(QString, path);
    QFETCH(int, maxSide);
    QFETCH(State, state);
    QFETCH(QSize, size);
    ImageLoader loader;
    QSignalSpy loaded(&loader, &ImageLoader::loaded);
    QSignalSpy failed(&loader, &ImageLoader::failed);
    loader.loadUrl(m_server->url(path), maxSide);
    // The state switches to Loading inside the call, before any reply arrives.
    QCOMPARE(loader.state(), State::Loading);
    // Each load ends in exactly one of the two signals, never both.
    QTRY_COMPARE(loaded.size() + failed.size(), 1);
    QCOMPARE(loader.state(), state);
    if (state == State::Failed) {
        QVERIFY(loader.image().isNull());
        QVERIFY(!loader.error().isEmpty());
    } else {
        QCOMPARE(loader.image().size(), size);
    }
}

void TestImageLoader::memoryCacheAnswersAtOnce()
{
    ImageLoader first;
    QSignalSpy loaded(&first, &ImageLoader::loaded);
    first.loadUrl(m_server->url(QStringLiteral("/wide.png")), 200);
    // This load fills the memory cache for this address at maxSide 200.
    QVERIFY(loaded.wait());

    ImageLoader second;
    QSignalSpy again(&second, &ImageLoader::loaded);
    second.loadUrl(m_server->url(QStringLiteral("/wide.png")), 200);
    // Delivered inside the call: a card scrolled back into view has its picture in its first paint.
    QCOMPARE(again.size(), 1);
    QCOMPARE(second.image().size(), QSize(200, 50));
    // Another size is another picture.
    second.loadUrl(m_server->url(QStringLiteral("/wide.png")), 100);
    // maxSide 100 misses the cached 200-pixel picture and loads again: 400×100 scaled to 100×25.
    QCOMPARE(second.state(), State::Loading);
    QTRY_COMPARE(second.state(), State::Loaded);
    QCOMPARE(second.image().size(), QSize(100, 25));
}

void TestImageLoader::diskCacheServesALaterRun()
{
    ImageLoader first;
    QSignalSpy loaded(&first, &ImageLoader::loaded);
    first.loadUrl(m_server->url(QStringLiteral("/other.png")));
    QVERIFY(loaded.wait());
    QCOMPARE(m_server->count(QStringLiteral("/other.png")), 1);
    // The disk cache may be written after loaded fires, so the test polls for a file under the
    // cache directory.
    QTRY_VERIFY(
        QDirIterator(NetworkAccess::diskCacheDir(), QDir::Files, QDirIterator::Subdirectories).hasNext());
    QVERIFY(NetworkAccess::diskCacheDir().startsWith(m_profile->dataDir()));

    ImageLoader::clearMemoryCache(); // as after a restart
    ImageLoader second;
    QSignalSpy again(&second, &ImageLoader::loaded);
    second.loadUrl(m_server->url(QStringLiteral("/other.png")));
    QVERIFY(again.wait());
    QCOMPARE(second.image().size(), QSize(400, 100));
    // Still one request: after the memory cache was emptied, the second load was answered from
    // disk. The Cache-Control header on the reply allows this.
    QCOMPARE(m_server->count(QStringLiteral("/other.png")), 1);
}

void TestImageLoader::laterLoadOrDestructionDropsTheEarlierOne()
{
    auto loader = std::make_unique<ImageLoader>();
    QSignalSpy loaded(loader.get(), &ImageLoader::loaded);
    QSignalSpy failed(loader.get(), &ImageLoader::failed);
    loader->loadUrl(m_server->url(QStringLiteral("/held")));
    // Wait until the server has the first request before replacing it.
    QTRY_COMPARE(m_held.size(), 1);
    loader->loadUrl(m_server->url(QStringLiteral("/wide.png")));
    QTRY_COMPARE(loaded.size(), 1);
    // The late reply to the replaced request is dropped. It causes no second loaded and no failed,
    // and the image stays 400×100.
    m_held.first().send(ScriptedHttpServer::response(200, MediaFixtures::png(Qt::red, QSize(5, 5)),
                                                     QByteArrayLiteral("image/png")));
    QTest::qWait(100);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(loader->image().size(), QSize(400, 100));

    // Gone while its answer is under way: nothing arrives, nothing breaks.
    loader->loadUrl(m_server->url(QStringLiteral("/held")));
    QTRY_COMPARE(m_held.size(), 2);
    // Destroying the loader while its request is still open. The send and the pause afterwards
    // must not deliver or crash anything.
    loader.reset();
    m_held.last().send(ScriptedHttpServer::response(200, MediaFixtures::png(Qt::red, QSize(5, 5)),
                                                    QByteArrayLiteral("image/png")));
    QTest::qWait(100);
}

void TestImageLoader::loadsFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("write");
    QTest::addColumn<State>("state");
    QTest::newRow("a picture") << QStringLiteral("p.png") << true << State::Loaded;
    QTest::newRow("no file") << QStringLiteral("none.png") << false << State::Failed;
}

void TestImageLoader::loadsFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, write);
    QFETCH(State, state);
    const QString path = m_profile->path(name);
    if (write)
        QVERIFY(MediaFixtures::writePng(path, Qt::blue, QSize(300, 600)));
    ImageLoader loader;
    // A 300×600 file with maxSide 150: the longest side, 600, becomes 150, so the width becomes
    // 75.
    loader.loadFile(path, 150);
    QTRY_COMPARE(loader.state(), state);
    if (state == State::Loaded) {
        QCOMPARE(loader.image().size(), QSize(75, 150));
        // The same path holding a newer file is a new picture, not the cached one.
        QTest::qWait(20);
        QVERIFY(MediaFixtures::writePng(path, Qt::red, QSize(100, 100)));
        loader.loadFile(path, 150);
        QTRY_COMPARE(loader.state(), State::Loaded);
        // The new 100×100 file is within 150, so it comes back unscaled.
        QCOMPARE(loader.image().size(), QSize(100, 100));
    }
}

void TestImageLoader::endlessPictureIsRefusedAtTheCap_data()
{
    QTest::addColumn<qint64>("announced"); // -1: no Content-Length
    QTest::newRow("endless, length unknown") << qint64(-1);
    QTest::newRow("announced as 1 GiB") << qint64(1024) * 1024 * 1024;
}

void TestImageLoader::endlessPictureIsRefusedAtTheCap()
{
    QFETCH(qint64, announced);
    // Starts like a PNG and never ends: before the cap, this grew the process by gigabytes.
    StreamingHttpServer server(StreamingHttpServer::Pace::Flood, QByteArrayLiteral("image/png"),
                               MediaFixtures::png(Qt::red, QSize(4, 4)).left(16));
    QVERIFY(server.isListening());
    if (announced >= 0)
        server.setAnnouncedLength(announced);
    ImageLoader loader;
    QSignalSpy failed(&loader, &ImageLoader::failed);
    loader.loadUrl(server.url(QStringLiteral("/endless.png")));
    // Up to 30 s: the loader must read up to its cap before it refuses.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 30000);
    QCOMPARE(loader.state(), State::Failed);
    // 20971520 bytes is 20 × 1024 × 1024, that is 20 MiB.
    QCOMPARE(loader.error(), QStringLiteral("picture larger than 20971520 bytes"));
    // After refusing, the loader must also close the connection, not just stop reading.
    QTRY_VERIFY(server.clientHungUp());
    // The cap, plus the few MiB the kernel's loopback socket buffers take; not the endless rest.
    QVERIFY2(server.bytesSent() < ImageLoader::MaxPictureBytes + 16 * 1024 * 1024,
             qPrintable(QString::number(server.bytesSent())));
}

void TestImageLoader::tricklingPictureMeetsTheDeadline()
{
    // One byte every 20 ms is never idle long enough for the transfer time-out.
    StreamingHttpServer server(StreamingHttpServer::Pace::Trickle, QByteArrayLiteral("image/png"));
    server.setTrickleInterval(20);
    // About 20 bytes arrive within the 400 ms deadline, so it is the overall deadline that must
    // end the load, not a check for idleness.
    ImageLoader::setDeadlineForTesting(400);
    ImageLoader loader;
    QSignalSpy failed(&loader, &ImageLoader::failed);
    loader.loadUrl(server.url(QStringLiteral("/slow.png")));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QCOMPARE(loader.error(), QStringLiteral("no picture within 400 ms"));
    // Failing by the deadline also hangs up on the still-sending server.
    QTRY_VERIFY(server.clientHungUp());
}

void TestImageLoader::onlyWebAddressesAreFetched_data()
{
    // %2: the same kind of picture encoded as base64 for the data: row.
    QTest::addColumn<QString>("address"); // %1: a real picture in the data directory
    QTest::newRow("a local file") << QStringLiteral("file://%1");
    QTest::newRow("a resource of the app") << QStringLiteral("qrc:/assets/icon/app.png");
    QTest::newRow("inline data") << QStringLiteral("data:image/png;base64,%2");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/a.png");
    // An http address with an empty host must be refused even though the scheme is a web scheme.
    QTest::newRow("http without a host") << QStringLiteral("http:///a.png");
}

void TestImageLoader::onlyWebAddressesAreFetched()
{
    QFETCH(QString, address);
    const QString picture = m_profile->path(QStringLiteral("secret.png"));
    QVERIFY(MediaFixtures::writePng(picture, Qt::blue, QSize(8, 8)));
    // The local file exists and is a valid picture. A refusal therefore comes from the scheme
    // check, not from a missing file.
    address.replace(QLatin1String("%1"), picture);
    address.replace(QLatin1String("%2"),
                    QString::fromLatin1(MediaFixtures::png(Qt::blue, QSize(8, 8)).toBase64()));
    const QUrl url(address);

    ImageLoader loader;
    QSignalSpy loaded(&loader, &ImageLoader::loaded);
    loader.loadUrl(url);
    // Refused inside the call, before any request.
    QCOMPARE(loader.state(), State::Failed);
    QVERIFY2(loader.error().startsWith(QStringLiteral("not a web address: ")), qPrintable(loader.error()));
    // A short pause confirms that no loaded signal arrives after the refusal.
    QTest::qWait(50);
    QCOMPARE(loaded.size(), 0);
}

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
