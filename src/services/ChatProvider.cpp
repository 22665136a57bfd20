#include "services/ChatProvider.h"

#include "core/Clock.h"
#include "core/ConsoleLog.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "utils/MediaUtil.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>
#include <stdexcept>
#include <utility>

namespace {
QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The stored record of a new item, as the room's list holds it. Only that row is read: re-reading a
// room of 100,000 items after every send would hold up the watch's delivery behind it.
QCoro::Task<MemoItem> readBack(DatabaseService *db, qint64 roomId, qint64 id)
{
    const std::optional<MemoItem> item = co_await db->message().getItemInRoom(roomId, id);
    if (item)
        co_return *item;
    throw std::runtime_error("Bad state: No element (stored item " + std::to_string(id) + " not found)");
}
} // namespace

ChatProvider::ChatProvider(qint64 roomId, QObject *parent)
    : QObject(parent), m_roomId(roomId), m_db(DatabaseService::instance())
{
    loadMessages(roomId);
}

ChatProvider::~ChatProvider() = default;

QList<MemoItem> ChatProvider::messages() const
{
    // Usually nothing is pending: the stored list is shared, not copied item by item (a search
    // keystroke in a room of 100,000 items asks for it).
    if (m_pendingItems.isEmpty())
        return m_storedItems;
    QList<MemoItem> out;
    out.reserve(m_pendingItems.size() + m_storedItems.size());
    out.append(m_pendingItems);
    out.append(m_storedItems);
    return out;
}

void ChatProvider::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void ChatProvider::loadMessages(qint64 roomId)
{
    m_subscription.reset();
    m_isLoading = true;
    m_watchDelivered = false;
    const quint64 generation = ++m_loadGeneration;
    notify();
    // A large room takes a while to read whole; its newest items are on screen long before that.
    loadNewestPage(roomId, generation);
    // Newest first straight from the store: a room of 100,000 items is not turned round on the UI
    // thread at every delivery.
    m_subscription = m_db.message().watchItemsForRoomNewestFirst(
        roomId,
        [this](const QList<MemoItem> &newestFirst) {
            m_watchDelivered = true;
            m_pendingItems.clear();
            QList<MemoItem> previous = std::exchange(m_storedItems, newestFirst);
            m_isLoading = false;
            notify();
            // Once the timeline has let go of it too, the previous list of a large room is only
            // ours: dropping 100,000 records is a pool thread's work, not a frame's.
            if (previous.size() > ReleaseAsideFrom)
                (void)QtConcurrent::run([](QList<MemoItem> list) { list = {}; }, std::move(previous));
        },
        [](const QString &error) { ConsoleLog::debug(QStringLiteral("Timeline watch failed: ") + error); });
}

QCoro::Task<> ChatProvider::loadNewestPage(qint64 roomId, quint64 generation)
{
    QPointer<ChatProvider> self(this);
    QList<MemoItem> page;
    try {
        page = co_await m_db.message().getNewestItemsForRoom(roomId, FirstPageSize);
    } catch (const std::exception &) {
        co_return; // the watch reports store failures
    }
    if (!self || m_disposed || generation != m_loadGeneration || m_watchDelivered)
        co_return;
    // Only worth showing when the room is larger than the page; otherwise the watch brings the same.
    if (page.size() < FirstPageSize)
        co_return;
    m_storedItems = QList<MemoItem>(page.crbegin(), page.crend());
    m_isLoading = false;
    notify();
}

QString ChatProvider::classify(const QString &text, QString *content)
{
    // Case-sensitive on purpose: "HTTPS://" alone does not make a link.
    static const QRegularExpression link(QStringLiteral("(https?:\\/\\/[^\\s]+)|(www\\.[^\\s]+)"));
    if (!link.match(text).hasMatch()) {
        *content = text;
        return ItemType::Text;
    }
    *content = text.startsWith(QLatin1String("www.")) ? QStringLiteral("https://") + text : text;
    return ItemType::Link;
}

MemoItem ChatProvider::makePending(const QString &content, const QString &type)
{
    MemoItem item;
    // Milliseconds since 1970: far above any store id. Two sends in one millisecond still differ.
    m_lastPendingId = std::max(Clock::nowMs(), m_lastPendingId + 1);
    item.id = m_lastPendingId;
    item.roomId = m_roomId;
    item.content = content;
    item.type = type;
    item.createdAt = Clock::now();
    return item;
}

