#pragma once

#include "components/chat/BubblePiece.h"
#include "components/chat/WrappedText.h"
#include "utils/ChecklistFormat.h"

#include <QPointer>
#include <QWidget>
#include <vector>

class ChatProvider;

// A "text" item drawn as a checklist: one row per line, an open entry with an empty box, a done
// entry with a ticked box and its label struck through in grey, a plain line as it stands. A tap on
// an entry row rewrites the stored content through the room's ChatProvider without waiting for it;
// the widget never changes what it shows by itself: the store's delivery brings the new content and
// with it a new bubble.
class ChecklistWidget : public QWidget, public BubblePiece
{
    Q_OBJECT
public:
    static constexpr int IconSize = 20;
    static constexpr int IconGap = 8;
    static constexpr int RowPadding = 2;

    ChecklistWidget(qint64 itemId, const QString &content, QPointer<ChatProvider> chat,
                    QWidget *parent = nullptr);

    qint64 itemId() const { return m_itemId; }
    const QString &content() const { return m_content; }
    int rowCount() const { return int(m_rows.size()); }
    const ChecklistFormat::Line &line(int row) const { return m_rows[size_t(row)].line; }
    // A row's area at the widget's current width.
    QRect rowRect(int row) const;
    int rowAt(const QPoint &pos) const;

    int naturalWidth(int maxWidth) const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Row
    {
        ChecklistFormat::Line line;
        WrappedText text;
        bool isEntry() const { return line.kind != ChecklistFormat::Kind::Plain; }
        int indent() const { return isEntry() ? IconSize + IconGap : 0; }
    };

    void _toggleItem(const QString &tappedLine);
    int rowHeight(const Row &row, int width) const;
    const QList<QRect> &rects(int width) const;

    qint64 m_itemId;
    QString m_content;
    QPointer<ChatProvider> m_chat;
    std::vector<Row> m_rows;
    int m_pressedRow = -1;
    mutable int m_rectsWidth = -1;
    mutable QList<QRect> m_rects;
};
