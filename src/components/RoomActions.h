#pragma once

#include "database/MemoRoom.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class MirelDialog;
class QWidget;
class RoomProvider;

// What the room action sheet, the room drawer and the room editor do to a room as a whole: lock or
// unlock it by the vault's rules, delete it after asking, and leave every page of a deleted room.
// Dialogs and snacks go over `page`; every step checks that the page is still shown.
class RoomActions
{
public:
    static constexpr int SnackMs = 1500;

    static QString lockHintText()
    {
        return QStringLiteral("잠금을 사용하려면 메뉴에서\n비밀번호를 설정하세요.");
    }
    static QString deleteQuestion(const QString &title)
    {
        return QStringLiteral("[") + title + QStringLiteral("] 보관소를 영구히 삭제하시겠습니까?");
    }

    // Without a passcode: the hint dialog, the room unchanged. An unlocked room is locked at once; a
    // locked one only after "본인 확인" accepts the current passcode (a wrong one: red snack).
    static QCoro::Task<> toggleLock(QWidget *page, QPointer<RoomProvider> rooms, qint64 roomId);

    // The notice shown when a lock is asked for while no passcode exists.
    static MirelDialog *lockHintDialog(QWidget *page);

    // "보관소 삭제" with "[title] 보관소를 영구히 삭제하시겠습니까?"; on "삭제" the deletion is started
    // (not awaited) and the result is true.
    static QCoro::Task<bool> confirmDelete(QWidget *page, QPointer<RoomProvider> rooms, MemoRoom room);
    // The editor's wording of the same question, with a red "삭제".
    static QCoro::Task<bool> confirmDeleteFromEditor(QWidget *page, QPointer<RoomProvider> rooms,
                                                     MemoRoom room);

    // Starts deleting a room without waiting; a failure is logged (the list reloads either way).
    static void startDelete(QPointer<RoomProvider> rooms, qint64 roomId);

    // After a deletion started from `from` (a page or a widget on one): closes that page and, when
    // the room's timeline is open beneath it, the timeline and everything above it, so the user
    // lands where the room was opened from.
    static void leaveDeletedRoom(QWidget *from, qint64 roomId);

private:
    static QCoro::Task<bool> askDelete(QWidget *page, QPointer<RoomProvider> rooms, MemoRoom room,
                                       QString text);
    static QCoro::Task<> deleteDetached(QPointer<RoomProvider> rooms, qint64 roomId);
};
