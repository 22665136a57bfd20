/*
 * Builds a centred PIN prompt: a title and message, then a large bullet-masked field capped at
 * MaxLength characters. "다음" and Return both accept and "취소" rejects; the dialog itself performs
 * no check on what was typed. The static ask shows the dialog and copies the field's text inside
 * the accepted handler. It returns that copy, or nullopt when the dialog was not accepted.
 */
#include "components/PinDialog.h"

#include "ui/Fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

PinDialog::PinDialog(const QString &title, const QString &message, QWidget *parent)
    : MirelDialog(parent), m_title(new QLabel(title)), m_message(new QLabel(message)), m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("pinDialog"));
    setDismissible(true);

    // The title sits in the content so that it is centred like the message under it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pinContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_title->setObjectName(QStringLiteral("pinTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Fonts::outfit(20, 800));
    m_message->setObjectName(QStringLiteral("pinMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(Fonts::inter(14));

    m_field->setObjectName(QStringLiteral("pinField"));
    m_field->setEchoMode(QLineEdit::Password);
    // Only the length is enforced; the digits-only flag below is a hint to the input method, so a
    // hardware keyboard can still type other characters.
    m_field->setMaxLength(MaxLength);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    QFont big = Fonts::inter(28, QFont::Bold);
    // Adds 16 pixels between characters so the four bullets read as separate slots.
    big.setLetterSpacing(QFont::AbsoluteSpacing, 16);
    m_field->setFont(big);
    m_field->setMinimumHeight(60);
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: 8226; background: rgba(158, "
                       "158, 158, 0.18); border: none; border-radius: 14px; padding: 6px; }"));

    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addSpacing(8);
    layout->addWidget(m_field);
    setContentWidget(content);

    QPushButton *cancel = addAction(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("pinCancel"));
    QPushButton *next = addAction(QStringLiteral("다음"), true);
    next->setObjectName(QStringLiteral("pinNext"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(next, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    // Focus is set after the dialog is shown, for the same reason as in the passcode dialog.
    QTimer::singleShot(0, m_field, qOverload<>(&QWidget::setFocus));
}

QString PinDialog::titleText() const
{
    return m_title->text();
}

QString PinDialog::messageText() const
{
    return m_message->text();
}

QCoro::Task<std::optional<QString>> PinDialog::ask(QWidget *parent, QString title, QString message)
{
    // Without a parent no dialog opens, and the call reads as a cancellation.
    if (!parent)
        co_return std::nullopt;
    auto *dialog = new PinDialog(title, message, parent);
    // The field is watched through a QPointer, so the handler copies nothing if the field is
    // already gone when accepted fires.
    QPointer<QLineEdit> field(dialog->field());
    // Read the text when the dialog finishes, before it is deleted.
    auto text = std::make_shared<QString>();
    // The dialog is the connection's context, so the handler is disconnected when the dialog is
    // destroyed.
    QObject::connect(dialog, &QDialog::accepted, dialog, [text, field]() {
        if (field)
            *text = field->text();
    });
    const int result = co_await MirelDialog::ask(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // An accepted dialog whose field had vanished yields an empty string, not nullopt.
    co_return *text;
}
