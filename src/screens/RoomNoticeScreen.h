#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class EditorTitleBrick;
class QPlainTextEdit;
class RoomProvider;

// "공지사항": writes or clears a room's notice, which the room's banner and its tile show. Nothing is
// stored before "저장" or "삭제".
class RoomNoticeScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SnackMs = 1500;

    RoomNoticeScreen(const MemoRoom &room, QPointer<RoomProvider> rooms, QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return m_field; }
    EditorTitleBrick *titleBar() const { return m_bar; }
    const MemoRoom &room() const { return m_room; }

    QCoro::Task<> _save();
    QCoro::Task<> _handleDelete();

private:
    QCoro::Task<> store(QString notice);

    MemoRoom m_room;
    QPointer<RoomProvider> m_rooms;
    EditorTitleBrick *m_bar;
    QPlainTextEdit *m_field;
    bool m_storing = false;
};
