/*
 * Wires the item action sheet to handlers that each act on one item. showSheet builds callbacks
 * that hold a QPointer to this object and call the matching handler only while it still exists.
 * Copy, reply, share and capture run at once. Transfer and duplicate first await pickRoom, which
 * pushes the room picker on the nearest Navigator above the page, and then call the chat provider;
 * tag awaits a dialog; delete and react go through the provider and write their errors to the
 * console. After every wait, a handler checks that this object and the page still exist before
 * touching either.
 */
#include "components/chat/MessageActions.h"

#include "components/chat/MessageActionSheet.h"
#include "core/ConsoleLog.h"
#include "platform/Haptics.h"
#include "platform/ShareSheet.h"
#include "screens/InternalShareScreen.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"
#include "ui/ShareSheetDialog.h"
#include "ui/SnackBar.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <qcoro/qcorofuture.h>

const QString MessageActions::CopiedMessage = QStringLiteral("지식이 클립보드에 복사되었습니다.");
const QString MessageActions::TransferredMessage = QStringLiteral("지식이 다른 성소로 이식(이동)되었습니다.");
const QString MessageActions::DuplicatedMessage = QStringLiteral("지식이 복제되었습니다.");
const QString MessageActions::CapturedMessage =
    QStringLiteral("지식 파편이 캡처(복사)되었습니다. 이제 어디든 공유하세요!");
const QString MessageActions::DeletedMessage = QStringLiteral("메모가 삭제되었습니다.");
const QString MessageActions::UndoLabel = QStringLiteral("실행 취소");
const QString MessageActions::ShareFileText = QStringLiteral("Shared from Mirel Memo");

namespace {
Navigator *navigatorOf(QWidget *widget)
{
    // Starts at widget itself and walks up the parents. It returns nullptr when widget is null or
    // no ancestor is a Navigator, and pickRoom then gives up.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w))
            return navigator;
    }
    return nullptr;
}

void putOnClipboard(const QString &text)
{
    // When the application has no clipboard, the text is dropped without a message.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The store operations below raise their errors to the caller; a detached one has no caller left
// to tell, so the failure goes to the console.
// The undo offer belongs to the window and outlives the room: with the room's provider gone, the
// item goes straight back into the store (a room opened later reads it from there).
QCoro::Task<> undoDetached(QPointer<ChatProvider> chat, MemoItem item)
{
    try {
        if (chat)
            co_await chat->undoDelete(item);
        else
            co_await DatabaseService::instance().message().reInsertItem(item);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Undo delete failed: ") + errorText(e));
    }
}

// With no provider the reaction is dropped silently; the pointer is checked only once, before the
// await.
QCoro::Task<> reactDetached(QPointer<ChatProvider> chat, qint64 itemId, QString emoji)
{
    if (!chat)
        co_return;
    try {
        co_await chat->addReaction(itemId, emoji);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Reaction failed: ") + errorText(e));
    }
}
} // namespace

// The item handlers read the page, provider and room id later, after their waits, so these are
// stored here; the page and providers are held as QPointers.
MessageActions::MessageActions(QWidget *page, QPointer<ChatProvider> chat, QPointer<RoomProvider> rooms,
                               qint64 roomId, std::function<void(QString)> replaceInputText, QObject *parent)
    : QObject(parent), m_page(page), m_chat(std::move(chat)), m_rooms(std::move(rooms)), m_roomId(roomId),
      m_replaceInputText(std::move(replaceInputText))
{
    setObjectName(QStringLiteral("messageActions"));
    ShareSheetDialog::install();
}

QString MessageActions::replyText(const QString &content)
{
    // For content "abc" this gives ">> abc\n\n", so an empty line follows the quote where the
    // caret ends up.
    return QStringLiteral(">> ") + content + QStringLiteral("\n\n");
}

QString MessageActions::captureText(const QString &content)
{
    // The content sits between a fixed header line and a fixed footer line, with a blank line on
    // each side.
    return QStringLiteral("--- [MIREL MEMO SAVED] ---\n\n") + content +
           QStringLiteral("\n\n--- [지식 보관소] ---");
}

