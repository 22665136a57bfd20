#pragma once

#include "ui/MirelDialog.h"

class QLineEdit;

// Asks for the vault passcode before a locked room opens. A wrong entry shakes the dialog and keeps
// it open with the text kept; "취소", Esc or a click outside count as "not allowed".
class PasscodeDialog : public MirelDialog
{
    Q_OBJECT
public:
    PasscodeDialog(const QString &message, QWidget *parent);
    QLineEdit *field() const { return m_field; }

    // True when the user may enter.
    static QCoro::Task<bool> request(QWidget *parent, QString message);

private:
    QCoro::Task<> verify();

    QLineEdit *m_field;
    bool m_checking = false;
};
