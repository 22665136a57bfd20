/*
 * Coroutines for the room lock and delete flows that the action sheet and the editor share.
 * toggleLock shows a hint when no passcode exists and locks an unlocked room directly. For a
 * locked room it first asks for the current PIN through PinDialog and verifies it with
 * SecurityService. askDelete confirms, then starts a deletion that no one awaits. leaveDeletedRoom
 * pops the navigator back past the deleted room's timeline. After each await the QPointers are
 * checked again, since pages and the provider can vanish while suspended.
 */
#include "components/RoomActions.h"

#include "components/PinDialog.h"
#include "core/ConsoleLog.h"
#include "platform/Haptics.h"
#include "screens/ChatRoomScreen.h"
#include "services/RoomProvider.h"
#include "services/SecurityService.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kVerifyTitle = QStringLiteral("본인 확인");
const QString kVerifyMessage = QStringLiteral("현재 사용 중인\n비밀번호를 입력하세요.");
const QColor kLockPurple(0x9C, 0x27, 0xB0);

// Linear search by id in the provider's current list; nullopt when the provider is gone or the
// room is missing.
std::optional<MemoRoom> currentRoom(const QPointer<RoomProvider> &rooms, qint64 id)
{
    if (!rooms)
        return std::nullopt;
    for (const MemoRoom &room : rooms->rooms())
        if (room.id == id)
            return room;
    return std::nullopt;
}

void failureSnack(QWidget *page, const std::exception &error)
{
    ConsoleLog::debug(QStringLiteral("Room lock error: ") + QString::fromUtf8(error.what()));
    // Without a page the failure is only logged.
    if (page)
        SnackBar::show(page, QStringLiteral("보관소 잠금을 바꾸지 못했습니다."), SnackBar::Kind::Error,
                       RoomActions::SnackMs);
}
} // namespace

