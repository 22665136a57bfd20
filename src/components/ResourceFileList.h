#pragma once

#include "database/MemoItem.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

class ImageLoader;

// The document gallery's rows: a 38-pixel thumbnail box (the picture of an image item, decoded on
// a worker; a link or document icon otherwise), the file name with the creation time under it, and
// a small chevron. Rows have one height and only the ones in view are painted. A tap on a row
// announces the item.
class ResourceFileList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 62;
    static constexpr int RowGap = 10;
    static constexpr int SideMargin = 16;
    static constexpr int VerticalMargin = 20;
    static constexpr int ThumbSize = 38;
    static constexpr int RowRadius = 16;

    explicit ResourceFileList(QWidget *parent = nullptr);
    ~ResourceFileList() override;

    void setItems(QList<MemoItem> items);
    const QList<MemoItem> &items() const { return m_items; }

    // The part of a path after its last "/" and then after its last backslash.
    static QString fileNameOf(const QString &content);
    static QString timeTextOf(const MemoItem &item);
    QRectF rowRect(int index) const;
    int rowAt(QPointF position) const;
    // The decoded thumbnail of an image row once it has arrived (null before and after a failure).
    QImage thumbnailOf(int index) const;
    bool thumbnailFailed(int index) const;

Q_SIGNALS:
    void itemTapped(const MemoItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateScrollBar();
    void paintRow(QPainter &p, int index, const QRectF &row);
    ImageLoader *thumbnailLoader(int index);
    void dropFarThumbnails(int first, int last);

    QList<MemoItem> m_items;
    QHash<qint64, ImageLoader *> m_thumbs; // by item id, for image rows near the view
    QPointF m_pressPos;
    int m_pressedRow = -1;
};
