#pragma once

#include "database/MemoRoom.h"

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

class RoomProfileWidget;

// One room in a room list: a rounded card with the room's picture, its title (and a star for a
// favourite), how long ago it changed, and its notice. A tap and a long press (the button held for
// LongPressMs without moving) each give their haptic impulse and then their signal.
class RoomTileBrick : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SideMargin = 16;
    // Half of the gap between two stacked tiles.
    static constexpr int VerticalMargin = 1;
    static constexpr int CardHeight = 60;
    static constexpr int CardRadius = 20;
    static constexpr int PictureSize = 40;
    static constexpr int LongPressMs = 500;

    explicit RoomTileBrick(MemoRoom room, QWidget *parent = nullptr);

    const MemoRoom &room() const { return m_room; }
    void setRoom(MemoRoom room);
    RoomProfileWidget *profileWidget() const { return m_profile; }

    // The second line: the notice, or the placeholder when there is none.
    QString subtitleText() const;
    // The first line's time, relative to the clock's now.
    QString timeText() const { return _formatDate(m_room.updatedAt); }

    // How long ago `updatedAt` was: "방금 전", "<n>분 전", "<n>시간 전" within a day, "<n>일 전" for
    // one to six whole days, else the date as "MM. dd". A time in the future counts as just now.
    static QString _formatDate(const QDateTime &updatedAt, const QDateTime &now);
    static QString _formatDate(const QDateTime &updatedAt);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool isDark() const;
    QRectF cardRect() const;
    void placePicture();
    void onLongPress();
    void cancelPress();

    MemoRoom m_room;
    RoomProfileWidget *m_profile;
    QTimer m_longPressTimer;
    QPointF m_pressPos;
    bool m_pressed = false;
    bool m_longPressFired = false;
};
