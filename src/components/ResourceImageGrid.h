#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class ImagePreviewCard;

// The picture gallery's grid: two columns of cards, 12 pixels apart, each 0.8 times as wide as it
// is tall. Only the cards near the view exist (their pictures are decoded on a worker when first
// painted), so a gallery of thousands of pictures opens as fast as one of ten. A tap on a card
// opens the picture viewer.
class ResourceImageGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    struct Entry
    {
        QString path;
        std::optional<QString> thumbnailPath;
        std::optional<QString> cloudThumbnailUrl;
    };

    static constexpr int Columns = 2;
    static constexpr int Spacing = 12;
    static constexpr int Margin = 16;
    static constexpr double AspectRatio = 0.8; // width ÷ height

    explicit ResourceImageGrid(QWidget *parent = nullptr);

    void setEntries(QList<Entry> entries);
    const QList<Entry> &entries() const { return m_entries; }
    // The card of an entry when it exists now (near the view), else nullptr.
    ImagePreviewCard *cardAt(int index) const { return m_cards.value(index); }
    QRect cellRect(int index) const;
    int cellHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();

    QList<Entry> m_entries;
    QHash<int, ImagePreviewCard *> m_cards;
};
