#pragma once

#include "ui/MirelDialog.h"

#include <QTime>
#include <optional>
#include <qcoro/qcorotask.h>

class QTimeEdit;

// The time picker of the settings: hours and minutes on a white card with amber accents, whatever
// the app's theme; "확인" answers the shown time, "취소" (or Esc, or a click outside) nothing.
class TimePickerDialog : public MirelDialog
{
    Q_OBJECT
public:
    TimePickerDialog(const QTime &initial, QWidget *parent);

    QTime time() const;
    void setTime(const QTime &time);
    QTimeEdit *editor() const { return m_editor; }

    static QCoro::Task<std::optional<QTime>> pick(QWidget *parent, QTime initial);

    // The next pick answers this instead of opening a dialog (nullopt: cancelled). Used once.
    static void setNextAnswerForTesting(std::optional<QTime> answer);
    // The dialog each real pick opens, for tests that drive it; called right after it is shown.
    static void setOpenedHookForTesting(std::function<void(TimePickerDialog *)> hook);

private:
    QTimeEdit *m_editor;
};
