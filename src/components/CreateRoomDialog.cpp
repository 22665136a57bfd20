/*
 * Asks for a room name in a line field capped at MaxTitleLength. Cancel rejects the dialog; the
 * create button or Enter runs create(). create() ignores an empty field, starts the store call as
 * a detached coroutine and accepts the dialog at once, so closing never waits for the store. The
 * coroutine outlives the dialog and reports a refusal or failure with a snack bar on the dialog's
 * parent widget.
 */
#include "components/CreateRoomDialog.h"

#include "core/ConsoleLog.h"
#include "database/MemoRoomsCompanion.h"
#include "database/StoreErrors.h"
#include "services/RoomProvider.h"
#include "ui/SnackBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

const QString CreateRoomDialog::TooLongMessage =
    QStringLiteral("보관소 이름은 %1자까지 쓸 수 있습니다.").arg(MemoRoomsCompanion::MaxTitleLength);
const QString CreateRoomDialog::FailedMessage = QStringLiteral("보관소를 만들지 못했습니다.");

namespace {
// The dialog closes at once; a name the store refuses creates nothing and says why on the page.
QCoro::Task<> createDetached(QPointer<RoomProvider> rooms, QString title, QPointer<QWidget> page)
{
    // The provider may be destroyed before the coroutine starts, so a null provider creates
    // nothing.
    if (!rooms)
        co_return;
    QString failure;
    try {
        co_await rooms->createRoom(title);
    } catch (const InvalidDataError &e) {
        ConsoleLog::debug(QStringLiteral("Create room refused: ") + QString::fromUtf8(e.what()));
        failure = CreateRoomDialog::TooLongMessage;
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Create room failed: ") + QString::fromUtf8(e.what()));
        failure = CreateRoomDialog::FailedMessage;
    }
    // The page may be destroyed while the call is awaited, so its pointer is checked again before
    // the message is shown.
    if (!failure.isEmpty() && page)
        SnackBar::show(page, failure, SnackBar::Kind::Error);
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
    // Counted in UTF-16 code units, as the store counts.
    m_field->setMaxLength(MemoRoomsCompanion::MaxTitleLength);
    setContentWidget(m_field);
    QPushButton *cancel = addAction(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("createRoomCancel"));
    QPushButton *create = addAction(QStringLiteral("생성"), true);
    create->setObjectName(QStringLiteral("createRoomConfirm"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &CreateRoomDialog::create);
    connect(m_field, &QLineEdit::returnPressed, this, &CreateRoomDialog::create);
    // Focus is set on the next turn of the event loop, once the dialog has been shown.
    QTimer::singleShot(0, m_field, qOverload<>(&QWidget::setFocus));
}

void CreateRoomDialog::create()
{
    const QString text = m_field->text();
    if (text.isEmpty())
        return;
    // The parent is captured as a QPointer before accept(), because the coroutine can outlive both
    // the dialog and the page.
    createDetached(m_rooms, text, QPointer<QWidget>(parentWidget()));
    accept();
}
