#pragma once

#include "database/MemoItem.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

// The cards of one day's items under the knowledge calendar: a room tag (or "알 수 없는 방"), the
// time of creation and two lines of the item's text. Cards have one height, so only the ones in
// view are painted, however many items the day has. Cards are not tappable.
class CalendarDayList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int CardHeight = 84;
    static constexpr int CardGap = 6;
    static constexpr int CardRadius = 12;
    static constexpr int SideMargin = 16;
    static constexpr int TopMargin = 8;
    static constexpr int Padding = 12;
    static constexpr QRgb TagColor = 0xFFFFC107;
    static const QString UnknownRoom;

    explicit CalendarDayList(QWidget *parent = nullptr);

    void setItems(QList<MemoItem> items, QHash<qint64, QString> roomTitles);
    const QList<MemoItem> &items() const { return m_items; }

    // What a card shows.
    QString tagText(int index) const;
    QString timeText(int index) const;
    // The indexes of the cards in view.
    QPair<int, int> visibleRange() const;
    QRectF cardRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBar();
    void paintCard(QPainter &p, int index, const QRectF &card) const;

    QList<MemoItem> m_items;
    QHash<qint64, QString> m_titles;
};
