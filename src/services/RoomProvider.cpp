/*
 * Keeps the list of memo rooms and an experience figure for the UI. Construction starts
 * _initLogged(), which loads the rooms, adds any missing default room with its first message, and
 * then counts items for the experience figure, each step awaited in that order. Each edit goes to
 * the database first and then reloads the whole list. Coroutines check a QPointer after each await
 * and stop once the provider is gone.
 */
#include "services/RoomProvider.h"

#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "database/MirelDatabase.h"
#include "services/db/DatabaseService.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

// With no configured address, or only spaces, the seed is the two lines alone; otherwise a blank
// line and the address follow.
QString RoomProvider::pcDownloadSeed()
{
    const QString lines =
        QStringLiteral("PC버전을 사용하려면 다음 링크를 눌러서 다운로드 페이지로 연결하세요.\n"
                       "이 메시지를 카톡이나 메일로 공유해서 PC에서 설치하시면 됩니다.");
    // The message is stored for good: without a download address it keeps the two lines alone
    // rather than an address that leads nowhere.
    const QString address = BuildSettings::value(BuildSettings::PcDownloadUrl).trimmed();
    return address.isEmpty() ? lines : lines + QStringLiteral("\n\n") + address;
}

QList<RoomProvider::DefaultRoom> RoomProvider::defaultRooms()
{
    // _ensureAiRoom() matches these titles exactly against stored titles, emoji included.
    return {
        {QStringLiteral("중요 메모 ⭐"),
         QStringLiteral("절대 잊어서는 안 되는 한 줄의 진실을 여기에 기록하세요.")},
        {QStringLiteral("PC 버전 다운로드 💻"), pcDownloadSeed()},
        // The airplane is followed by the emoji variation selector U+FE0F.
        {QStringLiteral("여행 기록 ✈") + QChar(0xFE0F),
         QStringLiteral("2026.04.14 - 미렐밭 가든 정원 탐방기 🌿")},
        {QStringLiteral("구매 목록 🛒"),
         QStringLiteral("[ ] 좋아하는 작가 신작\n[ ] 고급 에스프레소 원두")},
        {QStringLiteral("유튜브 보관함 📺"), BuildSettings::value(BuildSettings::YoutubeSeedUrl) +
                                                QStringLiteral("\n(나중에 다시 볼 영감의 원천)")},
    };
}

RoomProvider::RoomProvider(QObject *parent) : QObject(parent), m_db(DatabaseService::instance().database())
{
    _initLogged();
}

void RoomProvider::retryAfterFailure()
{
    if (!m_initRunning)
        _initLogged();
}

