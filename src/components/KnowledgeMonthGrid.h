#pragma once

#include <QDate>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>

// A month calendar on a white band: the month title between two arrows, the weekday captions
// (Sunday first, the weekend in red) and the weeks of the focused month, with neighbouring-month
// days in grey, today in a pale amber circle, the selected day in a near-black one and up to three
// amber dots under a day that has items. The arrows, the wheel and a sideways swipe change the
// month; days outside the range cannot be reached.
class KnowledgeMonthGrid : public QWidget
{
    Q_OBJECT
public:
    using EventCount = std::function<int(QDate)>;

    static constexpr int HeaderHeight = 52;
    static constexpr int CaptionHeight = 28;
    static constexpr int RowHeight = 48;
    static constexpr int MaxMarkers = 3;
    static constexpr int DayFontSize = 12;
    static constexpr QRgb MarkerColor = 0xFFFFB300;
    static constexpr QRgb TodayColor = 0xFFFFC107;
    static constexpr QRgb SelectedColor = 0xFF212121;
    static constexpr QRgb WeekendColor = 0xFFE53935;
    static constexpr int SwipeDistance = 60;

    KnowledgeMonthGrid(QDate firstDay, QDate lastDay, QWidget *parent = nullptr);

    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    QDate focusedDay() const { return m_focused; }
    QDate selectedDay() const { return m_selected; }
    void setFocusedDay(QDate day);
    void setSelectedDay(QDate day);
    void setEventCount(EventCount count);
    void setToday(QDate today);

    // The month title as shown ("2026년 12월").
    QString monthTitle() const;
    // The first day of the first shown week and the number of weeks shown.
    QDate gridStart() const;
    int weekCount() const;
    // Where a shown day's cell is (invalid when the day is not on the page).
    QRectF cellRect(QDate day) const;
    QDate dayAt(QPointF position) const;
    // Markers drawn for a day: its item count, at most three.
    int markerCount(QDate day) const;
    QRectF previousArrowRect() const;
    QRectF nextArrowRect() const;
    bool canGoBack() const;
    bool canGoForward() const;

    void previousPage();
    void nextPage();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A day was tapped: the day, and the day the calendar focuses after it.
    void daySelected(QDate selected, QDate focused);
    void pageChanged(QDate focused);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool inRange(QDate day) const { return day >= m_first && day <= m_last; }
    void movePage(int months);
    void paintDay(QPainter &p, QDate day, const QRectF &cell);

    QDate m_first;
    QDate m_last;
    QDate m_focused;
    QDate m_selected;
    QDate m_today;
    EventCount m_eventCount;
    QPointF m_pressPos;
    bool m_pressed = false;
    int m_wheelRemainder = 0;
};
