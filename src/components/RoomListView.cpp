/*
 * Shows the home page's rooms as tiles placed by hand on a canvas inside a scroll area, with no
 * layout. Each tile ignores the mouse, so every press, move and release reaches the canvas's event
 * filter. A press records the tile and starts a 500 ms long-press timer. Moving past the
 * platform's drag distance before the timer fires starts a drag, and each move lays the tiles out
 * again around a gap. Release goes through `finishGesture`, which emits `reordered`, or
 * `roomTapped` unless a long press already fired. A `setRooms` call during a gesture is put off
 * until the gesture ends.
 */
#include "components/RoomListView.h"

#include "components/RoomTileBrick.h"
#include "platform/Haptics.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

RoomListView::RoomListView(QWidget *parent) : QScrollArea(parent), m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("roomListView"));
    setFrameShape(QFrame::NoFrame);
    // The canvas is not resized by the scroll area; `layoutTiles` sets its height from the tiles.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas->setObjectName(QStringLiteral("roomListCanvas"));
    // The page's background shows through the list.
    setWidget(m_canvas);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    m_canvas->installEventFilter(this);
    m_longPressTimer.setSingleShot(true);
    m_longPressTimer.setInterval(LongPressMs);
    connect(&m_longPressTimer, &QTimer::timeout, this, [this]() {
        // The timer can fire after a drag has begun or the press has ended, and then nothing
        // should be emitted.
        if (m_pressIndex < 0 || m_dragging)
            return;
        m_longPressed = true;
        Haptics::mediumImpact();
        Q_EMIT roomLongPressed(m_pressRoom);
    });
}

void RoomListView::setRooms(const QList<MemoRoom> &rooms)
{
    m_rooms = rooms;
    // A rebuild in the middle of a drag would pull the tile from under the pointer.
    if (m_dragging || m_pressIndex >= 0) {
        m_pendingRebuild = true;
        return;
    }
    rebuild();
}

RoomTileBrick *RoomListView::tileAt(int index) const
{
    return m_tiles.value(index);
}

void RoomListView::rebuild()
{
    m_pendingRebuild = false;
    // Tiles are recreated from scratch on each rebuild, so pointers from `tileAt` do not survive a
    // `setRooms` call.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (const MemoRoom &room : std::as_const(m_rooms)) {
        auto *tile = new RoomTileBrick(room, m_canvas);
        // The list owns the gestures, so the tile itself never sees the mouse.
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        tile->show();
        m_tiles.append(tile);
    }
    layoutTiles();
}

void RoomListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    layoutTiles();
}

void RoomListView::layoutTiles()
{
    const int width = viewport()->width();
    int y = TopPadding;
    // Trace with three 60-pixel tiles, tile 1 dragged into slot 0: the gap comes first (y 8 to
    // 68), tile 0 is placed at 68, tile 2 at 128, and the canvas is 188 + 100 = 288 tall. The
    // dragged tile follows the pointer.
    const int dragSlot = m_dragging ? slotForDrag() : -1;
    int slot = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        RoomTileBrick *tile = m_tiles[i];
        const int h = tile->sizeHint().height();
        if (m_dragging && i == m_pressIndex)
            continue;
        if (slot == dragSlot)
            y += m_tiles[m_pressIndex]->sizeHint().height();
        tile->setGeometry(0, y, width, h);
        y += h;
        ++slot;
    }
    // A drop slot after the last remaining tile opens its gap here, so the canvas still has room
    // for it.
    if (m_dragging && m_pressIndex >= 0) {
        if (dragSlot == slot)
            y += m_tiles[m_pressIndex]->sizeHint().height();
        RoomTileBrick *dragged = m_tiles[m_pressIndex];
        dragged->setGeometry(0, m_dragY - m_dragOffsetY, width, dragged->sizeHint().height());
        dragged->raise();
    }
    m_canvas->resize(width, y + BottomPadding);
}