MirelDialog *RoomActions::lockHintDialog(QWidget *page)
{
    // The dialog is only built here; the caller shows it. page must be non-null, since its pixel
    // ratio sizes the icon.
    auto *dialog = new MirelDialog(page);
    dialog->setObjectName(QStringLiteral("lockHintDialog"));
    dialog->setDismissible(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("lockHintContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(16);
    auto *icon = new QLabel;
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("lock"), QColor(0xFF, 0xB3, 0x00), 44, page->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(lockHintText());
    text->setObjectName(QStringLiteral("lockHintText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(Fonts::inter(15, QFont::Medium));
    layout->addWidget(icon);
    layout->addWidget(text);
    dialog->setContentWidget(content);
    dialog->setActionsFullWidth(true);
    QPushButton *ok = dialog->addAction(QStringLiteral("확인"), MirelDialog::ActionStyle::Primary);
    ok->setObjectName(QStringLiteral("lockHintOk"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

QCoro::Task<> RoomActions::toggleLock(QWidget *page, QPointer<RoomProvider> rooms, qint64 roomId)
{
    QPointer<QWidget> context(page);
    try {
        const bool hasPasscode = co_await SecurityService::instance().hasPasscode();
        // Either the page or the provider may have gone during the await.
        if (!context || !rooms)
            co_return;
        if (!hasPasscode) {
            // Without a passcode the hint is shown and the lock state is left unchanged.
            co_await MirelDialog::ask(lockHintDialog(context));
            co_return;
        }
        // Looks the room up again instead of trusting a copy, so the lock state is current.
        const std::optional<MemoRoom> room = currentRoom(rooms, roomId);
        if (!room)
            co_return;
        // Locking needs no PIN; only unlocking asks for one.
        if (room->isLocked) {
            Haptics::heavyImpact();
            const std::optional<QString> entered =
                co_await PinDialog::ask(context, kVerifyTitle, kVerifyMessage);
            // A cancelled or dismissed PIN dialog gives nullopt and ends the flow.
            if (!context || !entered)
                co_return;
            const bool ok = co_await SecurityService::instance().verifyPasscode(*entered);
            if (!context)
                co_return;
            if (!ok) {
                Haptics::vibrate();
                SnackBar::show(context, QStringLiteral("기존 비밀번호가 일치하지 않습니다."),
                               SnackBar::Kind::Error, SnackMs);
                co_return;
            }
            // The passcode dialog gave the list time to change; unlock only what is still locked.
            const std::optional<MemoRoom> now = currentRoom(rooms, roomId);
            if (!rooms || !now || !now->isLocked)
                co_return;
        }
        // Reached when a room is being locked, or a locked room was verified and is still locked.
        co_await rooms->toggleLock(roomId);
    } catch (const std::exception &e) {
        failureSnack(context, e);
    }
}

QCoro::Task<bool> RoomActions::askDelete(QWidget *page, QPointer<RoomProvider> rooms, MemoRoom room,
                                         QString text)
{
    QPointer<QWidget> context(page);
    if (!context)
        co_return false;
    Haptics::vibrate();
    auto *dialog = new MirelDialog(context);
    dialog->setObjectName(QStringLiteral("deleteRoomDialog"));
    dialog->setDismissible(true);
    dialog->setTitle(QStringLiteral("보관소 삭제"));
    dialog->setMessage(text);
    QPushButton *cancel = dialog->addAction(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("deleteRoomCancel"));
    QPushButton *confirm = dialog->addAction(QStringLiteral("삭제"), MirelDialog::ActionStyle::Destructive);
    confirm->setObjectName(QStringLiteral("deleteRoomConfirm"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await MirelDialog::ask(dialog);
    if (result != QDialog::Accepted)
        co_return false;
    // The deletion is started but not awaited, so true is returned before it finishes.
    startDelete(rooms, room.id);
    co_return true;
}

QCoro::Task<bool> RoomActions::confirmDelete(QWidget *page, QPointer<RoomProvider> rooms, MemoRoom room)
{
    const QString text = deleteQuestion(room.title);
    co_return co_await askDelete(page, rooms, room, text);
}

QCoro::Task<bool> RoomActions::confirmDeleteFromEditor(QWidget *page, QPointer<RoomProvider> rooms,
                                                       MemoRoom room)
{
    const QString text = QStringLiteral("이 보관소를 정말 삭제하시겠습니까? 모든 메시지가 사라집니다.");
    co_return co_await askDelete(page, rooms, room, text);
}

void RoomActions::startDelete(QPointer<RoomProvider> rooms, qint64 roomId)
{
    // The returned task is not awaited; failures surface only in the debug log.
    deleteDetached(rooms, roomId);
}

QCoro::Task<> RoomActions::deleteDetached(QPointer<RoomProvider> rooms, qint64 roomId)
{
    if (!rooms)
        co_return;
    try {
        co_await rooms->deleteRoom(roomId);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Delete room failed: ") + QString::fromUtf8(e.what()));
    }
}

void RoomActions::leaveDeletedRoom(QWidget *from, qint64 roomId)
{
    Navigator *nav = Navigator::of(from);
    if (!nav)
        return;
    // The page of the navigator that holds `from`.
    QWidget *page = from;
    // Walks up to the ancestor that is a direct child of the navigator.
    while (page && page->parentWidget() != nav)
        page = page->parentWidget();
    int keep = page ? nav->indexOf(page) : -1;
    // Starts at 1 so the root page is never considered.
    for (int i = 1; i < nav->count(); ++i) {
        auto *timeline = qobject_cast<ChatRoomScreen *>(nav->widget(i));
        if (timeline && timeline->room().id == roomId) {
            // Keeps the lower of the two indices. In the stack [home, timeline of room 5, editor],
            // a call from the editor gives 2, then the timeline gives 1, so only home remains.
            keep = keep < 0 ? i : qMin(keep, i);
            break;
        }
    }
    // A result of 0 or -1 would pop the root or nothing useful, so the stack is left as it is.
    if (keep < 1)
        return;
    // Pops until count equals keep, so the page at index keep is removed too.
    while (nav->count() > keep)
        nav->pop();
}
