/*
 * Paints a list of MemoItems into a scroll area without a widget per row. Every row has the same
 * stride, RowHeight plus RowGap, so each row's rectangle and the row under a point are computed
 * from the index and the scroll value. paintEvent draws only the rows in view. It creates an
 * ImageLoader per image item on first paint, keyed by item id in m_thumbs, then deletes loaders
 * for rows far from view. Press and release are paired so that a short, still left click on one
 * row emits itemTapped. setItems discards all loaders and scrolls back to the top.
 */
#include "components/ResourceFileList.h"

#include "services/ImageLoader.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {
// 62 + 10 = 72 pixels from the top of one row to the top of the next.
constexpr int kStride = ResourceFileList::RowHeight + ResourceFileList::RowGap;
const QColor kGrey(0x9E, 0x9E, 0x9E);
} // namespace

ResourceFileList::ResourceFileList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("resourceFileList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    verticalScrollBar()->setSingleStep(24);
}

ResourceFileList::~ResourceFileList() = default;

void ResourceFileList::setItems(QList<MemoItem> items)
{
    // The loaders belong to the previous list, so they are deleted rather than matched to the new
    // items.
    qDeleteAll(m_thumbs);
    m_thumbs.clear();
    m_items = std::move(items);
    verticalScrollBar()->setValue(0);
    updateScrollBar();
    viewport()->update();
}

