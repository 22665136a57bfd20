// The cloud mirror end to end: the real store in a temporary profile, the backend stand-in on
// loopback, and CloudSyncService between them.
#include "core/ConsoleLog.h"
#include "database/MemoItemsCompanion.h"
#include "platform/DesktopNotifier.h"
#include "services/CloudSyncService.h"
#include "services/cloud/CloudLiveView.h"
#include "services/cloud/CloudRest.h"
#include "services/cloud/SupabaseClient.h"
#include "services/db/MessageDbService.h"
#include "support/BackendStandIn.h"
#include "support/MediaFixtures.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QSignalSpy>
#include <QtTest/QtTest>
#include <memory>

using namespace StoreFixtures;

namespace {
const QString kItems = QStringLiteral("memo_items");
const QString kRooms = QStringLiteral("memo_rooms");

QString line(const QString &message)
{
    return QStringLiteral("--- [CLOUD SYNC] %1 ---").arg(message);
}

QList<QVariantMap> rowsWith(const QList<QVariantMap> &rows, const QString &column, const QVariant &value)
{
    QList<QVariantMap> out;
    for (const auto &row : rows)
        if (row.value(column) == value)
            out.append(row);
    return out;
}

qint64 addItem(qint64 room, const QString &content, const QString &type = QStringLiteral("text"),
               const std::optional<QString> &thumbnail = std::nullopt)
{
    return await(DatabaseService::instance().message().addItem(room, content, type, thumbnail));
}
} // namespace

class TestCloudSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void withoutClientNothingIsSentAndTheStoreWorks();
    void imagePreviewIsUploadedOnceAndNamedOnBothSides();
    void roomTitleEditUpdatesTheExistingRow();
    void duplicateCloudRowsFailOnlyTheirRecord();
    void failedInsertIsRetriedByTheNextChangeAndNothingElseIsResent();
    void requestForTextItemStaysOpenSilently();
    void requestIsServedAndNoticeShownOnlyInBackground_data();
    void requestIsServedAndNoticeShownOnlyInBackground();
    void requestMadeWhileRealtimeIsAwayIsServedAfterReconnecting();

private:
    void startMirror();
    void waitIdle();
    // Sets request_original on the cloud row of the phone item `mobileId`, as the page does.
    void requestOriginal(qint64 mobileId);
    QVariantMap cloudItem(qint64 mobileId);

    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<BackendStandIn> m_backend;
    std::unique_ptr<ConsoleLog::Capture> m_log;
    QList<DesktopNotifier::Notice> m_notices;
    bool m_foreground = true;
};

void TestCloudSync::init()
{
    m_profile = std::make_unique<TestProfile>(true);
    m_backend = std::make_unique<BackendStandIn>();
    QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
    m_log = std::make_unique<ConsoleLog::Capture>();
    m_notices.clear();
    m_foreground = true;
    DesktopNotifier::setForegroundProbe([this]() { return m_foreground; });
    DesktopNotifier::setObserver([this](const DesktopNotifier::Notice &n) { m_notices.append(n); });
}

void TestCloudSync::cleanup()
{
    CloudSyncService::instance().resetForTesting();
    SupabaseClient::resetForTesting();
    DesktopNotifier::setForegroundProbe({});
    DesktopNotifier::setObserver({});
    m_log.reset();
    m_backend.reset();
    m_profile.reset();
}

void TestCloudSync::startMirror()
{
    SupabaseClient::initialize(m_backend->base(), m_backend->key());
    CloudSyncService::instance().init();
    waitIdle();
}

void TestCloudSync::waitIdle()
{
    // Idle twice in a row, a moment apart: a store delivery may still be on its way.
    auto &sync = CloudSyncService::instance();
    for (int calm = 0; calm < 2;) {
        QTRY_VERIFY_WITH_TIMEOUT(sync.isIdle(), 20000);
        QTest::qWait(150);
        calm = sync.isIdle() ? calm + 1 : 0;
    }
}

