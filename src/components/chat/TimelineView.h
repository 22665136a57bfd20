#pragma once

#include "components/chat/HeightIndex.h"
#include "database/MemoItem.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QHash>
#include <QPointer>
#include <functional>
#include <vector>

class QVariantAnimation;

// The room timeline as a windowed list: row 0 (the newest item) sits at the bottom, and only rows
// near the visible range exist as widgets. Rows are measured (heightForWidth) when they first come
// into view; rows never seen count with an estimate, so opening a room of 100,000 items lays out and
// paints what one screen shows. The view paints the day separators itself, above each day's oldest
// row, and keeps what the user looks at in place while rows above or below change height.
class TimelineView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget *(const MemoItem &item, QWidget *parent)>;

    static constexpr int SidePadding = 16;
    static constexpr int EdgePadding = 20;
    static constexpr int SeparatorSpace = 24;
    // Rows kept alive beyond the visible range, in pixels on either side.
    static constexpr int Overscan = 400;

    explicit TimelineView(QWidget *parent = nullptr);
    ~TimelineView() override;

    // Gives a live row the newer record of its item; true when the widget took it (it keeps its state
    // and is measured again), false to have the row built afresh.
    using RowUpdater = std::function<bool(QWidget *row, const MemoItem &item)>;

    void setRowFactory(RowFactory factory) { m_factory = std::move(factory); }
    // A plain list instead of a timeline: row 0 at the top, the position counted from the top edge,
    // no day separators (search results). Set before the first items.
    void setTopDown(bool topDown) { m_topDown = topDown; }
    void setSeparatorsEnabled(bool enabled) { m_separators = enabled; }
    void setRowUpdater(RowUpdater updater) { m_updater = std::move(updater); }
    // The items, newest first. Rows whose item is unchanged keep their widget (and its state).
    void setItems(QList<MemoItem> newestFirst);
    // The same with a few items in front of a long list, both newest first: the items still being
    // saved before the stored ones. The long list is kept as given (shared), so a room of 100,000
    // items is not copied record by record whenever a send adds one in front.
    void setItems(QList<MemoItem> front, QList<MemoItem> newestFirst);
    // Row `row` (0 = newest).
    const MemoItem &itemAt(int row) const
    {
        return row < m_front.size() ? m_front.at(row) : m_items.at(row - static_cast<int>(m_front.size()));
    }
    // All items, newest first (a copy when some are in front).
    QList<MemoItem> items() const;
    // Drops every row widget and measure, so the next setItems() builds all rows afresh (the rows
    // depend on more than their item, such as a search query).
    void resetRows();
    int count() const { return static_cast<int>(m_front.size() + m_items.size()); }

    // Distance in pixels between the viewport's bottom edge and the newest row's end (top-down: between
    // the viewport's top edge and the list's start).
    qreal distanceFromNewest() const { return m_distance; }
    void setDistanceFromNewest(qreal distance);
    void scrollToNewest(int durationMs, const QEasingCurve &curve);
    bool isAnimating() const;

    // The widget of a row, or nullptr when the row is not near the visible range.
    QWidget *rowWidget(int row) const;
    int liveRowCount() const { return static_cast<int>(m_live.size()); }
    // Whether a row has been measured and shows a day separator (only known for rows seen).
    bool hasSeparator(int row) const;
    // The rectangle of a row (separator included) in viewport coordinates.
    QRect rowRect(int row) const;
    int separatorHeight() const;

Q_SIGNALS:
    void distanceFromNewestChanged(qreal distance);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct LiveRow
    {
        QPointer<QWidget> widget;
        MemoItem item;
    };

    int rowWidth() const;
    int estimateHeight(const MemoItem &item) const;
    int separatorFor(int row) const;
    void measureRow(int row, QWidget *widget);
    int widgetHeight(QWidget *widget) const;
    void relayout();
    void syncScrollBar();
    void placeWidgets();
    void scheduleRelayout();
    void destroyRow(qint64 id);

    RowFactory m_factory;
    RowUpdater m_updater;
    QList<MemoItem> m_front;
    QList<MemoItem> m_items;
    HeightIndex m_heights;
    // Per row: -1 not known yet, 0 no separator, 1 separator.
    std::vector<qint8> m_separator;
    // Widget heights of rows measured at the current width, by item id.
    QHash<qint64, int> m_measured;
    QHash<qint64, LiveRow> m_live;
    qreal m_distance = 0;
    // The rows that have widgets: a contiguous range around the visible one.
    int m_first = 0;
    int m_last = -1;
    int m_measuredWidth = -1;
    bool m_syncing = false;
    bool m_topDown = false;
    bool m_separators = true;
    bool m_relayoutPending = false;
    QVariantAnimation *m_scrollAnimation;
};
