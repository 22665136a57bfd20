#pragma once

#include <QTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppBar;
class MirelSwitch;
class QAbstractButton;
class QLabel;

// "알림 설정": the daily knowledge summary on or off and its time. The choices last only while the
// page is open: nothing is stored and no notification is scheduled, so every opening starts again
// from on and 21:00.
class NotificationSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString Title;
    static const QString NoteText;

    explicit NotificationSettingsScreen(QWidget *parent = nullptr);

    bool isSummaryEnabled() const { return _isSummaryEnabled; }
    QTime summaryTime() const { return _summaryTime; }
    MirelSwitch *summarySwitch() const { return m_switch; }
    QAbstractButton *timeTile() const { return m_timeTile; }
    // The time as the tile shows it, in the local short format.
    QString timeText() const;

    void setSummaryEnabled(bool enabled);
    QCoro::Task<> _pickTime();

Q_SIGNALS:
    void timePicked();

private:
    void refresh();

    bool _isSummaryEnabled = true;
    QTime _summaryTime = QTime(21, 0);
    AppBar *m_appBar;
    MirelSwitch *m_switch;
    QAbstractButton *m_timeTile;
    QLabel *m_timeValue;
};