QString MessageActions::tagMessage(const QString &entered)
{
    return QStringLiteral("태그 [") + entered + QStringLiteral("]가 지식에 박제되었습니다.");
}

MessageActionSheet *MessageActions::showSheet(const MemoItem &item)
{
    // Actions need the stored item: a pending one would be deleted, moved or restored under a
    // temporary id the store never had.
    if (!m_page || (m_chat && m_chat->isPending(item.id)))
        return nullptr;
    // Each callback captures this QPointer and not this, because the sheet can outlive this
    // object; a callback that fires after it is destroyed does nothing. The item is captured by
    // value in each callback.
    const QPointer<MessageActions> self(this);
    MessageActionCallbacks callbacks;
    callbacks.onCopy = [self, item]() {
        if (self)
            self->copyAll(item);
    };
    callbacks.onReply = [self, item]() {
        if (self)
            self->reply(item);
    };
    callbacks.onTransfer = [self, item]() {
        if (self)
            self->transfer(item);
    };
    callbacks.onDuplicate = [self, item]() {
        if (self)
            self->duplicate(item);
    };
    // The tag dialog does not use the item; it only reports the text that was entered.
    callbacks.onTag = [self]() {
        if (self)
            self->tag();
    };
    callbacks.onShare = [self, item]() {
        if (self)
            self->shareOut(item);
    };
    callbacks.onCapture = [self, item]() {
        if (self)
            self->capture(item);
    };
    callbacks.onDelete = [self, item]() {
        if (self)
            self->remove(item);
    };
    callbacks.onReaction = [self, item](const QString &emoji) {
        if (self)
            self->react(item, emoji);
    };
    // Both early returns above give nullptr; otherwise the result is whatever
    // MessageActionSheet::show returns.
    return MessageActionSheet::show(m_page, item, std::move(callbacks));
}

void MessageActions::copyAll(const MemoItem &item)
{
    putOnClipboard(item.content);
    if (m_page)
        SnackBar::show(m_page, CopiedMessage);
}

void MessageActions::reply(const MemoItem &item)
{
    Haptics::lightImpact();
    // Without a replaceInputText only the haptic happens.
    if (m_replaceInputText)
        m_replaceInputText(replyText(item.content));
}

QCoro::Task<std::optional<qint64>> MessageActions::pickRoom()
{
    Navigator *navigator = navigatorOf(m_page);
    // Gives nothing when there is no navigator, no room provider, a result that is not valid or
    // not an integer, or when this object or the page disappeared while the picker was shown.
    if (!navigator || !m_rooms)
        co_return std::nullopt;
    const QPointer<MessageActions> self(this);
    auto *picker = new InternalShareScreen(m_rooms);
    const QVariant chosen = co_await navigator->push(picker);
    // self is tested first: if this object is destroyed during the push, reading m_page would
    // touch freed memory.
    if (!self || !m_page || !chosen.isValid())
        co_return std::nullopt;
    bool ok = false;
    const qint64 id = chosen.toLongLong(&ok);
    if (!ok)
        co_return std::nullopt;
    co_return id;
}

QCoro::Task<> MessageActions::transfer(MemoItem item)
{
    const QPointer<MessageActions> self(this);
    const std::optional<qint64> target = co_await pickRoom();
    // A move into the current room is skipped silently, as is a move with no provider left;
    // duplicate allows the current room as its target.
    if (!self || !pageShown() || !target || *target == m_roomId || !m_chat)
        co_return;
    try {
        co_await m_chat->transferMessage(item, *target, m_rooms);
    } catch (const std::exception &e) {
        // A failed move reaches only the console, and no snack bar is shown.
        ConsoleLog::debug(QStringLiteral("Transfer failed: ") + errorText(e));
        co_return;
    }
    // Checked again because the transfer itself awaited.
    if (self && pageShown())
        SnackBar::show(m_page, TransferredMessage);
}

