#pragma once

#include "ui/MirelDialog.h"

#include <QStringList>
#include <optional>

class QComboBox;
class QLineEdit;

// "복구 질문 설정": a choice of recovery questions (or one of the user's own) and the answer.
// "저장" closes only when both a question and an answer are given; otherwise it does nothing.
class SecurityQuestionDialog : public MirelDialog
{
    Q_OBJECT
public:
    struct Answer
    {
        QString question;
        QString answer;
    };

    static const QStringList &choices();
    // The last choice: the user writes the question.
    static QString ownQuestionChoice();

    explicit SecurityQuestionDialog(QWidget *parent);

    QComboBox *questionBox() const { return m_choices; }
    QLineEdit *ownQuestionField() const { return m_ownQuestion; }
    QLineEdit *answerField() const { return m_answer; }
    // The question "저장" would store: the own question while "직접 입력" is chosen, else the choice.
    QString question() const;

    // What the user saved, or nothing when the dialog was cancelled or dismissed.
    static QCoro::Task<std::optional<Answer>> ask(QWidget *parent);
    using MirelDialog::ask;

private:
    void onChoice(int index);
    void save();

    QComboBox *m_choices;
    QLineEdit *m_ownQuestion;
    QLineEdit *m_answer;
};
