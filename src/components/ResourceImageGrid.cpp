/*
 * Lays out image entries as a fixed-column grid of real ImagePreviewCard child widgets on the
 * viewport. relayout recomputes the scroll range from the cell size. It then creates, moves or
 * deletes cards so that only cells within one viewport height above or below the view have a card.
 * It runs on setEntries, on resize and on every scroll step. Cards are kept in m_cards by entry
 * index.
 */
#include "components/ResourceImageGrid.h"

#include "components/media/ImagePreviewCard.h"

#include <QScrollBar>
#include <cmath>

ResourceImageGrid::ResourceImageGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("resourceImageGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

void ResourceImageGrid::setEntries(QList<Entry> entries)
{
    // Cards are keyed by index into the old list, so none of them can be reused for the new one.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_entries = std::move(entries);
    relayout();
}

int ResourceImageGrid::cellHeight() const
{
    // Example: a 360-pixel viewport gives (360 - 32 - 12) / 2 = 158 for the width and round(158 /
    // 0.8) = 198 for the height.
    const double cellWidth = (viewport()->width() - 2.0 * Margin - (Columns - 1) * Spacing) / Columns;
    // The floor of 1 keeps the height positive when the viewport is narrower than its margins.
    return int(std::round(qMax(1.0, cellWidth) / AspectRatio));
}

QRect ResourceImageGrid::cellRect(int index) const
{
    const int cellWidth = (viewport()->width() - 2 * Margin - (Columns - 1) * Spacing) / Columns;
    const int row = index / Columns;
    const int column = index % Columns;
    return QRect(Margin + column * (cellWidth + Spacing),
                 Margin + row * (cellHeight() + Spacing) - verticalScrollBar()->value(), cellWidth,
                 cellHeight());
}

void ResourceImageGrid::relayout()
{
    // Ceiling division: 5 entries make 3 rows.
    const int rows = int((m_entries.size() + Columns - 1) / Columns);
    const int content = rows > 0 ? 2 * Margin + rows * cellHeight() + (rows - 1) * Spacing : 0;
    verticalScrollBar()->setRange(0, qMax(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());

    // Cards within a screen's height of the view exist; the others are let go.
    const int reach = viewport()->height();
    QHash<int, ImagePreviewCard *> kept;
    // Cell tops grow with the index, so the loop stops at the first cell below the reach.
    for (int i = 0; i < m_entries.size(); ++i) {
        const QRect cell = cellRect(i);
        if (cell.bottom() < -reach)
            continue;
        if (cell.top() > viewport()->height() + reach)
            break;
        // take removes each card still in reach from the old map, so the cards left there at the
        // end are the ones to delete.
        ImagePreviewCard *card = m_cards.take(i);
        if (!card) {
            const Entry &e = m_entries[i];
            card = new ImagePreviewCard(e.path, e.thumbnailPath, e.cloudThumbnailUrl, viewport());
            // Names follow the entry index, which stays stable until setEntries replaces the list.
            card->setObjectName(QStringLiteral("galleryImage_%1").arg(i));
            // A child added to an already visible viewport needs an explicit show.
            card->show();
        }
        card->setGeometry(cell);
        kept.insert(i, card);
    }
    qDeleteAll(m_cards);
    m_cards = kept;
}

void ResourceImageGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ResourceImageGrid::scrollContentsBy(int, int)
{
    // Scrolling only repositions cards; relayout reads the new scroll value through cellRect.
    relayout();
}
