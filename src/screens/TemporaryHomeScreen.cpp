#include "screens/TemporaryHomeScreen.h"

#include "database/MirelDatabase.h"
#include "services/db/DatabaseService.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TemporaryHomeScreen::TemporaryHomeScreen(QWidget *parent)
    : QWidget(parent), m_list(new QListWidget(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("temporaryHomeScreen"));
    m_list->setObjectName(QStringLiteral("roomList"));
    auto *title = new QLabel(QStringLiteral("미렐메모 (MIREL MEMO)"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    m_status->setText(QStringLiteral("불러오는 중..."));
    m_status->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);

    m_watch = DatabaseService::instance().database().watchAllRooms(
        [this](const QList<MemoRoom> &rooms) {
            m_list->clear();
            for (const MemoRoom &room : rooms)
                m_list->addItem(room.title);
            m_status->setText(rooms.isEmpty() ? QStringLiteral("보관소가 없습니다") : QString());
            m_status->setVisible(rooms.isEmpty());
        },
        [this](const QString &error) { m_status->setText(QStringLiteral("불러오기 실패: ") + error); });
}

TemporaryHomeScreen::~TemporaryHomeScreen() = default;
