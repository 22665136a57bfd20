/*
 * Builds a modal passcode prompt with a message above a masked digit field and "취소" / "입장"
 * actions. Both "입장" and Return run verify, which asks SecurityService asynchronously and then
 * accepts the dialog on a match or shakes it otherwise. m_checking stops a second check from
 * starting while one is still awaited. The static request first asks whether any passcode exists.
 * It answers true without showing anything when none does; otherwise it shows the dialog and
 * reports whether it was accepted.
 */
#include "components/PasscodeDialog.h"

#include "services/SecurityService.h"
#include "ui/Fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PasscodeDialog::PasscodeDialog(const QString &message, QWidget *parent)
    : MirelDialog(parent), m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("passcodeDialog"));
    setDismissible(true);
    setTitle(QStringLiteral("보관소 입장 인증"));

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("passcodeMessage"));
    text->setWordWrap(true);
    text->setFont(Fonts::inter(14));
    m_field->setObjectName(QStringLiteral("passcodeField"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_field->setPlaceholderText(QStringLiteral("PIN 비밀번호"));
    // Masked with bullets, filled light grey, no border line.
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: 8226; background: rgba(158, 158, "
                       "158, 0.18); border: none; border-radius: 10px; padding: 10px; }"));
    layout->addWidget(text);
    layout->addWidget(m_field);
    setContentWidget(content);

    QPushButton *cancel = addAction(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("passcodeCancel"));
    QPushButton *enter = addAction(QStringLiteral("입장"), true);
    enter->setObjectName(QStringLiteral("passcodeEnter"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(enter, &QPushButton::clicked, this, [this]() { verify(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this]() { verify(); });
    // Focus is set on the next event-loop turn, so it lands on the field after the dialog has been
    // shown rather than before.
    QTimer::singleShot(0, m_field, qOverload<>(&QWidget::setFocus));
}

QCoro::Task<> PasscodeDialog::verify()
{
    // "입장" and Return pressed in quick succession would otherwise start two overlapping checks of
    // the same text.
    if (m_checking)
        co_return;
    m_checking = true;
    // The dialog can be destroyed while the check is awaited; the guard lets the resumed coroutine
    // notice that before touching members.
    QPointer<PasscodeDialog> self(this);
    // The text is copied before the await, so edits made during the check do not change what is
    // verified.
    const QString entered = m_field->text();
    bool ok = false;
    try {
        ok = co_await SecurityService::instance().verifyPasscode(entered);
    } catch (const std::exception &) {
        // A thrown error is treated like a wrong passcode: the dialog shakes and stays open.
        ok = false;
    }
    // When the dialog is gone or already closed, the coroutine returns without touching it.
    if (!self || !isVisible())
        co_return;
    // Cleared only after the result arrives, so after a shake the user can submit again.
    m_checking = false;
    if (ok)
        accept();
    else
        shake();
}

QCoro::Task<bool> PasscodeDialog::request(QWidget *parent, QString message)
{
    QPointer<QWidget> context(parent);
    const bool needed = co_await SecurityService::instance().hasPasscode();
    if (!needed)
        co_return true;
    // The parent may have been destroyed during the hasPasscode await; with no window to host the
    // dialog, entry is refused.
    if (!context)
        co_return false;
    auto *dialog = new PasscodeDialog(message, context);
    const int result = co_await MirelDialog::ask(dialog);
    // Rejection, Esc or a click outside all give a result other than Accepted, so they yield
    // false.
    co_return result == QDialog::Accepted;
}
