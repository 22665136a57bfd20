#pragma once

#include "ui/MirelDialog.h"

#include <optional>

class QLabel;
class QLineEdit;

// Asks for a four-digit PIN: a centred title and message, one field that shows bullets in large,
// widely spaced characters and takes at most 4 characters, and "취소" / "다음". "다음" hands back
// the field's text as typed, also when it is shorter or empty; the caller decides what that means.
class PinDialog : public MirelDialog
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 4;

    PinDialog(const QString &title, const QString &message, QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QString titleText() const;
    QString messageText() const;

    // The entered text, or nothing when the dialog was cancelled or dismissed.
    static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString title, QString message);
    using MirelDialog::ask;

private:
    QLabel *m_title;
    QLabel *m_message;
    QLineEdit *m_field;
};
