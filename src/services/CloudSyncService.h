#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"
#include "services/cloud/CloudJson.h"
#include "services/cloud/CloudMirrorRows.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class CloudLiveView;
class StoreSubscription;

// The one-way mirror of the phone's rooms and items into the hosted backend, and the answer to the
// bridge page's requests for an item's full-size file. Started once by init(); without a backend
// client it stays off and makes no request.
//
// Three independent streams: the rooms query, the items query (after a catch-up pass over every
// item) and the live view of the cloud's "memo_items". Within a stream one pass runs at a time; of
// the deliveries that arrive meanwhile only the newest waits. After the catch-up a pass sends only
// the records whose cloud row changed since it was last sent, or whose last attempt failed.
class CloudSyncService : public QObject
{
    Q_OBJECT
public:
    static CloudSyncService &instance();

    void init();
    bool _isInitialized() const;

    // The live view of the cloud's items (null before init() started the listener).
    CloudLiveView *listener() const { return m_listener.get(); }

    // No pass of any stream is running (the catch-up included).
    bool isIdle() const
    {
        return m_catchUpDone && !m_roomStream.running && !m_itemStream.running && !m_walking &&
               !m_walkTimer.isActive();
    }

    // Tests: drops the subscriptions, the listener and what was sent, so init() can run again.
    void resetForTesting();

Q_SIGNALS:
    // A pass over a delivery has finished (tests wait for these).
    void roomsPassDone();
    void itemsPassDone();
    void catchUpDone();
    void requestsWalked();
    // A room, item or request could not be mirrored (at most one signal in FailureNoticeGapMs, so
    // an unreachable backend does not flood the window with notices).
    void failureNoticed(const QString &error);

public:
    static constexpr qint64 FailureNoticeGapMs = 30000;
    // Walks over the cloud's rows start at most this often: while the mirror writes thousands of
    // rows, each write comes back as a delivery, and walking every one of them is quadratic.
    static constexpr int RequestWalkGapMs = 200;

private:
    CloudSyncService();

    void _initNotifications();
    QCoro::Task<> _startSyncing();
    QCoro::Task<bool> _syncRoom(MemoRoom room);
    QCoro::Task<bool> _syncItem(MemoItem item);
    void _startCloudListener();
    QCoro::Task<> _handleOriginalRequest(CloudJson::Row row);

    template <typename T> struct Stream
    {
        std::optional<T> waiting;
        bool running = false;
    };
    void deliverRooms(const QList<MemoRoom> &rooms);
    void deliverItems(const QList<MemoItem> &items);
    void deliverCloudRows(const QList<CloudJson::Row> &rows);
    QCoro::Task<> runRoomPasses();
    QCoro::Task<> runItemPasses();
    QCoro::Task<> runRequestWalks();
    QCoro::Task<> syncItems(QList<MemoItem> items);
    bool itemNeedsSync(const MemoItem &item) const;
    void noticeFailure(const QString &error);

    std::unique_ptr<StoreSubscription> m_rooms;
    std::unique_ptr<StoreSubscription> m_items;
    std::unique_ptr<CloudLiveView> m_listener;
    Stream<QList<MemoRoom>> m_roomStream;
    Stream<QList<MemoItem>> m_itemStream;
    bool m_walking = false;
    bool m_requestsChanged = false;
    CloudSyncLedger m_roomLedger;
    CloudSyncLedger m_itemLedger;
    bool m_catchUpDone = false;
    QElapsedTimer m_lastNotice;
    QTimer m_walkTimer;
    quint64 m_run = 0; // bumped by resetForTesting: passes of an earlier run stop
};
