/*
 * Mirrors the phone's rooms and items one way into the backend's tables, and answers the cloud's
 * requests for an item's full-size file. init() checks for the backend client, then _startSyncing
 * watches the rooms, sends every item once as a catch-up and only then watches the items, while
 * _startCloudListener opens a live view of the cloud items whose changes schedule throttled
 * request walks. Each watch delivery lands in its Stream's single waiting slot, so only the newest
 * list waits, and one pass loop per stream drains it. The two ledgers remember the row last sent
 * per id so later passes skip unchanged records. Every suspension point is followed by a QPointer
 * and m_run check, so a pass from before resetForTesting or after destruction returns without
 * touching state.
 */
#include "services/CloudSyncService.h"

#include "core/AppPaths.h"
#include "core/ConsoleLog.h"
#include "database/MirelDatabase.h"
#include "platform/DesktopNotifier.h"
#include "services/cloud/CloudLiveView.h"
#include "services/cloud/CloudRest.h"
#include "services/cloud/StorageClient.h"
#include "services/cloud/SupabaseClient.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <qcoro/qcorofuture.h>

namespace {
const QString kTag = QStringLiteral("CLOUD SYNC");
const QString kRequestTitle = QStringLiteral("지식 수확 요청");
const QString kRequestText =
    QStringLiteral("PC 포털에서 원본 미디어 전송을 요청했습니다. 화면을 켜서 연결을 활성화하세요.");
using namespace CloudMirrorRows;

void log(const QString &message)
{
    ConsoleLog::line(kTag, message);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Items keep either a full path or a bare name in the data directory.
QString localFile(const QString &pathOrName)
{
    // Either separator marks a full path, returned as is; a bare name such as "a.jpg" becomes that
    // name inside the data directory.
    if (pathOrName.contains(u'/') || pathOrName.contains(u'\\'))
        return pathOrName;
    return QDir(AppPaths::dataDir()).filePath(pathOrName);
}

bool previewWaiting(const MemoItem &item)
{
    // True when the item has no cloud preview name yet but its thumbnail path is non-empty and
    // names an existing regular file; checked besides the ledger so such an item is sent again
    // even when its row equals what was last sent.
    return !item.cloudThumbnailUrl && item.thumbnailPath && !item.thumbnailPath->isEmpty() &&
           QFileInfo(localFile(*item.thumbnailPath)).isFile();
}

// Built outside the coroutines: GCC 12 miscompiles QStringLiteral inside braced lists there.
CloudRest::Filter byMobileId(qint64 id)
{
    return {QStringLiteral("mobile_id"), id};
}

CloudRest::Filter byRowId(const CloudJson::Row &row)
{
    // Matches the cloud row's own id as the live view delivered it, not the mobile id.
    return {QStringLiteral("id"), row.value(QStringLiteral("id"))};
}

CloudJson::Values answeredRequest(const QString &address)
{
    // Setting the address and clearing request_original closes the request: the walk skips rows
    // whose original_url is set or whose flag is not true.
    return {{QStringLiteral("original_url"), address}, {QStringLiteral("request_original"), false}};
}
} // namespace

CloudSyncService &CloudSyncService::instance()
{
    // Created on the first call and never deleted.
    static CloudSyncService *service = new CloudSyncService;
    return *service;
}

CloudSyncService::CloudSyncService()
{
    // Single-shot, so a burst of cloud deliveries starts at most one walk per gap;
    // deliverCloudRows and runRequestWalks start it again.
    m_walkTimer.setSingleShot(true);
    m_walkTimer.setInterval(RequestWalkGapMs);
    connect(&m_walkTimer, &QTimer::timeout, this, [this]() { runRequestWalks(); });
}

bool CloudSyncService::_isInitialized() const
{
    // Sync is on only while the shared backend client exists; both sync coroutines check this
    // again before each record.
    return SupabaseClient::instance() != nullptr;
}

void CloudSyncService::init()
{
    log(QStringLiteral("Initializing Sync Service..."));
    // Returning here leaves every stream, watch and listener unstarted.
    if (!_isInitialized()) {
        log(QStringLiteral("Supabase not initialized. Sync disabled."));
        return;
    }
    _initNotifications();
    _startSyncing();
    _startCloudListener();
}

void CloudSyncService::resetForTesting()
{
    // Bumping the run makes every suspended pass of the earlier run return at its next check,
    // without writing ledgers or flags.
    ++m_run;
    m_rooms.reset();
    m_items.reset();
    m_listener.reset();
    m_roomStream = {};
    m_itemStream = {};
    m_walking = false;
    m_requestsChanged = false;
    m_walkTimer.stop();
    m_roomLedger.clear();
    m_itemLedger.clear();
    m_catchUpDone = false;
    // Invalidated so the next failure after a reset is signalled at once.
    m_lastNotice.invalidate();
}

void CloudSyncService::_initNotifications()
{
    // The desktop's notices need no set-up: the window installs their presenter when it is shown.
}

QCoro::Task<> CloudSyncService::_startSyncing()
{
    QPointer<CloudSyncService> self(this);
    const quint64 run = m_run;
    MirelDatabase &db = DatabaseService::instance().database();
    // The rooms watch starts before the catch-up, so room passes can run while items are still
    // being sent.
    m_rooms =
        db.watchAllRooms([this](const QList<MemoRoom> &rooms) { deliverRooms(rooms); },
                         [](const QString &error) { log(QStringLiteral("Rooms Watch Error: ") + error); });

    QList<MemoItem> all;
    bool read = true;
    try {
        all = co_await DatabaseService::instance().message().getAllItems();
    } catch (const std::exception &e) {
        // A failed read still ends the catch-up below, so the items watch is started anyway.
        read = false;
        if (self && run == m_run)
            log(QStringLiteral("Initial Catch-up Failed: ") + errorText(e));
    }
    if (!self || run != m_run)
        co_return;
    if (read) {
        log(QStringLiteral("Initial Catch-up: %1 items").arg(all.size()));
        for (const MemoItem &item : std::as_const(all)) {
            // Items are sent one at a time, each awaited before the next.
            co_await _syncItem(item);
            if (!self || run != m_run)
                co_return;
        }
    }
    // Set before the items watch starts: its first delivery is compared with the ledger entries
    // the catch-up wrote, so items sent then and unchanged since are skipped.
    m_catchUpDone = true;
    Q_EMIT catchUpDone();
    m_items = DatabaseService::instance().database().watchAllItems(
        [this](const QList<MemoItem> &items) { deliverItems(items); },
        [](const QString &error) { log(QStringLiteral("Items Watch Error: ") + error); });
}

void CloudSyncService::noticeFailure(const QString &error)
{
    // Example with the 30000 ms gap: failures at 0 s, 10 s and 29 s signal only once; one at 31 s
    // signals again and restarts the clock.
    if (m_lastNotice.isValid() && !m_lastNotice.hasExpired(FailureNoticeGapMs))
        return;
    m_lastNotice.start();
    Q_EMIT failureNoticed(error);
}

void CloudSyncService::deliverRooms(const QList<MemoRoom> &rooms)
{
    // Overwrites any older waiting list; a running pass picks this one up when its loop comes
    // round, otherwise a pass starts now.
    m_roomStream.waiting = rooms;
    if (!m_roomStream.running)
        runRoomPasses();
}

void CloudSyncService::deliverItems(const QList<MemoItem> &items)
{
    m_itemStream.waiting = items;
    if (!m_itemStream.running)
        runItemPasses();
}

QCoro::Task<> CloudSyncService::runRoomPasses()
{
    QPointer<CloudSyncService> self(this);
    const quint64 run = m_run;
    m_roomStream.running = true;
    while (m_roomStream.waiting) {
        // Emptying the slot before the pass lets a delivery that arrives during it be seen by the
        // next round of the loop.
        const QList<MemoRoom> rooms = *std::exchange(m_roomStream.waiting, std::nullopt);
        log(QStringLiteral("Rooms Stream Fired: %1 rooms").arg(rooms.size()));
        for (const MemoRoom &room : rooms) {
            // Rooms whose row equals what was last sent successfully are skipped.
            if (!m_roomLedger.needsSync(room.id, roomRow(room)))
                continue;
            co_await _syncRoom(room);
            if (!self || run != m_run)
                co_return;
        }
        // Emitted once per drained delivery, not per room.
        Q_EMIT roomsPassDone();
    }
    m_roomStream.running = false;
}

bool CloudSyncService::itemNeedsSync(const MemoItem &item) const
{
    // The row is built with the item's own stored preview name, so an item whose preview was
    // uploaded before compares equal once the store carries that name.
    return m_itemLedger.needsSync(item.id, itemRow(item, item.cloudThumbnailUrl)) || previewWaiting(item);
}

QCoro::Task<> CloudSyncService::runItemPasses()
{
    QPointer<CloudSyncService> self(this);
    const quint64 run = m_run;
    m_itemStream.running = true;
    while (m_itemStream.waiting) {
        const QList<MemoItem> items = *std::exchange(m_itemStream.waiting, std::nullopt);
        log(QStringLiteral("Items Stream Received: %1 items").arg(items.size()));
        for (const MemoItem &item : items) {
            if (!itemNeedsSync(item))
                continue;
            co_await _syncItem(item);
            if (!self || run != m_run)
                co_return;
        }
        Q_EMIT itemsPassDone();
    }
    m_itemStream.running = false;
}

QCoro::Task<bool> CloudSyncService::_syncRoom(MemoRoom room)
{
    // Without the client nothing is sent and the ledger is left as is.
    if (!_isInitialized())
        co_return false;
    QPointer<CloudSyncService> self(this);
    const quint64 run = m_run;
    const CloudJson::Values row = roomRow(room);
    try {
        // Two requests decide insert or update: a row with this mobile_id is looked up first.
        const auto existing =
            co_await CloudRest::selectMaybeOne(RoomsTable, QStringLiteral("id"), byMobileId(room.id));
        if (!existing)
            co_await CloudRest::insert(RoomsTable, row);
        else
            co_await CloudRest::update(RoomsTable, row, byMobileId(room.id));
    } catch (const std::exception &e) {
        log(QStringLiteral("Room Sync Failed: ") + errorText(e));
        noticeFailure(errorText(e));
        // Marked failed so a later pass retries the room even if its row is unchanged.
        if (self && run == m_run)
            m_roomLedger.failed(room.id);
        co_return false;
    }
    // The ledger is only written by the current run.
    if (self && run == m_run)
        m_roomLedger.succeeded(room.id, row);
    co_return true;
}

QCoro::Task<bool> CloudSyncService::_syncItem(MemoItem item)
{
    if (!_isInitialized())
        co_return false;
    QPointer<CloudSyncService> self(this);
    const quint64 run = m_run;
    log(QStringLiteral("Attempting to sync item: %1 (CloudUrl: %2)")
            .arg(item.id)
            .arg(item.cloudThumbnailUrl.value_or(QStringLiteral("null"))));

    bool complete = true;
    // Starts as the item's stored preview name and is replaced only once the upload succeeded.
    std::optional<QString> previewName = item.cloudThumbnailUrl;
    if (previewWaiting(item)) {
        const QString name = previewObjectName(item.id);
        try {
            // Upload first, then the name is adopted, then the local store records it; if that
            // last write throws, the row still carries the new name but the attempt counts as
            // incomplete.
            co_await StorageClient::upload(PreviewsBucket, name, localFile(*item.thumbnailPath));
            previewName = name;
            co_await DatabaseService::instance().message().updateItemCloudUrl(item.id, name);
        } catch (const std::exception &e) {
            log(QStringLiteral("Storage Upload Failed: ") + errorText(e));
            noticeFailure(errorText(e));
            complete = false;
        }
    }

    // What this attempt sends is what the next delivery is compared with: the item then carries
    // the preview name just stored.
    const CloudJson::Values row = itemRow(item, previewName);
    // The row is sent even when the preview upload failed, carrying the earlier, possibly empty,
    // name.
    try {
        const auto existing =
            co_await CloudRest::selectMaybeOne(ItemsTable, QStringLiteral("id"), byMobileId(item.id));
        if (!existing)
            co_await CloudRest::insert(ItemsTable, row);
        else
            co_await CloudRest::update(ItemsTable, row, byMobileId(item.id));
    } catch (const std::exception &e) {
        log(QStringLiteral("Item Sync Failed: ") + errorText(e));
        noticeFailure(errorText(e));
        complete = false;
    }
    if (self && run == m_run) {
        // Complete only when the preview step (if one was needed) and the row both succeeded;
        // otherwise the item is marked failed and retried by a later pass.
        if (complete)
            m_itemLedger.succeeded(item.id, row);
        else
            m_itemLedger.failed(item.id);
    }
    co_return complete;
}

void CloudSyncService::_startCloudListener()
{
    log(QStringLiteral("Starting Cloud Command Listener..."));
    // The walk reads four columns; a large mirror's rows are not kept whole for it.
    m_listener = std::make_unique<CloudLiveView>(
        ItemsTable, QStringLiteral("id,mobile_id,request_original,original_url"));
    connect(m_listener.get(), &CloudLiveView::rowsChanged, this, &CloudSyncService::deliverCloudRows);
    connect(m_listener.get(), &CloudLiveView::failed, this,
            [](const QString &error) { log(QStringLiteral("Cloud Listener Error: ") + error); });
    m_listener->start();
}

void CloudSyncService::deliverCloudRows(const QList<CloudJson::Row> &rows)
{
    // Only noted here: the list is taken when the walk starts. Holding it meanwhile would make the
    // view copy its whole list at its next change.
    Q_UNUSED(rows);
    // Example: 500 deliveries within 200 ms start one walk.
    m_requestsChanged = true;
    if (!m_walking && !m_walkTimer.isActive())
        m_walkTimer.start();
}

QCoro::Task<> CloudSyncService::runRequestWalks()
{
    // Returns when a walk is already running, nothing changed since the last one, or the listener
    // is not there.
    if (m_walking || !m_requestsChanged || !m_listener)
        co_return;
    QPointer<CloudSyncService> self(this);
    const quint64 run = m_run;
    m_walking = true;
    // Cleared before the rows are read, so a change during the walk sets it again and schedules
    // another walk at the end.
    m_requestsChanged = false;
    const QList<CloudJson::Row> rows = m_listener->rows();
    for (const CloudJson::Row &row : rows) {
        const QVariant asked = row.value(QStringLiteral("request_original"));
        const QVariant address = row.value(QStringLiteral("original_url"));
        // Only a row whose request_original is a real boolean true and whose original_url is
        // missing or null is handled; a missing or non-boolean flag is skipped.
        if (asked.typeId() != QMetaType::Bool || !asked.toBool() || (address.isValid() && !address.isNull()))
            continue;
        co_await _handleOriginalRequest(row);
        if (!self || run != m_run)
            co_return;
    }
    m_walking = false;
    Q_EMIT requestsWalked();
    // What came in meanwhile is walked after the gap.
    if (m_requestsChanged)
        m_walkTimer.start();
}

QCoro::Task<> CloudSyncService::_handleOriginalRequest(CloudJson::Row row)
{
    const QVariant mobileId = row.value(QStringLiteral("mobile_id"));
    log(QStringLiteral("Original Requested for Item: ") +
        (mobileId.isValid() && !mobileId.isNull() ? mobileId.toString() : QStringLiteral("null")));

    // A desktop does not vibrate; the notice is raised only when the window is not in front.
    if (!DesktopNotifier::appIsInForeground())
        DesktopNotifier::show({999, kRequestTitle, kRequestText});

    try {
        // The mobile id must arrive as a 64-bit integer; anything else fails and is reported like
        // an upload failure.
        if (mobileId.typeId() != QMetaType::LongLong)
            throw std::runtime_error("the request's row has no mobile_id");
        const qint64 id = mobileId.toLongLong();
        const std::optional<MemoItem> item = co_await DatabaseService::instance().message().getItem(id);
        if (!item)
            throw std::runtime_error(QStringLiteral("no item with id %1").arg(id).toStdString());
        // Only a media item's content names a file: a text that happens to read like a file name in
        // the data directory (the store itself, say) is never sent.
        const bool media = item->type != ItemType::Text && item->type != ItemType::Link;
        const QString path = media ? localFile(item->content) : QString();
        // Returning without an update leaves request_original set, so the row is looked at again
        // on a later walk.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            co_return; // nothing to send: the request stays open
        const QString name = originalObjectName(id, path);
        // Upload, public address, then the cloud row is updated by its id; a failure at any step
        // leaves the request open.
        co_await StorageClient::upload(OriginalsBucket, name, path);
        const QString address = StorageClient::publicUrl(OriginalsBucket, name);
        co_await CloudRest::update(ItemsTable, answeredRequest(address), byRowId(row));
        log(QStringLiteral("Original Uploaded & Notified PC"));
    } catch (const std::exception &e) {
        log(QStringLiteral("Original Upload Failed: ") + errorText(e));
        noticeFailure(errorText(e));
    }
}
