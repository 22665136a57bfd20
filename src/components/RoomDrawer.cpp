/*
 * Builds a room's end drawer: a header showing the room's title and picture, whose action opens
 * the room editor, above a scrolling list of entries in two labelled sections. The three gallery
 * entries push a resource gallery for "link", "image" or "file", the notice entry pushes the
 * notice page, and the red entry runs `_handleDelete`. Each page goes through the navigator found
 * from the drawer, after a light haptic. If no navigator is found, nothing is pushed.
 */
#include "components/RoomDrawer.h"

#include "components/MenuDividerBrick.h"
#include "components/MenuHeaderBrick.h"
#include "components/MenuItemBrick.h"
#include "components/MenuSectionLabelBrick.h"
#include "components/RoomActions.h"
#include "platform/Haptics.h"
#include "screens/ResourceGalleryScreen.h"
#include "screens/RoomEditScreen.h"
#include "screens/RoomNoticeScreen.h"
#include "services/RoomProvider.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QColor kDeleteRed(0xF4, 0x43, 0x36);
}

RoomDrawer::RoomDrawer(const MemoRoom &room, QPointer<RoomProvider> rooms, QWidget *parent)
    : QWidget(parent), m_room(room), m_rooms(std::move(rooms)),
      m_header(new MenuHeaderBrick(
          room.title, QString(), room.profileUrl.value_or(QString()), [this]() { openEditor(); }, false))
{
    setObjectName(QStringLiteral("roomDrawer"));
    m_header->setObjectName(QStringLiteral("roomDrawerHeader"));

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("roomDrawerList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    // Each entry gets an object name so that `entry()` can find it later; an invalid colour, the
    // default, is passed to the item as it stands.
    const auto addEntry = [this, column](const QString &name, const QString &icon, const QString &label,
                                         std::function<void()> action, const QColor &color = {}) {
        auto *item = new MenuItemBrick(icon, label, std::move(action), color);
        item->setObjectName(name);
        column->addWidget(item);
    };
    column->addWidget(new MenuSectionLabelBrick(QStringLiteral("보관소 자원 탐색")));
    addEntry(QStringLiteral("drawerLinks"), QStringLiteral("link"), QStringLiteral("이 방의 링크 모아보기"),
             [this]() { openGallery(QStringLiteral("link")); });
    addEntry(QStringLiteral("drawerImages"), QStringLiteral("image"), QStringLiteral("이미지 아카이브"),
             [this]() { openGallery(QStringLiteral("image")); });
    // The entry's icon name differs from the gallery type it opens, which is "file".
    addEntry(QStringLiteral("drawerFiles"), QStringLiteral("description"), QStringLiteral("문서 및 파일"),
             [this]() { openGallery(QStringLiteral("file")); });
    column->addWidget(new MenuDividerBrick(32));
    column->addWidget(new MenuSectionLabelBrick(QStringLiteral("보관소 관리")));
    addEntry(QStringLiteral("drawerNotice"), QStringLiteral("push_pin"), QStringLiteral("공지사항"),
             [this]() { openNotice(); });
    addEntry(
        QStringLiteral("drawerDelete"), QStringLiteral("delete"), QStringLiteral("보관소 삭제"),
        [this]() { _handleDelete(); }, kDeleteRed);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("roomDrawerScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(scroll, 1);
}

MenuItemBrick *RoomDrawer::entry(const QString &objectName) const
{
    return findChild<MenuItemBrick *>(objectName);
}

void RoomDrawer::openGallery(const QString &type)
{
    Haptics::lightImpact();
    // `Navigator::of` can give null, and then the tap only gives the haptic.
    if (Navigator *nav = Navigator::of(this))
        nav->push(new ResourceGalleryScreen(m_rooms, type, m_room.id));
}

void RoomDrawer::openNotice()
{
    Haptics::lightImpact();
    if (Navigator *nav = Navigator::of(this))
        nav->push(new RoomNoticeScreen(m_room, m_rooms));
}

void RoomDrawer::openEditor()
{
    Haptics::lightImpact();
    if (Navigator *nav = Navigator::of(this))
        nav->push(new RoomEditScreen(m_room, m_rooms));
}

QCoro::Task<> RoomDrawer::_handleDelete()
{
    QPointer<RoomDrawer> self(this);
    // The room is copied before the await because the drawer, and with it `m_room`, can be
    // destroyed while the dialog is open; `self` tells whether that happened.
    const MemoRoom room = m_room;
    const bool deleted = co_await RoomActions::confirmDelete(this, m_rooms, room);
    // Nothing happens when the user cancels or the drawer is gone; the deletion itself has already
    // been started inside `confirmDelete`.
    if (!self || !deleted)
        co_return;
    // The dialog is closed; the drawer goes with the timeline it belongs to.
    RoomActions::leaveDeletedRoom(this, room.id);
}
