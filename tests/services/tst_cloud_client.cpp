// The hosted-backend client against the stand-in that speaks the service's protocol: REST rows,
// storage uploads and the live view of a table over the realtime feed.
#include "services/NetworkAccess.h"
#include "services/cloud/CloudLiveView.h"
#include "services/cloud/CloudRest.h"
#include "services/cloud/StorageClient.h"
#include "services/cloud/SupabaseClient.h"
#include "support/Await.h"
#include "support/BackendStandIn.h"
#include "support/TestProfile.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest/QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString kItems = QStringLiteral("memo_items");

QString failure(QCoro::Task<> &&task)
{
    return failureOf(std::move(task));
}

QStringList contents(const QList<CloudJson::Row> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out.append(row.value(QStringLiteral("content")).toString());
    return out;
}
} // namespace

class TestCloudClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>(false);
        m_backend = std::make_unique<BackendStandIn>();
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        SupabaseClient::initialize(m_backend->base() + QStringLiteral("/"), m_backend->key());
    }
    void cleanup()
    {
        SupabaseClient::resetForTesting();
        m_backend.reset();
        m_profile.reset();
    }

    void rowsAreWrittenAndFoundByTheirValues();
    void severalRowsWhereOneIsExpectedIsAnError();
    void serverRefusalsNameTheOperationAndTheServersWords_data();
    void serverRefusalsNameTheOperationAndTheServersWords();
    void uploadReplacesAndIsServedAtThePublicAddress();
    void liveViewFollowsChangesAndCatchesUpAfterReconnecting();
    void liveViewHeartbeatsKeepTheConnection();

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<BackendStandIn> m_backend;
};

void TestCloudClient::rowsAreWrittenAndFoundByTheirValues()
{
    // "+" and "&" in a value must reach the server as themselves, not as a space or a new parameter.
    const QString tricky = QStringLiteral("a+b & c=d 메모");
    await(CloudRest::insert(kItems, {{QStringLiteral("mobile_id"), qint64(1)},
                                     {QStringLiteral("room_id"), qint64(7)},
                                     {QStringLiteral("content"), tricky},
                                     {QStringLiteral("sender_id"), QVariant()}}));
    await(CloudRest::insert(kItems, {{QStringLiteral("mobile_id"), qint64(2)},
                                     {QStringLiteral("room_id"), qint64(7)},
                                     {QStringLiteral("content"), QStringLiteral("second")}}));
    await(CloudRest::insert(kItems, {{QStringLiteral("mobile_id"), qint64(3)},
                                     {QStringLiteral("room_id"), qint64(8)},
                                     {QStringLiteral("content"), QStringLiteral("other room")}}));

    const auto found = await(CloudRest::selectMaybeOne(kItems, QStringLiteral("id,mobile_id"),
                                                       {QStringLiteral("content"), tricky}));
    QVERIFY(found.has_value());
    QCOMPARE(found->value(QStringLiteral("mobile_id")).toLongLong(), 1);
    QVERIFY(!await(
        CloudRest::selectMaybeOne(kItems, QStringLiteral("id"), {QStringLiteral("mobile_id"), qint64(99)})));

    await(CloudRest::update(kItems, {{QStringLiteral("content"), QStringLiteral("edited")}},
                            {QStringLiteral("mobile_id"), qint64(2)}));
    const auto room = await(CloudRest::selectRows(kItems, QStringLiteral("*"),
                                                  CloudRest::Filter{QStringLiteral("room_id"), qint64(7)},
                                                  QStringLiteral("mobile_id"), false));
    QCOMPARE(contents(room), (QStringList{QStringLiteral("edited"), tricky}));
    QVERIFY(!room.last().value(QStringLiteral("sender_id")).isValid());
    QCOMPARE(m_backend->rows(kItems).size(), 3);
}

void TestCloudClient::severalRowsWhereOneIsExpectedIsAnError()
{
    m_backend->insertRow(kItems, {{QStringLiteral("mobile_id"), 5}});
    m_backend->insertRow(kItems, {{QStringLiteral("mobile_id"), 5}});
    const QString error = failureOf(
        CloudRest::selectMaybeOne(kItems, QStringLiteral("id"), {QStringLiteral("mobile_id"), qint64(5)}));
    QCOMPARE(error,
             QStringLiteral("select from memo_items: JSON object requested, multiple (or no) rows returned "
                            "(PGRST116: 2 rows)"));
}

void TestCloudClient::serverRefusalsNameTheOperationAndTheServersWords_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("insert") << QStringLiteral("POST") << 409
                            << QStringLiteral("insert into memo_items: duplicate key value (HTTP 409)");
    QTest::newRow("update") << QStringLiteral("PATCH") << 503
                            << QStringLiteral("update memo_items: duplicate key value (HTTP 503)");
    QTest::newRow("select") << QStringLiteral("GET") << 500
                            << QStringLiteral("select from memo_items: duplicate key value (HTTP 500)");
}

