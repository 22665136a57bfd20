#include "components/CreateRoomDialog.h"

#include "core/ConsoleLog.h"
#include "services/RoomProvider.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// The dialog closes at once; a name the store refuses simply creates nothing.
QCoro::Task<> createDetached(QPointer<RoomProvider> rooms, QString title)
{
    if (!rooms)
        co_return;
    try {
        co_await rooms->createRoom(title);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Create room failed: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

CreateRoomDialog::CreateRoomDialog(RoomProvider *rooms, QWidget *parent)
    : MirelDialog(parent), m_rooms(rooms), m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("createRoomDialog"));
    setDismissible(true);
    setTitle(QStringLiteral("지식 보관소 생성"));
    m_field->setObjectName(QStringLiteral("createRoomField"));
    m_field->setPlaceholderText(QStringLiteral("보관소 이름 (예: 독서노트, 아이디어)"));
    setContentWidget(m_field);
    QPushButton *cancel = addAction(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("createRoomCancel"));
    QPushButton *create = addAction(QStringLiteral("생성"), true);
    create->setObjectName(QStringLiteral("createRoomConfirm"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &CreateRoomDialog::create);
    connect(m_field, &QLineEdit::returnPressed, this, &CreateRoomDialog::create);
    QTimer::singleShot(0, m_field, qOverload<>(&QWidget::setFocus));
}

void CreateRoomDialog::create()
{
    const QString text = m_field->text();
    if (text.isEmpty())
        return;
    createDetached(m_rooms, text);
    accept();
}
