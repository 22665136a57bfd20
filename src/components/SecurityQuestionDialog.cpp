/*
 * Builds a recovery-question dialog and, through the static ask coroutine, returns what the user
 * saved. The combo box lists fixed questions and ends with the own-question entry; onChoice shows
 * the free-text field only for that entry and otherwise fills it with the chosen text. The save
 * button accepts only when question() and the answer are both non-empty. ask copies both values
 * into a shared Answer when the dialog is accepted and hands them back only when the awaited
 * result is QDialog::Accepted.
 */
#include "components/SecurityQuestionDialog.h"

#include "ui/Fonts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

const QStringList &SecurityQuestionDialog::choices()
{
    // The list is built once; ownQuestionChoice takes its last entry, so that entry has to stay
    // last.
    static const QStringList list{QStringLiteral("나의 보물 1호는?"),
                                  QStringLiteral("가장 좋아하는 음식은?"),
                                  QStringLiteral("출신 초등학교의 이름은?"),
                                  QStringLiteral("첫 번째 반려동물의 이름은?"),
                                  QStringLiteral("가장 기억에 남는 장소는?"),
                                  QStringLiteral("가장 존경하는 인물은?"),
                                  QStringLiteral("직접 입력")};
    return list;
}

QString SecurityQuestionDialog::ownQuestionChoice()
{
    return choices().last();
}

SecurityQuestionDialog::SecurityQuestionDialog(QWidget *parent)
    : MirelDialog(parent), m_choices(new QComboBox), m_ownQuestion(new QLineEdit), m_answer(new QLineEdit)
{
    setObjectName(QStringLiteral("securityQuestionDialog"));
    setDismissible(true);
    setTitle(QStringLiteral("복구 질문 설정"));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("securityQuestionContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *intro = new QLabel(QStringLiteral("비밀번호를 잊었을 때 사용할\n질문과 정답을 입력하세요."));
    intro->setObjectName(QStringLiteral("securityQuestionIntro"));
    intro->setWordWrap(true);
    intro->setFont(Fonts::inter(14));
    m_choices->setObjectName(QStringLiteral("questionChoice"));
    m_choices->addItems(choices());
    m_choices->setFont(Fonts::inter(14));
    // The first question starts selected, which is why the own-question field starts hidden.
    m_choices->setCurrentIndex(0);
    m_ownQuestion->setObjectName(QStringLiteral("ownQuestionField"));
    m_ownQuestion->setPlaceholderText(QStringLiteral("질문을 입력하세요"));
    m_ownQuestion->setAccessibleName(QStringLiteral("질문을 입력하세요"));
    m_ownQuestion->hide();
    m_answer->setObjectName(QStringLiteral("answerField"));
    m_answer->setPlaceholderText(QStringLiteral("정답 입력"));
    m_answer->setAccessibleName(QStringLiteral("정답 입력"));
    layout->addWidget(intro);
    layout->addWidget(m_choices);
    layout->addWidget(m_ownQuestion);
    layout->addWidget(m_answer);
    setContentWidget(content);

    QPushButton *cancel = addAction(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("questionCancel"));
    QPushButton *save = addAction(QStringLiteral("저장"), true);
    save->setObjectName(QStringLiteral("questionSave"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &SecurityQuestionDialog::save);
    // This is connected after the box is filled, so filling it does not run onChoice during setup.
    connect(m_choices, &QComboBox::currentIndexChanged, this, &SecurityQuestionDialog::onChoice);
}

void SecurityQuestionDialog::onChoice(int index)
{
    // The choice is recognised by its text, not by its index.
    const bool own = m_choices->itemText(index) == ownQuestionChoice();
    // The own-question field starts empty for the user's own question and carries the chosen text
    // otherwise, so switching to "직접 입력" never keeps a stale question.
    m_ownQuestion->setText(own ? QString() : m_choices->itemText(index));
    m_ownQuestion->setVisible(own);
    if (own)
        m_ownQuestion->setFocus();
}

QString SecurityQuestionDialog::question() const
{
    return m_choices->currentText() == ownQuestionChoice() ? m_ownQuestion->text() : m_choices->currentText();
}

void SecurityQuestionDialog::save()
{
    // The texts are checked as they are, so an answer made only of spaces counts as given.
    if (question().isEmpty() || m_answer->text().isEmpty())
        return;
    accept();
}

QCoro::Task<std::optional<SecurityQuestionDialog::Answer>> SecurityQuestionDialog::ask(QWidget *parent)
{
    // Without a parent the dialog is never shown and the result is empty.
    if (!parent)
        co_return std::nullopt;
    auto *dialog = new SecurityQuestionDialog(parent);
    // The lambda and the coroutine frame share one Answer, which is filled while the dialog still
    // exists and read after the await.
    auto saved = std::make_shared<Answer>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [saved, dialog]() {
        saved->question = dialog->question();
        saved->answer = dialog->answerField()->text();
    });
    // A cancelled or dismissed dialog gives a result other than Accepted and so returns nothing.
    const int result = co_await MirelDialog::ask(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *saved;
}