void TestCloudClient::serverRefusalsNameTheOperationAndTheServersWords()
{
    QFETCH(QString, method);
    QFETCH(int, status);
    QFETCH(QString, expected);
    m_backend->failNext(method, QStringLiteral("/rest/v1/memo_items"), status,
                        QStringLiteral("duplicate key value"));
    const CloudRest::Filter filter{QStringLiteral("mobile_id"), qint64(1)};
    const QList<std::pair<QString, QVariant>> row{{QStringLiteral("mobile_id"), qint64(1)}};
    QString error;
    if (method == QLatin1String("POST"))
        error = failure(CloudRest::insert(kItems, row));
    else if (method == QLatin1String("PATCH"))
        error = failure(CloudRest::update(kItems, row, filter));
    else
        error = failureOf(CloudRest::selectMaybeOne(kItems, QStringLiteral("id"), filter));
    QCOMPARE(error, expected);
    QVERIFY(m_backend->rows(kItems).isEmpty());
}

void TestCloudClient::uploadReplacesAndIsServedAtThePublicAddress()
{
    const QString file = m_profile->path(QStringLiteral("report 1.PDF"));
    for (const QByteArray &bytes : {QByteArrayLiteral("first version"), QByteArrayLiteral("second")}) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        await(StorageClient::upload(QStringLiteral("media_originals"),
                                    QStringLiteral("originals/original_4_report 1.PDF"), file));
    }
    const auto objects = m_backend->objects();
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects[0].value(QStringLiteral("key")).toString(),
             QStringLiteral("media_originals/originals/original_4_report 1.PDF"));
    QCOMPARE(objects[0].value(QStringLiteral("contentType")).toString(), QStringLiteral("application/pdf"));
    QCOMPARE(objects[0].value(QStringLiteral("cacheControl")).toString(), QStringLiteral("max-age=3600"));

    const QString address = StorageClient::publicUrl(QStringLiteral("media_originals"),
                                                     QStringLiteral("originals/original_4_report 1.PDF"));
    QCOMPARE(address,
             m_backend->base() + QStringLiteral("/storage/v1/object/public/media_originals/originals/"
                                                "original_4_report%201.PDF"));
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(address))));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    QVERIFY(done.wait(5000));
    QCOMPARE(reply->readAll(), QByteArrayLiteral("second"));

    const QString missing =
        failure(StorageClient::upload(QStringLiteral("media_originals"), QStringLiteral("x.txt"),
                                      m_profile->path(QStringLiteral("absent.txt"))));
    QVERIFY2(missing.startsWith(QStringLiteral("upload to media_originals: ")), qPrintable(missing));
    m_backend->failNext(QStringLiteral("POST"), QStringLiteral("/storage/v1/object/"), 400,
                        QStringLiteral("Bucket not found"));
    QCOMPARE(failure(StorageClient::upload(QStringLiteral("media_originals"), QStringLiteral("y.pdf"), file)),
             QStringLiteral("upload to media_originals: Bucket not found (HTTP 400)"));
}

void TestCloudClient::liveViewFollowsChangesAndCatchesUpAfterReconnecting()
{
    const qint64 first = m_backend->insertRow(kItems, {{QStringLiteral("content"), QStringLiteral("before")}})
                             .value(QStringLiteral("id"))
                             .toLongLong();
    CloudLiveView view(kItems);
    view.setTimings(25s, {100, 200});
    QSignalSpy delivered(&view, &CloudLiveView::rowsChanged);
    view.start();
    QTRY_COMPARE(delivered.size(), 1);
    QCOMPARE(contents(view.rows()), QStringList{QStringLiteral("before")});

    await(CloudRest::insert(kItems, {{QStringLiteral("content"), QStringLiteral("inserted")}}));
    QTRY_COMPARE(contents(view.rows()), (QStringList{QStringLiteral("before"), QStringLiteral("inserted")}));
    await(CloudRest::update(kItems, {{QStringLiteral("content"), QStringLiteral("updated")}},
                            {QStringLiteral("id"), first}));
    QTRY_COMPARE(contents(view.rows()), (QStringList{QStringLiteral("updated"), QStringLiteral("inserted")}));
    // Every change delivers the whole list once.
    QCOMPARE(delivered.size(), 3);
    QCOMPARE(contents(delivered.last().at(0).value<QList<CloudJson::Row>>()), contents(view.rows()));

    // The server goes away for a while; what is written meanwhile is read after the rejoin.
    QSignalSpy joins(&view, &CloudLiveView::joined);
    m_backend->dropRealtime(600);
    m_backend->insertRow(kItems, {{QStringLiteral("content"), QStringLiteral("while away")}});
    QTRY_VERIFY_WITH_TIMEOUT(joins.size() >= 1, 10000);
    QTRY_COMPARE(contents(view.rows()), (QStringList{QStringLiteral("updated"), QStringLiteral("inserted"),
                                                     QStringLiteral("while away")}));
    QCOMPARE(m_backend->realtime().value(QStringLiteral("channels")).toInt(), 1);
}

void TestCloudClient::liveViewHeartbeatsKeepTheConnection()
{
    CloudLiveView view(kItems);
    view.setTimings(100ms, {100});
    QSignalSpy joins(&view, &CloudLiveView::joined);
    view.start();
    QTRY_COMPARE(joins.size(), 1);
    QTRY_VERIFY(m_backend->realtime().value(QStringLiteral("heartbeats")).toInt() >= 5);
    // Answered heartbeats never end the connection, so it was joined exactly once.
    QCOMPARE(joins.size(), 1);
    QCOMPARE(m_backend->realtime().value(QStringLiteral("joins")).toInt(), 1);
}

QTEST_MAIN(TestCloudClient)
#include "tst_cloud_client.moc"