void TestCloudSync::requestOriginal(qint64 mobileId)
{
    await(CloudRest::update(kItems, {{QStringLiteral("request_original"), true}},
                            {QStringLiteral("mobile_id"), mobileId}));
}

QVariantMap TestCloudSync::cloudItem(qint64 mobileId)
{
    const auto rows = rowsWith(m_backend->rows(kItems), QStringLiteral("mobile_id"), mobileId);
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

void TestCloudSync::withoutClientNothingIsSentAndTheStoreWorks()
{
    const qint64 room = makeRoom(QStringLiteral("오프라인"));
    CloudSyncService::instance().init();
    const qint64 item = addItem(room, QStringLiteral("still stored"));
    QTest::qWait(300);
    QCOMPARE(findItem(item).content, QStringLiteral("still stored"));
    QCOMPARE(m_log->lines(), (QStringList{line(QStringLiteral("Initializing Sync Service...")),
                                          line(QStringLiteral("Supabase not initialized. Sync disabled."))}));
    QCOMPARE(m_backend->totalRequests(), 0);
    QVERIFY(!CloudSyncService::instance().listener());
}

void TestCloudSync::imagePreviewIsUploadedOnceAndNamedOnBothSides()
{
    const qint64 room = makeRoom(QStringLiteral("사진"));
    const QString thumb = m_profile->path(QStringLiteral("thumb_source.jpg"));
    QVERIFY(MediaFixtures::solid(Qt::red, QSize(8, 8)).save(thumb, "JPG"));
    const qint64 text = addItem(room, QStringLiteral("before the mirror"));
    startMirror();

    const qint64 image =
        addItem(room, m_profile->path(QStringLiteral("photo.jpg")), QStringLiteral("image"), thumb);
    const QString name = QStringLiteral("previews/thumb_%1.jpg").arg(image);
    QTRY_COMPARE_WITH_TIMEOUT(cloudItem(image).value(QStringLiteral("thumbnail_url")).toString(), name,
                              10000);
    waitIdle();
    addItem(room, QStringLiteral("a later change"));
    QTRY_VERIFY_WITH_TIMEOUT(m_backend->rows(kItems).size() == 3, 10000);
    waitIdle();

    QCOMPARE(findItem(image).cloudThumbnailUrl, std::optional<QString>(name));
    QCOMPARE(m_backend->counts().value(QStringLiteral("POST /storage/v1/object/media_previews")).toInt(), 1);
    const auto objects = m_backend->objects();
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects[0].value(QStringLiteral("key")).toString(), QStringLiteral("media_previews/") + name);
    QCOMPARE(objects[0].value(QStringLiteral("contentType")).toString(), QStringLiteral("image/jpeg"));
    // The item without a picture has no preview name, in either place.
    QVERIFY(!findItem(text).cloudThumbnailUrl);
    QVERIFY(cloudItem(text).value(QStringLiteral("thumbnail_url")).isNull());
    QCOMPARE(cloudItem(image).value(QStringLiteral("type")).toString(), QStringLiteral("image"));
    QCOMPARE(cloudItem(image).value(QStringLiteral("room_id")).toLongLong(), room);
}

