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
// of the selected day's items below it. Reads every item and room once when it opens; the items are
// grouped by day on a pool thread so that a large store does not stall the window.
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
    // The items of a day (an empty list when it has none).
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> _loadEvents();
    void rebuild();
    QWidget *buildEmptyState();

    QDate _focusedDay;
    QDate _selectedDay;
    KnowledgeDayMap::Days _events;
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
