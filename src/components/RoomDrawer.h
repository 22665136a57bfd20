#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class MenuHeaderBrick;
class MenuItemBrick;
class RoomProvider;

// The end drawer of a room's timeline: the room's header with its picture and an edit button, the
// room's galleries, its notice, and deletion of the room. Pages it opens go on top of the timeline
// while the drawer stays open beneath them; deleting closes the dialog, the drawer and the timeline.
class RoomDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SnackMs = 1500;

    RoomDrawer(const MemoRoom &room, QPointer<RoomProvider> rooms, QWidget *parent = nullptr);

    const MemoRoom &room() const { return m_room; }
    MenuHeaderBrick *header() const { return m_header; }
    // "drawerLinks", "drawerImages", "drawerFiles", "drawerNotice", "drawerDelete".
    MenuItemBrick *entry(const QString &objectName) const;

    QCoro::Task<> _handleDelete();

private:
    void openGallery(const QString &type);
    void openNotice();
    void openEditor();

    MemoRoom m_room;
    QPointer<RoomProvider> m_rooms;
    MenuHeaderBrick *m_header;
};