int RoomListView::indexAtY(int y) const
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        // The test uses each tile's horizontal centre, so only y matters; padding and gaps give
        // -1.
        if (m_tiles[i]->geometry().contains(m_tiles[i]->geometry().center().x(), y))
            return i;
    }
    return -1;
}

// The place among the other tiles where the dragged tile would land, by its centre.
int RoomListView::slotForDrag() const
{
    if (m_pressIndex < 0)
        return -1;
    // Trace with 60-pixel tiles and tile 0 dragged: tile 1's midpoint is at 38 and tile 2's at 98,
    // so a centre of 70 gives slot 1.
    const int centre = m_dragY - m_dragOffsetY + m_tiles[m_pressIndex]->sizeHint().height() / 2;
    int y = TopPadding;
    int slot = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        if (i == m_pressIndex)
            continue;
        const int h = m_tiles[i]->sizeHint().height();
        if (centre < y + h / 2)
            return slot;
        y += h;
        ++slot;
    }
    return slot;
}

bool RoomListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_canvas)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // A press on padding gives index -1 and a default room; the press is still consumed, but
        // no timer starts.
        m_pressIndex = indexAtY(e->position().toPoint().y());
        m_pressRoom = m_rooms.value(m_pressIndex);
        m_pressPos = e->position().toPoint();
        m_dragging = false;
        m_longPressed = false;
        if (m_pressIndex >= 0)
            m_longPressTimer.start();
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // After a long press has fired, moving no longer starts a drag.
        if (m_pressIndex < 0 || !(e->buttons() & Qt::LeftButton) || m_longPressed)
            break;
        const QPoint pos = e->position().toPoint();
        if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_longPressTimer.stop();
            m_dragging = true;
            // The offset keeps the tile at the same place under the pointer as it was when the
            // drag began.
            m_dragOffsetY = m_pressPos.y() - m_tiles[m_pressIndex]->y();
        }
        if (m_dragging) {
            m_dragY = pos.y();
            layoutTiles();
            // Scrolls so that the pointer stays in view with a 40-pixel margin, which lets a drag
            // reach rooms off screen.
            ensureVisible(0, m_dragY, 0, 40);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        finishGesture(true);
        return true;
    }
    case QEvent::ContextMenu: {
        // A right click (or the menu key) is the desktop's long press.
        auto *e = static_cast<QContextMenuEvent *>(event);
        const int index = indexAtY(e->pos().y());
        // The menu goes by position alone and does not need a press first, but it is ignored while
        // a drag is in progress.
        if (index < 0 || m_dragging)
            break;
        Haptics::mediumImpact();
        Q_EMIT roomLongPressed(m_rooms.value(index));
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void RoomListView::finishGesture(bool released)
{
    m_longPressTimer.stop();
    // The gesture is read before the state is reset, so the `layoutTiles` calls below already see
    // no drag and close the gap.
    const int index = m_pressIndex;
    const bool dragged = m_dragging;
    const bool longPressed = m_longPressed;
    const int slot = dragged ? slotForDrag() : -1;
    m_pressIndex = -1;
    m_dragging = false;
    m_longPressed = false;
    if (index < 0 || !released) {
        layoutTiles();
        return;
    }
    if (dragged) {
        Haptics::mediumImpact();
        // A slot at or after the tile's own place counts the dragged tile still in place.
        const int newIndex = slot >= index ? slot + 1 : slot;
        layoutTiles();
        if (m_pendingRebuild) {
            // The list changed under the drag; its positions no longer name the same rooms.
            rebuild();
            return;
        }
        // Example: room 0 dropped into slot 1 gives newIndex 2, and room 2 dropped into slot 0
        // gives newIndex 0.
        Q_EMIT reordered(index, newIndex);
        return;
    }
    // `m_pressRoom` was taken at press time, so the tap still names the pressed room after a
    // rebuild.
    if (m_pendingRebuild)
        rebuild();
    if (!longPressed) {
        Haptics::lightImpact();
        Q_EMIT roomTapped(m_pressRoom);
    }
}
