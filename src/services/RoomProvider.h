#pragma once

#include "database/MemoItem.h"
#include "database/MemoRoom.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class MirelDatabase;

// The shared state of the room list: rooms in display order, a loading flag and the user's
// experience points. Screens change rooms only through here; every change re-reads the list.
// Notifies (changed()) after every change.
class RoomProvider : public QObject
{
    Q_OBJECT
public:
    struct DefaultRoom
    {
        QString title;
        QString seed;
    };
    // The seed of "PC 버전 다운로드 💻": two lines, then the download address when one is set.
    static QString pcDownloadSeed();
    // The rooms every profile keeps, in creation order, each with its one seed message.
    static QList<DefaultRoom> defaultRooms();

    // Takes the store from DatabaseService and starts loading, seeding and point counting.
    explicit RoomProvider(QObject *parent = nullptr);

    const QList<MemoRoom> &rooms() const { return m_rooms; }
    bool isLoading() const { return m_isLoading; }
    int xp() const { return m_xp; }
    // Finished loading, seeding and counting (or failed doing so).
    bool isReady() const { return m_ready; }

    // Runs the start-up work again (load, default rooms, points) after it failed, e.g. once the
    // user has dealt with a store that could not be opened. Does nothing while it is running.
    void retryAfterFailure();

    QCoro::Task<> loadRooms();
    QCoro::Task<qint64> createRoom(QString title);
    QCoro::Task<> deleteRoom(qint64 id);
    QCoro::Task<> toggleLock(qint64 id);
    QCoro::Task<> toggleFavorite(qint64 id);
    // In memory only: the next load brings back the stored order.
    void reorderRooms(int oldIndex, int newIndex);
    QCoro::Task<> updateRoomTitle(qint64 id, QString title);
    QCoro::Task<> updateRoomNotice(qint64 id, QString notice);
    QCoro::Task<> updateRoomProfile(qint64 id, QString design);
    // Items of a type, newest first; only one room's when a room is given.
    QCoro::Task<QList<MemoItem>> getResources(QString type, std::optional<qint64> roomId = std::nullopt);
    void addXp(int points);

    static constexpr int XpPerStoredItem = 5;
    static constexpr int XpPerText = 10;
    static constexpr int XpPerMedia = 25;
    static constexpr int XpPerShare = 15;

Q_SIGNALS:
    void changed();
    void ready();

private:
    QCoro::Task<> _init();
    QCoro::Task<> _initLogged();
    QCoro::Task<> _ensureAiRoom();
    QCoro::Task<> _calculateXp();
    // Every room change ends by re-reading the list (if this object still exists).
    QCoro::Task<> _writeThenReload(QFuture<int> write);
    const MemoRoom &roomById(qint64 id) const;

    MirelDatabase &m_db;
    QList<MemoRoom> m_rooms;
    bool m_isLoading = true;
    bool m_ready = false;
    bool m_initRunning = false;
    int m_xp = 0;
};
