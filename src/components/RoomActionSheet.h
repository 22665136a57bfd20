#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class RoomProvider;

// The sheet a long press (or right click) on a room tile opens: a white bottom sheet with four
// round actions for the room - "디자인/편집", "즐겨찾기", "잠금" and "방 삭제". A tap gives a light
// impulse, closes the sheet, and then runs the action over the page.
class RoomActionSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb EditColor = 0xFF2196F3;
    static constexpr QRgb FavoriteColor = 0xFFFFC107;
    static constexpr QRgb LockColor = 0xFF9C27B0;
    static constexpr QRgb DeleteColor = 0xFFF44336;

    // Opens the sheet over page and completes when it has closed and its action (if any) has run.
    static QCoro::Task<> show(QWidget *page, MemoRoom room, QPointer<RoomProvider> rooms);
    using QWidget::show;
    // The open sheet's content over a page, or nullptr.
    static RoomActionSheet *current(QWidget *page);

    explicit RoomActionSheet(const MemoRoom &room, QWidget *parent = nullptr);

    const MemoRoom &room() const { return m_room; }
    // "roomActionEdit", "roomActionFavorite", "roomActionLock", "roomActionDelete".
    QAbstractButton *action(const QString &objectName) const;

private:
    void addAction(const QString &name, const QString &icon, const QString &label, QRgb color);

    MemoRoom m_room;
};