bool ChatProvider::isPending(qint64 itemId) const
{
    return std::any_of(m_pendingItems.cbegin(), m_pendingItems.cend(),
                       [itemId](const MemoItem &i) { return i.id == itemId; });
}

void ChatProvider::removePending(qint64 temporaryId)
{
    m_pendingItems.removeIf([temporaryId](const MemoItem &i) { return i.id == temporaryId; });
}

QCoro::Task<std::optional<MemoItem>> ChatProvider::sendMessage(QString text, QPointer<RoomProvider> rooms)
{
    QPointer<ChatProvider> self(this);
    QString content;
    const QString type = classify(text, &content);
    const MemoItem pending = makePending(content, type);
    m_pendingItems.prepend(pending);
    notify();

    // The send finishes its writes even if the room page closes meanwhile.
    DatabaseService *db = &m_db;
    const qint64 roomId = m_roomId;
    try {
        const qint64 id = co_await db->message().addItem(roomId, content, type);
        if (rooms)
            rooms->addXp(RoomProvider::XpPerText);
        MemoItem stored = co_await readBack(db, roomId, id);
        co_return stored;
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Message send failed: ") + errorText(e));
    }
    if (self) {
        removePending(pending.id);
        notify();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<MemoItem>> ChatProvider::sendMediaMessage(QString placeholder,
                                                                    PathProducer producer,
                                                                    QPointer<RoomProvider> rooms,
                                                                    QString type)
{
    QPointer<ChatProvider> self(this);
    const MemoItem pending = makePending(placeholder, type);
    m_pendingItems.prepend(pending);
    notify();

    DatabaseService *db = &m_db;
    const qint64 roomId = m_roomId;
    std::optional<MemoItem> result;
    try {
        const QString path = co_await producer();

        std::optional<QString> thumbnail;
        std::optional<QString> metadata;
        try {
            if (type == ItemType::Image)
                thumbnail = co_await MediaUtil::generateImageThumbnail(path);
            else if (type == ItemType::Video)
                thumbnail = co_await MediaUtil::extractVideoThumbnail(path);
            metadata = MediaUtil::extractMetadata(path).toJson();
        } catch (const std::exception &e) {
            // A preview failure only costs the preview: the item is still stored.
            ConsoleLog::line(QStringLiteral("CHAT PROVIDER"),
                             QStringLiteral("Preview gen failed: ") + errorText(e));
            metadata.reset();
        }

        const qint64 id = co_await db->message().addItem(roomId, path, type, thumbnail, metadata);
        if (rooms)
            rooms->addXp(RoomProvider::XpPerMedia);
        result = co_await readBack(db, roomId, id);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Media harvest failed: ") + errorText(e));
        result.reset();
    }
    if (self) {
        removePending(pending.id);
        notify();
    }
    co_return result;
}

QCoro::Task<> ChatProvider::updateMessageContent(qint64 itemId, QString content)
{
    // The watch delivers the change; no notification of its own.
    co_await m_db.message().updateItemContent(itemId, content);
}

QCoro::Task<> ChatProvider::addReaction(qint64 itemId, QString reaction)
{
    QPointer<ChatProvider> self(this);
    co_await m_db.message().addReaction(itemId, reaction);
    if (self)
        notify();
}

QCoro::Task<> ChatProvider::copyMessageToRoom(MemoItem item, qint64 targetRoomId,
                                              QPointer<RoomProvider> rooms)
{
    QPointer<ChatProvider> self(this);
    co_await m_db.message().copyItem(item.id, targetRoomId);
    if (rooms)
        co_await rooms->loadRooms();
    if (self)
        notify();
}

QCoro::Task<> ChatProvider::transferMessage(MemoItem item, qint64 targetRoomId, QPointer<RoomProvider> rooms)
{
    QPointer<ChatProvider> self(this);
    co_await m_db.message().transferItem(item.id, targetRoomId);
    if (rooms)
        co_await rooms->loadRooms();
    if (self)
        notify();
}

QCoro::Task<> ChatProvider::deleteMessage(MemoItem item, std::function<void()> afterwards)
{
    QPointer<ChatProvider> self(this);
    co_await m_db.message().deleteItem(item.id);
    if (!self)
        co_return;
    notify();
    if (afterwards)
        afterwards();
}

QCoro::Task<> ChatProvider::undoDelete(MemoItem item)
{
    QPointer<ChatProvider> self(this);
    co_await m_db.message().reInsertItem(item);
    if (self)
        notify();
}

void ChatProvider::dispose()
{
    m_subscription.reset();
    m_disposed = true;
}
