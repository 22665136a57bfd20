#pragma once

#include "database/MemoItem.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ChatProvider;
class MessageActionSheet;
class RoomProvider;

// The timeline's handlers for the item actions, owned by the timeline screen: copy, reply, move and
// duplicate into a room picked on InternalShareScreen, tag, share out, capture, delete with undo,
// react. Messages go to the page as snack bars. Work that waits (the room picker, the store, a
// dialog) touches nothing afterwards when the page has gone in the meantime.
class MessageActions : public QObject
{
    Q_OBJECT
public:
    // replaceInputText: puts a text into the input bar in place of what was typed, focused, with
    // the caret at the end.
    MessageActions(QWidget *page, QPointer<ChatProvider> chat, QPointer<RoomProvider> rooms, qint64 roomId,
                   std::function<void(QString)> replaceInputText, QObject *parent = nullptr);

    // Opens the item action sheet on the page, wired to the handlers below.
    MessageActionSheet *showSheet(const MemoItem &item);

    void copyAll(const MemoItem &item);
    void reply(const MemoItem &item);
    QCoro::Task<> transfer(MemoItem item);
    QCoro::Task<> duplicate(MemoItem item);
    QCoro::Task<> tag();
    void shareOut(const MemoItem &item);
    void capture(const MemoItem &item);
    QCoro::Task<> remove(MemoItem item);
    void react(const MemoItem &item, const QString &emoji);

    // Texts the handlers produce.
    static QString replyText(const QString &content);
    static QString captureText(const QString &content);
    static QString tagMessage(const QString &entered);
    static const QString CopiedMessage;
    static const QString TransferredMessage;
    static const QString DuplicatedMessage;
    static const QString CapturedMessage;
    static const QString DeletedMessage;
    static const QString UndoLabel;
    static const QString ShareFileText;

private:
    // Pushes the room picker on the page's navigator; the chosen room's id, or nothing.
    QCoro::Task<std::optional<qint64>> pickRoom();
    bool pageShown() const { return !m_page.isNull(); }

    QPointer<QWidget> m_page;
    QPointer<ChatProvider> m_chat;
    QPointer<RoomProvider> m_rooms;
    qint64 m_roomId;
    std::function<void(QString)> m_replaceInputText;
};
