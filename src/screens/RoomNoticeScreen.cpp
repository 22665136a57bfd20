/*
 * Edits a room's notice on a plain text page and writes it through RoomProvider only when the
 * title bar's save or delete is pressed. Both buttons go through store, and the m_storing flag
 * keeps that to one write at a time. After a successful write the page pops itself; after a failed
 * one it stays open and shows an error snack.
 */
#include "screens/RoomNoticeScreen.h"

#include "components/EditorTitleBrick.h"
#include "core/ConsoleLog.h"
#include "platform/Haptics.h"
#include "services/RoomProvider.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// Line height 1.6 for every paragraph, including the ones typed later.
void applyLineHeight(QPlainTextEdit *field)
{
    QTextCursor cursor(field->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // 160 with ProportionalHeight means 160% of the normal line height, which is the 1.6 above;
    // mergeBlockFormat keeps every other setting of each block's format.
    format.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}
} // namespace

RoomNoticeScreen::RoomNoticeScreen(const MemoRoom &room, QPointer<RoomProvider> rooms, QWidget *parent)
    : QWidget(parent), m_room(room), m_rooms(std::move(rooms)),
      m_bar(new EditorTitleBrick(QStringLiteral("공지사항"))), m_field(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("roomNoticeScreen"));
    const bool dark = ThemeStyle::isDark(palette());
    AppBar *appBar = m_bar->makeAppBar(this);
    connect(m_bar, &EditorTitleBrick::saveClicked, this, [this]() { _save(); });
    connect(m_bar, &EditorTitleBrick::deleteClicked, this, [this]() { _handleDelete(); });

    m_field->setObjectName(QStringLiteral("noticeField"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setFont(Fonts::inter(17));
    m_field->setPlaceholderText(QStringLiteral("이곳에 공지사항을 자유롭게 작성하세요..."));
    m_field->setPlainText(room.notice.value_or(QString()));
    applyLineHeight(m_field);
    // The whole document is reformatted whenever the block count changes, so a paragraph made by
    // Enter or by pasting also gets the line height.
    connect(m_field->document(), &QTextDocument::blockCountChanged, m_field,
            [this]() { applyLineHeight(m_field); });
    // A plain page: no field fill, no focus ring; the placeholder in light grey.
    m_field->setStyleSheet(
        dark ? QStringLiteral("QPlainTextEdit { background: #121212; border: none; padding: 20px; "
                              "color: #F2F2F4; }")
             : QStringLiteral("QPlainTextEdit { background: white; border: none; padding: 20px; "
                              "color: #1C1C1E; }"));
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(0xBD, 0xBD, 0xBD));
    m_field->setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    layout->addWidget(m_field, 1);
}

QCoro::Task<> RoomNoticeScreen::_save()
{
    Haptics::lightImpact();
    co_await store(m_field->toPlainText());
}

QCoro::Task<> RoomNoticeScreen::_handleDelete()
{
    Haptics::lightImpact();
    // Delete writes an empty string through the same path as save; the field's text is not read.
    co_await store(QString());
}

QCoro::Task<> RoomNoticeScreen::store(QString notice)
{
    // A second press while a write is pending does nothing, and so does a press after the provider
    // is gone. m_storing is cleared on every path where the page still exists, so a failed write
    // can be retried.
    if (m_storing || !m_rooms)
        co_return;
    m_storing = true;
    QPointer<RoomNoticeScreen> self(this);
    QPointer<RoomProvider> rooms = m_rooms;
    try {
        co_await rooms->updateRoomNotice(m_room.id, notice);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Notice save failed: ") + QString::fromUtf8(e.what()));
        if (self) {
            m_storing = false;
            SnackBar::show(this, QStringLiteral("공지사항을 저장하지 못했습니다."), SnackBar::Kind::Error,
                           SnackMs);
        }
        co_return;
    }
    if (!self)
        co_return;
    m_storing = false;
    // Pops only when this page is still on top, so a page pushed in the meantime is not the one
    // removed.
    if (Navigator *nav = Navigator::of(this); nav && nav->currentPage() == this)
        nav->pop();
}
