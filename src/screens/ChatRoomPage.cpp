/*
 * Shows one room's items as a plain text list. It creates its own ChatProvider for the room,
 * reloads the whole list on each provider change, and disposes the provider in its destructor.
 */
#include "screens/ChatRoomPage.h"

#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"

#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The ChatProvider is a child of this page, so QObject deletes it after the destructor body has
// run.
ChatRoomPage::ChatRoomPage(const MemoRoom &room, RoomProvider *rooms, QWidget *parent)
    : QWidget(parent), m_room(room), m_rooms(rooms), m_chat(new ChatProvider(room.id, this)),
      m_list(new QListWidget)
{
    setObjectName(QStringLiteral("chatRoomPage"));
    auto *bar = new AppBar(this);
    bar->setTitle(room.title);
    QToolButton *back = bar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                              QStringLiteral("backButton"));
    bar->setLeading(back);
    connect(back, &QToolButton::clicked, this, [this]() {
        // Pops only when the direct parent is a Navigator; backRequested is emitted either way.
        if (auto *nav = qobject_cast<Navigator *>(parentWidget()))
            nav->pop();
        Q_EMIT backRequested();
    });
    m_list->setObjectName(QStringLiteral("roomItems"));
    m_list->setWordWrap(true);
    m_list->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_list, 1);
    connect(m_chat, &ChatProvider::changed, this, &ChatRoomPage::refresh);
    refresh();
}

ChatRoomPage::~ChatRoomPage()
{
    // Runs before QObject destroys the children, so the provider is disposed while it still
    // exists.
    m_chat->dispose();
}

void ChatRoomPage::refresh()
{
    m_list->clear();
    const QList<MemoItem> items = m_chat->messages();
    // Walks messages() backwards, so its first element is added last and ends at the bottom, where
    // scrollToBottom leaves the view.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        m_list->addItem(it->content);
    m_list->scrollToBottom();
}