QCoro::Task<> MessageActions::duplicate(MemoItem item)
{
    const QPointer<MessageActions> self(this);
    const std::optional<qint64> target = co_await pickRoom();
    // Unlike transfer, there is no check against m_roomId, so an item can be copied into its own
    // room.
    if (!self || !pageShown() || !target || !m_chat)
        co_return;
    try {
        co_await m_chat->copyMessageToRoom(item, *target, m_rooms);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Duplicate failed: ") + errorText(e));
        co_return;
    }
    // Checked again because the copy itself awaited.
    if (self && pageShown())
        SnackBar::show(m_page, DuplicatedMessage);
}

QCoro::Task<> MessageActions::tag()
{
    if (!m_page)
        co_return;
    const QPointer<MessageActions> self(this);
    auto *dialog = new MirelDialog(m_page);
    dialog->setObjectName(QStringLiteral("tagDialog"));
    dialog->setDismissible(true);
    dialog->setTitle(QStringLiteral("지식 태그 추가"));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("tagField"));
    field->setPlaceholderText(QStringLiteral("#태그입력 (쉼표로 구분)"));
    dialog->setContentWidget(field);
    QPushButton *cancel = dialog->addAction(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("tagCancel"));
    QPushButton *confirm = dialog->addAction(QStringLiteral("박제하기"), true);
    confirm->setObjectName(QStringLiteral("tagConfirm"));
    // The dialog is gone once ask() returns; the entered text is kept here when it is confirmed.
    const auto entered = std::make_shared<QString>();
    // Both the confirm button and Enter in the field copy the text before accepting. Cancel
    // rejects without copying, so the shared string is read only on an accepted result.
    const auto confirmNow = [dialog, field, entered]() {
        *entered = field->text();
        dialog->accept();
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, confirmNow);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, confirmNow);
    // The focus call is queued until control returns to the event loop, which happens only after
    // ask() below has been called.
    QTimer::singleShot(0, field, qOverload<>(&QWidget::setFocus));
    const int result = co_await MirelDialog::ask(dialog);
    if (!self || !pageShown() || result != QDialog::Accepted)
        co_return;
    // Only a message naming the entered text is shown; nothing is written to the item here.
    SnackBar::show(m_page, tagMessage(*entered));
}

void MessageActions::shareOut(const MemoItem &item)
{
    Haptics::lightImpact();
    // Only media items carry a file; a text is shared as text even when it reads like a path.
    const bool hasFile =
        item.type != ItemType::Text && !item.content.isEmpty() && QFileInfo(item.content).isFile();
    // shareFile gets the path together with the fixed caption, and shareText gets the content
    // unchanged.
    if (hasFile)
        ShareSheet::shareFile(m_page, item.content, ShareFileText);
    else
        ShareSheet::shareText(m_page, item.content);
}

void MessageActions::capture(const MemoItem &item)
{
    Haptics::mediumImpact();
    putOnClipboard(captureText(item.content));
    if (m_page)
        SnackBar::show(m_page, CapturedMessage);
}

QCoro::Task<> MessageActions::remove(MemoItem item)
{
    if (!m_chat)
        co_return;
    // The page and provider pointers are copied because afterwards and its undo callback can run
    // after this object is gone.
    const QPointer<QWidget> page = m_page;
    const QPointer<ChatProvider> chat = m_chat;
    // Runs once the item is gone from the store. The offer to undo stays until it is dismissed or
    // replaced, also after this handler has finished.
    const std::function<void()> afterwards = [page, chat, item]() {
        if (!page)
            return;
        // The undo callback starts undoDetached without waiting for it; a failure there only
        // reaches the console.
        SnackBar::show(page, DeletedMessage, SnackBar::Kind::Normal, 0, UndoLabel,
                       [chat, item]() { undoDetached(chat, item); });
    };
    try {
        co_await m_chat->deleteMessage(item, afterwards);
    } catch (const std::exception &e) {
        // A failed delete is only logged, and no snack bar appears from here.
        ConsoleLog::debug(QStringLiteral("Delete failed: ") + errorText(e));
    }
}

void MessageActions::react(const MemoItem &item, const QString &emoji)
{
    // Not awaited: each emoji tap starts its own task, so taps in a row do not wait for each
    // other.
    reactDetached(m_chat, item.id, emoji);
}
