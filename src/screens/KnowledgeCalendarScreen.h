#pragma once

#include "database/MemoItem.h"
#include "services/KnowledgeDayMap.h"

#include <QDate>
#include <QHash>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppBar;
class AnnouncementBanner;
class CalendarDayList;
class KnowledgeMonthGrid;
class LoadingSpinner;
class QLabel;
class QStackedWidget;

// "지식 성장 캘린더": a month calendar marking the days on which items were created, and the cards
// of the selected day's items below it. When it opens it reads every item's creation time (not the
// items) and counts them by day on a pool thread, so that a large store neither stalls the window
// nor sits in memory; the cards of a day are read when the day is selected.
class KnowledgeCalendarScreen : public QWidget
{
    Q_OBJECT
public:
    static const QString Title;
    static const QString EmptyText;
    static const QString LoadFailedText;
    static const QDate FirstDay;
    static const QDate LastDay;

    explicit KnowledgeCalendarScreen(QWidget *parent = nullptr);
    ~KnowledgeCalendarScreen() override;

    bool isLoading() const { return _isLoading; }
    QDate selectedDay() const { return _selectedDay; }
    QDate focusedDay() const { return _focusedDay; }
    // How many items were created on a day: the markers and the count of the caption row.
    int eventCount(QDate day) const;
    // The cards of a day once read: the selected day's items when they have arrived, otherwise empty.
    QList<MemoItem> _getEventsForDay(QDate day) const;
    // "yyyy년 MM월 dd일 기록" and "N개" of the caption row.
    QString captionText() const;
    QString countText() const;

    KnowledgeMonthGrid *grid() const { return m_grid; }
    CalendarDayList *dayList() const { return m_list; }
    AppBar *appBar() const { return m_appBar; }
    // Which body shows: the spinner, the empty day or the cards.
    enum class Body
    {
        Loading,
        Empty,
        Cards
    };
    Body body() const;

    void selectDay(QDate selected, QDate focused);

Q_SIGNALS:
    void loaded();
    // The selected day's cards are read and shown.
    void dayShown(QDate day);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> _loadEvents();
    QCoro::Task<> _readSelectedDay();
    void rebuild();
    void showFailure();
    QWidget *buildEmptyState();

    QDate _focusedDay;
    QDate _selectedDay;
    KnowledgeDayMap::Counts _dayCounts;
    // The cards of _cardsDay, as last read.
    QDate _cardsDay;
    QList<MemoItem> _cards;
    // Tells a day's read whether a later selection has overtaken it.
    quint64 _dayReads = 0;
    QHash<qint64, QString> _roomTitles;
    bool _isLoading = true;

    AppBar *m_appBar;
    AnnouncementBanner *m_banner;
    KnowledgeMonthGrid *m_grid;
    QLabel *m_caption;
    QLabel *m_count;
    QStackedWidget *m_body;
    LoadingSpinner *m_spinner;
    CalendarDayList *m_list;
};
