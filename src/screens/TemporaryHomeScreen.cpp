/*
 * Builds a title, a status line and a room list in one vertical layout, and fills the list from
 * the RoomProvider each time that provider signals a change. The status line shows only while
 * rooms are loading or when there are no rooms.
 */
#include "screens/TemporaryHomeScreen.h"

#include "services/RoomProvider.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TemporaryHomeScreen::TemporaryHomeScreen(RoomProvider *rooms, QWidget *parent)
    : QWidget(parent), m_rooms(rooms), m_list(new QListWidget(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("temporaryHomeScreen"));
    m_list->setObjectName(QStringLiteral("roomList"));
    auto *title = new QLabel(QStringLiteral("미렐메모 (MIREL MEMO)"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    m_status->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_status);
    // Stretch factor 1 gives the list all the spare height, so the title and status keep their
    // natural size.
    layout->addWidget(m_list, 1);

    // Connected before the first refresh, so a change signalled after construction is not missed;
    // refresh() then shows whatever the provider already holds.
    connect(rooms, &RoomProvider::changed, this, &TemporaryHomeScreen::refresh);
    refresh();
}

void TemporaryHomeScreen::refresh()
{
    // m_rooms is a QPointer, so it turns null once the provider is destroyed, and the list then
    // keeps its last contents.
    if (!m_rooms)
        return;
    m_list->clear();
    for (const MemoRoom &room : m_rooms->rooms())
        m_list->addItem(room.title);
    const bool loading = m_rooms->isLoading();
    m_status->setText(loading
                          ? QStringLiteral("불러오는 중...")
                          : (m_rooms->rooms().isEmpty() ? QStringLiteral("보관소가 없습니다") : QString()));
    // An empty text means loading is done and rooms exist; hiding the label then frees its space
    // in the layout.
    m_status->setVisible(!m_status->text().isEmpty());
}
