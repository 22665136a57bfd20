#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>

class ChatProvider;
class RoomProvider;
class QListWidget;

// The page pushed when a room opens: it owns the room's ChatProvider for as long as it is shown
// and disposes it when the page closes. Until the full timeline screen arrives it shows the room's
// items as a plain list, newest at the bottom.
class ChatRoomPage : public QWidget
{
    Q_OBJECT
public:
    ChatRoomPage(const MemoRoom &room, RoomProvider *rooms, QWidget *parent = nullptr);
    ~ChatRoomPage() override;

    ChatProvider *chat() const { return m_chat; }
    const MemoRoom &room() const { return m_room; }

Q_SIGNALS:
    void backRequested();

private:
    void refresh();

    MemoRoom m_room;
    QPointer<RoomProvider> m_rooms;
    ChatProvider *m_chat;
    QListWidget *m_list;
};
