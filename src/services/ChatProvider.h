#pragma once

#include "database/MemoItem.h"
#include "database/StoreSubscription.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class RoomProvider;
class DatabaseService;

// The state of one open room's timeline: the room's stored items as the store delivers them, plus
// items shown as pending while they are being stored. Created with its room page and disposed with it.
class ChatProvider : public QObject
{
    Q_OBJECT
public:
    // A replaced stored list longer than this is dropped on a pool thread.
    static constexpr qsizetype ReleaseAsideFrom = 2000;
    // Asynchronous producer of the path of the file to store (for pictures and files: the kept copy).
    using PathProducer = std::function<QCoro::Task<QString>()>;

    explicit ChatProvider(qint64 roomId, QObject *parent = nullptr);
    ~ChatProvider() override;

    qint64 roomId() const { return m_roomId; }
    const QList<MemoItem> &storedItems() const { return m_storedItems; }
    const QList<MemoItem> &pendingItems() const { return m_pendingItems; }
    // Whether an id is a pending item's temporary id (the item is still being stored).
    bool isPending(qint64 itemId) const;
    bool isLoading() const { return m_isLoading; }
    // Pending items (newest first) followed by stored items (newest first).
    QList<MemoItem> messages() const;

    // Items shown before a large room has been read whole.
    static constexpr int FirstPageSize = 200;

    // (Re)starts the watch of the room's items. A room with more items than the first page shows its
    // newest page first (isLoading turns false then), and the whole list when the watch delivers it.
    void loadMessages(qint64 roomId);

    // "link" when the text holds a web address ("www." at the start gets "https://" in front),
    // "text" otherwise. Returns the stored item, or nothing when storing failed.
    QCoro::Task<std::optional<MemoItem>> sendMessage(QString text, QPointer<RoomProvider> rooms);
    QCoro::Task<std::optional<MemoItem>> sendMediaMessage(QString placeholder, PathProducer producer,
                                                          QPointer<RoomProvider> rooms, QString type);

    QCoro::Task<> updateMessageContent(qint64 itemId, QString content);
    QCoro::Task<> addReaction(qint64 itemId, QString reaction);
    QCoro::Task<> copyMessageToRoom(MemoItem item, qint64 targetRoomId, QPointer<RoomProvider> rooms);
    QCoro::Task<> transferMessage(MemoItem item, qint64 targetRoomId, QPointer<RoomProvider> rooms);
    QCoro::Task<> deleteMessage(MemoItem item, std::function<void()> afterwards);
    QCoro::Task<> undoDelete(MemoItem item);

    // Ends the watch; nothing is written.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // How typed text is classified.
    static QString classify(const QString &text, QString *content);

Q_SIGNALS:
    void changed();

private:
    MemoItem makePending(const QString &content, const QString &type);
    void removePending(qint64 temporaryId);
    QCoro::Task<> loadNewestPage(qint64 roomId, quint64 generation);
    void notify();

    qint64 m_roomId;
    DatabaseService &m_db;
    QList<MemoItem> m_storedItems;
    QList<MemoItem> m_pendingItems;
    bool m_isLoading = true;
    bool m_disposed = false;
    bool m_watchDelivered = false;
    quint64 m_loadGeneration = 0;
    qint64 m_lastPendingId = 0;
    std::unique_ptr<StoreSubscription> m_subscription;
};
