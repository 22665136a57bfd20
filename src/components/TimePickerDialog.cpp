/*
 * Wraps a QTimeEdit in a MirelDialog card. pick either returns a queued test answer or shows the
 * dialog through ask and, on accept, returns the edited time. Two file-scope hooks let tests
 * preset the answer or reach the opened dialog.
 */
#include "components/TimePickerDialog.h"

#include "ui/Fonts.h"

#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Outer optional: whether an answer is queued; inner: the answer itself, nullopt meaning
// cancelled.
std::optional<std::optional<QTime>> g_nextAnswer;
std::function<void(TimePickerDialog *)> g_openedHook;
} // namespace

TimePickerDialog::TimePickerDialog(const QTime &initial, QWidget *parent)
    : MirelDialog(parent), m_editor(new QTimeEdit(initial))
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setCardColor(Qt::white);
    setTitle(QStringLiteral("시간 선택"), QStringLiteral("schedule"), QColor(0xFF, 0xB3, 0x00));
    m_editor->setObjectName(QStringLiteral("timePickerEditor"));
    m_editor->setDisplayFormat(QStringLiteral("HH:mm"));
    // Wrapping lets stepping past 23 or 59 roll over to 00.
    m_editor->setWrapping(true);
    m_editor->setAlignment(Qt::AlignCenter);
    // With no arrow buttons the time is changed with the keyboard or wheel.
    m_editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_editor->setFont(Fonts::outfit(40, QFont::Bold));
    m_editor->setStyleSheet(QStringLiteral(
        "QTimeEdit { background: #FFF8E1; color: #1C1C1E; border: 2px solid #FFC107; border-radius: 14px;"
        " padding: 8px 16px; selection-background-color: #FFC107; selection-color: #1C1C1E; }"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("timePickerContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_editor);
    setContentWidget(content);

    QPushButton *cancel = addAction(QStringLiteral("취소"), ActionStyle::Text);
    QPushButton *ok = addAction(QStringLiteral("확인"), ActionStyle::Primary);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QTime TimePickerDialog::time() const
{
    return m_editor->time();
}

void TimePickerDialog::setTime(const QTime &time)
{
    m_editor->setTime(time);
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget *parent, QTime initial)
{
    if (g_nextAnswer) {
        const std::optional<QTime> answer = *g_nextAnswer;
        // Cleared here so a queued answer serves only one pick.
        g_nextAnswer.reset();
        co_return answer;
    }
    QPointer<TimePickerDialog> dialog = new TimePickerDialog(initial, parent);
    if (g_openedHook)
        QMetaObject::invokeMethod(
            dialog, [dialog]() { g_openedHook(dialog); }, Qt::QueuedConnection);
    const int result = co_await ask(dialog);
    // The dialog is deleted later, so its time can still be read here.
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->time();
}

void TimePickerDialog::setNextAnswerForTesting(std::optional<QTime> answer)
{
    g_nextAnswer = std::move(answer);
}

void TimePickerDialog::setOpenedHookForTesting(std::function<void(TimePickerDialog *)> hook)
{
    g_openedHook = std::move(hook);
}