// Whether _init() finishes or throws, the provider ends marked ready and emits ready(). While this
// runs, m_initRunning keeps retryAfterFailure() from starting a second run.
QCoro::Task<> RoomProvider::_initLogged()
{
    QPointer<RoomProvider> self(this);
    m_initRunning = true;
    try {
        co_await _init();
    } catch (const std::exception &e) {
        // A failed load leaves the list in its loading state; the home page says why when the
        // store could not be opened, and retryAfterFailure() runs this again.
        ConsoleLog::debug(QStringLiteral("Room state init failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    m_initRunning = false;
    m_ready = true;
    Q_EMIT ready();
}

QCoro::Task<> RoomProvider::_init()
{
    QPointer<RoomProvider> self(this);
    co_await loadRooms();
    if (!self)
        co_return;
    co_await _ensureAiRoom();
    if (!self)
        co_return;
    co_await _calculateXp();
}

QCoro::Task<> RoomProvider::loadRooms()
{
    QPointer<RoomProvider> self(this);
    m_isLoading = true;
    Q_EMIT changed();
    QList<MemoRoom> rooms = co_await m_db.getAllRooms();
    if (!self)
        co_return;
    m_rooms = std::move(rooms);
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> RoomProvider::_ensureAiRoom()
{
    QPointer<RoomProvider> self(this);
    const QList<DefaultRoom> defaults = defaultRooms();
    // A default is added only when no room has exactly its title, so a renamed default room is
    // added again on the next start. The list is reloaded after each insert, so m_rooms holds the
    // new room before the next title is checked.
    for (qsizetype i = 0; i < defaults.size(); ++i) {
        const QString title = defaults[i].title;
        const bool exists = std::any_of(m_rooms.cbegin(), m_rooms.cend(),
                                        [&title](const MemoRoom &r) { return r.title == title; });
        if (exists)
            continue;
        // The room and its seed are one write, so a crash between them cannot leave a default
        // room that is never seeded.
        MemoRoomsCompanion room = MemoRoomsCompanion::insert(title);
        room.updatedAt = Clock::now();
        QStringList seeds;
        seeds.append(defaults[i].seed);
        co_await m_db.createRoomWithSeed(room, seeds);
        if (!self)
            co_return;
        co_await loadRooms();
        if (!self)
            co_return;
    }
}

QCoro::Task<> RoomProvider::_calculateXp()
{
    QPointer<RoomProvider> self(this);
    // Counted by SQLite: the number is that of getAllItems() without reading every item.
    const qint64 items = co_await m_db.countItems();
    if (!self)
        co_return;
    // Example: 12 stored items give 12 × XpPerStoredItem. This replaces any points that addXp()
    // added earlier.
    m_xp = int(items) * XpPerStoredItem;
    Q_EMIT changed();
}

QCoro::Task<qint64> RoomProvider::createRoom(QString title)
{
    QPointer<RoomProvider> self(this);
    MemoRoomsCompanion room = MemoRoomsCompanion::insert(title);
    room.updatedAt = Clock::now();
    // The id is returned even when the provider is gone before the reload.
    const qint64 id = co_await m_db.createRoom(room);
    if (self)
        co_await loadRooms();
    co_return id;
}

QCoro::Task<> RoomProvider::_writeThenReload(QFuture<int> write)
{
    QPointer<RoomProvider> self(this);
    // The caller has already started the write; the reload waits for it, so the list shows the
    // change.
    co_await write;
    if (self)
        co_await loadRooms();
}

QCoro::Task<> RoomProvider::deleteRoom(qint64 id)
{
    QFuture<int> write = m_db.deleteRoom(id);
    co_await _writeThenReload(write);
}

const MemoRoom &RoomProvider::roomById(qint64 id) const
{
    for (const MemoRoom &r : m_rooms) {
        if (r.id == id)
            return r;
    }
    // Thrown for an id missing from the loaded list, so toggleLock() and toggleFavorite() raise
    // before any write.
    throw std::out_of_range("No element: room " + std::to_string(id) + " is not in the list");
}

QCoro::Task<> RoomProvider::toggleLock(qint64 id)
{
    MemoRoomsCompanion change;
    change.id = id;
    // The flag is flipped from the in-memory copy, which is only as current as the last reload.
    change.isLocked = !roomById(id).isLocked;
    QFuture<int> write = m_db.updateRoomCompanion(change);
    co_await _writeThenReload(write);
}

QCoro::Task<> RoomProvider::toggleFavorite(qint64 id)
{
    MemoRoomsCompanion change;
    change.id = id;
    change.isFavorite = !roomById(id).isFavorite;
    QFuture<int> write = m_db.updateRoomCompanion(change);
    co_await _writeThenReload(write);
}

void RoomProvider::reorderRooms(int oldIndex, int newIndex)
{
    // Positions are those of a drag-to-reorder list, where newIndex counts the dragged room still in place.
    if (oldIndex < 0 || oldIndex >= m_rooms.size() || newIndex < 0 || newIndex > m_rooms.size())
        return;
    const MemoRoom moved = m_rooms.takeAt(oldIndex);
    // With rooms A B C D, moving A from 0 with newIndex 3 leaves B C D and inserts at 2, giving B
    // C A D; newIndex 4 puts A last. Moving D from 3 to 1 gives A D B C. Only the in-memory list
    // changes; the next loadRooms() replaces it with the stored order.
    const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    m_rooms.insert(target, moved);
    Q_EMIT changed();
}

QCoro::Task<> RoomProvider::updateRoomTitle(qint64 id, QString title)
{
    QFuture<int> write = m_db.updateRoom(id, title);
    co_await _writeThenReload(write);
}

QCoro::Task<> RoomProvider::updateRoomNotice(qint64 id, QString notice)
{
    QFuture<int> write = m_db.updateRoom(id, std::nullopt, notice);
    co_await _writeThenReload(write);
}

QCoro::Task<> RoomProvider::updateRoomProfile(qint64 id, QString design)
{
    QFuture<int> write = m_db.updateRoom(id, std::nullopt, std::nullopt, std::nullopt, design);
    co_await _writeThenReload(write);
}

QCoro::Task<QList<MemoItem>> RoomProvider::getResources(QString type, std::optional<qint64> roomId)
{
    // All items of the type are read, and items of other rooms are dropped here. Without roomId,
    // every room's items are returned.
    QList<MemoItem> items = co_await m_db.getMessagesByType(type);
    if (roomId)
        items.removeIf([id = *roomId](const MemoItem &i) { return i.roomId != id; });
    co_return items;
}

void RoomProvider::addXp(int points)
{
    // The change is kept in memory only; the next _calculateXp() sets the figure from the item
    // count again.
    m_xp += points;
    Q_EMIT changed();
}
