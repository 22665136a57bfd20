#pragma once

#include "database/MemoRoom.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

class RoomTileBrick;

// The list of room tiles on the home page. Arbitrates the gestures on a tile: a click taps the
// room, holding still for half a second is a long press, and moving while pressed drags the tile to
// a new place (the other tiles open a gap where it would land). A drop reports the positions the way
// a drag-to-reorder list does: the new position counts the dragged room still in place.
class RoomListView : public QScrollArea
{
    Q_OBJECT
public:
    explicit RoomListView(QWidget *parent = nullptr);

    void setRooms(const QList<MemoRoom> &rooms);
    const QList<MemoRoom> &rooms() const { return m_rooms; }
    RoomTileBrick *tileAt(int index) const;
    int tileCount() const { return int(m_tiles.size()); }

    static constexpr int TopPadding = 8;
    static constexpr int BottomPadding = 100;
    static constexpr int LongPressMs = 500;

Q_SIGNALS:
    void roomTapped(const MemoRoom &room);
    void roomLongPressed(const MemoRoom &room);
    void reordered(int oldIndex, int newIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutTiles();
    int indexAtY(int y) const;
    int slotForDrag() const;
    void finishGesture(bool released);

    QList<MemoRoom> m_rooms;
    QList<RoomTileBrick *> m_tiles;
    QWidget *m_canvas;
    bool m_pendingRebuild = false;

    // Gesture state
    int m_pressIndex = -1;
    MemoRoom m_pressRoom;
    QPoint m_pressPos;
    bool m_dragging = false;
    bool m_longPressed = false;
    int m_dragOffsetY = 0;
    int m_dragY = 0;
    QTimer m_longPressTimer;
};
