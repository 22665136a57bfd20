#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class StoreHealth;

// The home page's word on a store that cannot be used: the file could not be opened (why, where
// it is, what to do) or another program keeps it locked ("저장소가 사용 중입니다"). Shown by the room
// list in place of its body while hasProblem(); a failed open offers "다시 시도".
class StoreProblemView : public QWidget
{
    Q_OBJECT
public:
    explicit StoreProblemView(StoreHealth *health, QWidget *parent = nullptr);

    bool hasProblem() const;

    // The texts of each state, for the screen and its tests.
    static QString busyTitle();
    static QString openFailedTitle();

Q_SIGNALS:
    // The state changed (a problem appeared or went away).
    void changed();
    void retryRequested();

private:
    void refresh();

    QPointer<StoreHealth> m_health;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_reason;
    QLabel *m_path;
    QLabel *m_advice;
    QPushButton *m_retry;
};