void TestCloudSync::roomTitleEditUpdatesTheExistingRow()
{
    const qint64 room = makeRoom(QStringLiteral("처음 이름"));
    startMirror();
    QCOMPARE(rowsWith(m_backend->rows(kRooms), QStringLiteral("mobile_id"), room).size(), 1);

    await(db().updateRoom(room, QStringLiteral("바뀐 이름")));
    QTRY_COMPARE_WITH_TIMEOUT(rowsWith(m_backend->rows(kRooms), QStringLiteral("mobile_id"), room)
                                  .value(0)
                                  .value(QStringLiteral("title"))
                                  .toString(),
                              QStringLiteral("바뀐 이름"), 10000);
    waitIdle();
    const auto rows = rowsWith(m_backend->rows(kRooms), QStringLiteral("mobile_id"), room);
    QCOMPARE(rows.size(), 1);
    const MemoRoom local = findRoom(room);
    QCOMPARE(rows[0].value(QStringLiteral("updated_at")).toString(),
             local.updatedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    QCOMPARE(rows[0].value(QStringLiteral("is_favorite")).toBool(), local.isFavorite);
}

void TestCloudSync::duplicateCloudRowsFailOnlyTheirRecord()
{
    const qint64 room = makeRoom(QStringLiteral("방"));
    const qint64 doubled = addItem(room, QStringLiteral("doubled in the cloud"));
    const qint64 plain = addItem(room, QStringLiteral("plain"));
    m_backend->insertRow(kItems, {{QStringLiteral("mobile_id"), doubled}});
    m_backend->insertRow(kItems, {{QStringLiteral("mobile_id"), doubled}});
    startMirror();

    QCOMPARE(cloudItem(plain).value(QStringLiteral("content")).toString(), QStringLiteral("plain"));
    const QString failure =
        line(QStringLiteral("Item Sync Failed: select from memo_items: JSON object requested, "
                            "multiple (or no) rows returned (PGRST116: 2 rows)"));
    QVERIFY2(m_log->lines().contains(failure), qPrintable(m_log->lines().join(u'\n')));
    // Neither duplicate was touched.
    for (const auto &row : rowsWith(m_backend->rows(kItems), QStringLiteral("mobile_id"), doubled))
        QVERIFY(!row.contains(QStringLiteral("content")));
}

void TestCloudSync::failedInsertIsRetriedByTheNextChangeAndNothingElseIsResent()
{
    const qint64 room = makeRoom(QStringLiteral("방"));
    for (int i = 0; i < 20; ++i)
        addItem(room, QStringLiteral("old %1").arg(i));
    startMirror();
    QCOMPARE(m_backend->rows(kItems).size(), 20);

    m_backend->failNext(QStringLiteral("POST"), QStringLiteral("/rest/v1/memo_items"), 503,
                        QStringLiteral("upstream unavailable"));
    m_log->clear();
    QSignalSpy noticed(&CloudSyncService::instance(), &CloudSyncService::failureNoticed);
    const qint64 first = addItem(room, QStringLiteral("first"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log->lines().contains(line(
            QStringLiteral("Item Sync Failed: insert into memo_items: upstream unavailable (HTTP 503)"))),
        10000);
    waitIdle();
    QVERIFY(cloudItem(first).isEmpty());
    // The window hears of it once.
    QCOMPARE(noticed.size(), 1);
    QCOMPARE(noticed[0][0].toString(),
             QStringLiteral("insert into memo_items: upstream unavailable (HTTP 503)"));

    m_backend->resetCounts();
    const qint64 second = addItem(room, QStringLiteral("second"));
    QTRY_VERIFY_WITH_TIMEOUT(!cloudItem(second).isEmpty(), 10000);
    waitIdle();
    QCOMPARE(cloudItem(first).value(QStringLiteral("content")).toString(), QStringLiteral("first"));
    QCOMPARE(m_backend->rows(kItems).size(), 22);
    // Only the two items that needed it were sent: a lookup and an insert each.
    const QVariantMap counts = m_backend->counts();
    QCOMPARE(counts.value(QStringLiteral("GET /rest/v1/memo_items")).toInt(), 2);
    QCOMPARE(counts.value(QStringLiteral("POST /rest/v1/memo_items")).toInt(), 2);
    QVERIFY(!counts.contains(QStringLiteral("PATCH /rest/v1/memo_items")));
}

void TestCloudSync::requestForTextItemStaysOpenSilently()
{
    const qint64 room = makeRoom(QStringLiteral("방"));
    // A text that names a real file in the data directory is still only a text.
    const qint64 text = addItem(room, QStringLiteral("mirel_vault.sqlite"));
    startMirror();
    m_log->clear();
    requestOriginal(text);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log->lines().contains(line(QStringLiteral("Original Requested for Item: %1").arg(text))), 10000);
    waitIdle();
    const QVariantMap row = cloudItem(text);
    QCOMPARE(row.value(QStringLiteral("request_original")).toBool(), true);
    QVERIFY(row.value(QStringLiteral("original_url")).isNull());
    QCOMPARE(m_log->lines(), QStringList{line(QStringLiteral("Original Requested for Item: %1").arg(text))});
    QVERIFY(m_backend->objects().isEmpty());
}

void TestCloudSync::requestIsServedAndNoticeShownOnlyInBackground_data()
{
    QTest::addColumn<bool>("foreground");
    QTest::newRow("window active") << true;
    QTest::newRow("window in the background") << false;
}

void TestCloudSync::requestIsServedAndNoticeShownOnlyInBackground()
{
    QFETCH(bool, foreground);
    m_foreground = foreground;
    const qint64 room = makeRoom(QStringLiteral("파일"));
    const QString file = m_profile->path(QStringLiteral("보고서 v2.pdf"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("%PDF-1.4 full size");
    }
    const qint64 item = addItem(room, file, QStringLiteral("file"));
    startMirror();
    m_log->clear();
    requestOriginal(item);

    const QString object = QStringLiteral("originals/original_%1_보고서 v2.pdf").arg(item);
    QTRY_VERIFY_WITH_TIMEOUT(!cloudItem(item).value(QStringLiteral("original_url")).isNull(), 10000);
    waitIdle();
    const QVariantMap row = cloudItem(item);
    QCOMPARE(row.value(QStringLiteral("request_original")).toBool(), false);
    const QString address = row.value(QStringLiteral("original_url")).toString();
    QVERIFY2(
        address.startsWith(m_backend->base() + QStringLiteral("/storage/v1/object/public/media_originals/")),
        qPrintable(address));
    QCOMPARE(QUrl::fromPercentEncoding(address.toUtf8()).section(QStringLiteral("media_originals/"), 1),
             object);
    QCOMPARE(m_log->lines(), (QStringList{line(QStringLiteral("Original Requested for Item: %1").arg(item)),
                                          line(QStringLiteral("Original Uploaded & Notified PC"))}));
    if (foreground) {
        QVERIFY(m_notices.isEmpty());
    } else {
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(m_notices[0].id, 999);
        QCOMPARE(m_notices[0].title, QStringLiteral("지식 수확 요청"));
        QCOMPARE(
            m_notices[0].body,
            QStringLiteral("PC 포털에서 원본 미디어 전송을 요청했습니다. 화면을 켜서 연결을 활성화하세요."));
    }
}

void TestCloudSync::requestMadeWhileRealtimeIsAwayIsServedAfterReconnecting()
{
    const qint64 room = makeRoom(QStringLiteral("사진"));
    const QString photo = m_profile->path(QStringLiteral("photo.png"));
    QVERIFY(MediaFixtures::solid(Qt::blue, QSize(4, 4)).save(photo, "PNG"));
    const qint64 item = addItem(room, photo, QStringLiteral("image"));
    startMirror();
    CloudLiveView *listener = CloudSyncService::instance().listener();
    QTRY_VERIFY(listener->isJoined());
    QSignalSpy joined(listener, &CloudLiveView::joined);

    m_backend->dropRealtime(1500);
    QTRY_VERIFY(!listener->isJoined());
    requestOriginal(item);
    QTest::qWait(300);
    QVERIFY(cloudItem(item).value(QStringLiteral("original_url")).isNull());

    QTRY_COMPARE_WITH_TIMEOUT(joined.size(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!cloudItem(item).value(QStringLiteral("original_url")).isNull(), 10000);
    QCOMPARE(cloudItem(item).value(QStringLiteral("request_original")).toBool(), false);
}

QTEST_MAIN(TestCloudSync)
#include "tst_cloud_sync.moc"