QString ResourceFileList::fileNameOf(const QString &content)
{
    // lastIndexOf gives -1 when the separator is absent, so mid(0) keeps the whole string. For
    // "a/b\c.png" this gives "b\c.png", then "c.png".
    QString name = content.mid(content.lastIndexOf(QLatin1Char('/')) + 1);
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

QString ResourceFileList::timeTextOf(const MemoItem &item)
{
    // Shown in local time as year, month and day separated by ". ", then hours and minutes on a
    // 24-hour clock.
    return item.createdAt.toLocalTime().toString(QStringLiteral("yyyy. MM. dd HH:mm"));
}

QRectF ResourceFileList::rowRect(int index) const
{
    // Example: with the list scrolled to 0, row 2's top is 20 + 2 × 72 = 164.
    return QRectF(SideMargin, VerticalMargin + double(index) * kStride - verticalScrollBar()->value(),
                  viewport()->width() - 2.0 * SideMargin, RowHeight);
}

int ResourceFileList::rowAt(QPointF position) const
{
    // Converts the viewport y into a content y measured from the first row's top.
    const double y = position.y() + verticalScrollBar()->value() - VerticalMargin;
    if (y < 0 || position.x() < SideMargin || position.x() > viewport()->width() - SideMargin)
        return -1;
    const int index = int(y / kStride);
    // Points in the gap count as no row. With y = 65, index is 0 and 65 > 62, so the result is -1;
    // with y = 75, index 1 is returned.
    if (index >= m_items.size() || y - index * kStride > RowHeight)
        return -1;
    return index;
}

void ResourceFileList::updateScrollBar()
{
    // Both margins plus n strides minus the trailing gap. Three items give 40 + 216 - 10 = 246; an
    // empty list gives 30, which any viewport taller than 30 reduces to a zero range.
    const int content = 2 * VerticalMargin + int(m_items.size()) * kStride - RowGap;
    verticalScrollBar()->setRange(0, qMax(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void ResourceFileList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void ResourceFileList::scrollContentsBy(int, int)
{
    // Nothing is blitted; a full repaint is enough because rowRect reads the current scroll value.
    viewport()->update();
}

ImageLoader *ResourceFileList::thumbnailLoader(int index)
{
    const MemoItem &item = m_items.at(index);
    // Non-image rows never get a loader and keep their link or document icon.
    if (item.type != ItemType::Image)
        return nullptr;
    ImageLoader *loader = m_thumbs.value(item.id);
    if (!loader) {
        loader = new ImageLoader(this);
        m_thumbs.insert(item.id, loader);
        // Repaints on both arrival and failure, so the blank box turns into the picture or the
        // broken-image icon.
        connect(loader, &ImageLoader::loaded, viewport(), qOverload<>(&QWidget::update));
        connect(loader, &ImageLoader::failed, viewport(), qOverload<>(&QWidget::update));
        // Decodes to 3 × 38 = 114 pixels, larger than the box it is drawn into.
        loader->loadFile(item.content, ThumbSize * 3);
    }
    return loader;
}

QImage ResourceFileList::thumbnailOf(int index) const
{
    const ImageLoader *loader = m_thumbs.value(m_items.at(index).id);
    return loader && loader->state() == ImageLoader::State::Loaded ? loader->image() : QImage();
}

bool ResourceFileList::thumbnailFailed(int index) const
{
    const ImageLoader *loader = m_thumbs.value(m_items.at(index).id);
    return loader && loader->state() == ImageLoader::State::Failed;
}

void ResourceFileList::dropFarThumbnails(int first, int last)
{
    // Pictures more than a screenful away are let go; the shared memory cache brings them back.
    const int reach = qMax(1, viewport()->height() / kStride + 1);
    for (auto it = m_thumbs.begin(); it != m_thumbs.end();) {
        int index = -1;
        // Loaders whose item lies outside first - reach … last + reach are deleted; the window is
        // scanned linearly for each loader.
        for (int i = qMax(0, first - reach); i <= qMin(int(m_items.size()) - 1, last + reach); ++i) {
            if (m_items[i].id == it.key()) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            delete it.value();
            // erase hands back the next iterator, which keeps the loop valid while deleting.
            it = m_thumbs.erase(it);
        } else {
            ++it;
        }
    }
}

void ResourceFileList::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    if (m_items.isEmpty())
        return;
    // Near the start this is negative (scroll 0 gives -20); integer division truncates -20 / 72 to
    // 0, so first is still 0.
    const int top = verticalScrollBar()->value() - VerticalMargin;
    const int first = qMax(0, top / kStride);
    // The last row touching the bottom edge. Scroll 0 with a 600-pixel viewport gives (-20 + 600)
    // / 72 = 8.
    const int last = qMin(int(m_items.size()) - 1, (top + viewport()->height()) / kStride);
    for (int i = first; i <= last; ++i)
        paintRow(p, i, rowRect(i));
    // Pruning runs after painting, so the loaders for the visible rows have already been created
    // and are kept.
    dropFarThumbnails(first, last);
}

void ResourceFileList::paintRow(QPainter &p, int index, const QRectF &row)
{
    const MirelTheme theme = ThemeStyle::themeOf(palette());
    const MemoItem &item = m_items.at(index);
    p.setPen(QPen(theme.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 14), 1));
    p.setBrush(theme.card);
    // The half-pixel inset places the 1-pixel outline on whole pixels, inside the row.
    p.drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), RowRadius, RowRadius);

    // The 38-pixel box is 12 pixels in from the row's left edge and centred vertically.
    const QRectF box(row.left() + 12, row.center().y() - ThumbSize / 2.0, ThumbSize, ThumbSize);
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 10));
    p.drawPath(clip);
    QString icon = item.type == ItemType::Link ? QStringLiteral("link") : QStringLiteral("description");
    if (ImageLoader *loader = thumbnailLoader(index)) {
        if (loader->state() == ImageLoader::State::Loaded) {
            // Cropped to fill the box.
            const QImage image = loader->image();
            // Scaling with KeepAspectRatioByExpanding fills the box. A 200 × 100 image becomes 76
            // × 38, centred, and the clip trims its sides.
            const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
            p.save();
            p.setClipPath(clip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, image);
            p.restore();
            icon.clear();
        } else {
            // While the image is still loading the box stays empty; a failed image shows the
            // "image" icon.
            icon = loader->state() == ImageLoader::State::Failed ? QStringLiteral("image") : QString();
        }
    }
    if (!icon.isEmpty())
        Icons::draw(p, box.adjusted(9, 9, -9, -9), icon, kGrey);

    const double textLeft = box.right() + 12;
    const double chevron = 16;
    // Leaves 12 pixels of padding, 16 for the chevron and an 8-pixel gap before it.
    const double textWidth = row.right() - 12 - chevron - 8 - textLeft;
    const QFont nameFont = Fonts::inter(13, 600);
    p.setFont(nameFont);
    p.setPen(theme.onSurface);
    const QString name =
        QFontMetricsF(nameFont).elidedText(fileNameOf(item.content), Qt::ElideRight, textWidth);
    p.drawText(QRectF(textLeft, row.top() + 12, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setFont(Fonts::inter(11));
    p.setPen(kGrey);
    p.drawText(QRectF(textLeft, row.top() + 32, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               timeTextOf(item));
    Icons::draw(p, QRectF(row.right() - 12 - chevron, row.center().y() - chevron / 2, chevron, chevron),
                QStringLiteral("chevron_right"), kGrey);
}

void ResourceFileList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position();
        m_pressedRow = rowAt(event->position());
    }
}

void ResourceFileList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = m_pressedRow;
    m_pressedRow = -1;
    // The pressed row is cleared first, so a stray release cannot reuse it. A movement of more
    // than 10 pixels, measured as the Manhattan length, cancels the tap.
    if (event->button() != Qt::LeftButton || row < 0 ||
        (event->position() - m_pressPos).manhattanLength() > 10)
        return;
    // The release must land on the same row that was pressed.
    if (rowAt(event->position()) == row)
        Q_EMIT itemTapped(m_items.at(row));
}
