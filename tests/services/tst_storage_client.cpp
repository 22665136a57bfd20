// Signed storage addresses against answers no real backend gives: nested without end, endless, or
// an error page. Each is a StorageError with a readable reason; nothing takes the app down.
#include "services/cloud/StorageClient.h"
#include "services/cloud/SupabaseClient.h"
#include "support/Await.h"
#include "support/ScriptedHttpServer.h"
#include "support/StreamingHttpServer.h"
#include "support/TestProfile.h"

#include <QtTest/QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString kKey = QStringLiteral("sb_publishable_test");

// The address, or the error's text.
QString signedUrlOrError(const QString &base)
{
    SupabaseClient::initialize(base, kKey);
    try {
        return await(StorageClient::createSignedUrl(QStringLiteral("media_previews"),
                                                    QStringLiteral("items/1.png"), 60, 20s));
    } catch (const StorageError &e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}
} // namespace

class TestStorageClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_profile = std::make_unique<TestProfile>(false); }
    void cleanup()
    {
        SupabaseClient::resetForTesting();
        m_profile.reset();
    }

    void answerIsReadWithinBounds_data();
    void answerIsReadWithinBounds();
    void endlessAnswerIsRefusedWhileItArrives();

private:
    std::unique_ptr<TestProfile> m_profile;
};

void TestStorageClient::answerIsReadWithinBounds_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result"); // %1: the server's base address

    QTest::newRow("a signed path") << 200
                                   << QByteArray(R"({"signedURL":"/object/sign/media_previews/x?token=t"})")
                                   << QStringLiteral("%1/storage/v1/object/sign/media_previews/x?token=t");
    // 200,000 "[" ran the recursive parser out of stack; now the size cap stops it, and nesting
    // that fits under the cap is refused by depth.
    QTest::newRow("200,000 nested [")
        << 200 << QByteArray(200000, '[') << QStringLiteral("error: answer larger than 65536 bytes");
    QTest::newRow("65,000 nested [") << 200 << QByteArray(65000, '[')
                                     << QStringLiteral("error: the answer holds no signed address");
    QTest::newRow("an error nested without end")
        << 400 << QByteArray(R"({"message":)") + QByteArray(65000, '{') << QStringLiteral("error: HTTP 400");
    QTest::newRow("a signed path beside a deep member")
        << 200
        << QByteArray(R"({"signedURL":"/object/sign/a?token=t","x":)") + QByteArray(100, '[') +
               QByteArray(100, ']') + "}"
        << QStringLiteral("error: the answer holds no signed address");
}

void TestStorageClient::answerIsReadWithinBounds()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    ScriptedHttpServer server;
    QVERIFY(server.isListening());
    server.setHandler([status, body](const ReceivedRequest &) {
        return ScriptedHttpServer::answer(status, body, QByteArrayLiteral("application/json"));
    });
    if (result.contains(QLatin1String("%1")))
        result = result.arg(server.base());
    QCOMPARE(signedUrlOrError(server.base()), result);
}

void TestStorageClient::endlessAnswerIsRefusedWhileItArrives()
{
    StreamingHttpServer server(StreamingHttpServer::Pace::Flood, QByteArrayLiteral("application/json"),
                               QByteArrayLiteral(R"({"signedURL":")"));
    QVERIFY(server.isListening());
    const QString base = server.url(QString()).toString();
    QCOMPARE(signedUrlOrError(base), QStringLiteral("error: answer larger than 65536 bytes"));
    // The network thread closes an aborted POST's connection lazily (seconds here, not at once).
    QTRY_VERIFY_WITH_TIMEOUT(server.clientHungUp(), 30000);
    // The kernel's loopback socket buffers take a few MiB that the client never reads.
    QVERIFY2(server.bytesSent() < 16 * 1024 * 1024, qPrintable(QString::number(server.bytesSent())));
}

QTEST_MAIN(TestStorageClient)
#include "tst_storage_client.moc"
