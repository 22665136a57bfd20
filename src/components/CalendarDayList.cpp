/*
 * Paints one card per memo item straight onto the viewport of a scroll area, with no child
 * widgets. setItems stores the items and room titles, scrolls back to the top and recomputes the
 * scroll range; a resize recomputes the range as well. paintEvent takes the indexes from
 * visibleRange, places each card with cardRect from its index and the current scroll value, and
 * draws it with paintCard. Every card is CardHeight tall with CardGap below it, so position and
 * visibility come from arithmetic on kStride alone.
 */
#include "components/CalendarDayList.h"

#include "ui/Fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

const QString CalendarDayList::UnknownRoom = QStringLiteral("알 수 없는 방");

namespace {
const QColor kNearBlack(0x21, 0x21, 0x21);
const QColor kGrey(0x9E, 0x9E, 0x9E);
// Distance from the top of one card to the top of the next (84 + 6 = 90).
constexpr int kStride = CalendarDayList::CardHeight + CalendarDayList::CardGap;

// At most two lines of `text` within `width`, the second cut with an ellipsis when more follows.
QStringList twoLines(const QString &text, const QFont &font, double width)
{
    QString flat = text;
    // QTextLayout breaks a line at QChar::LineSeparator, so the text's own line breaks still start
    // a new line inside this single paragraph.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    QTextLine first = layout.createLine();
    // When the layout yields no line, the result is an empty list and nothing is drawn.
    if (!first.isValid()) {
        layout.endLayout();
        return lines;
    }
    first.setLineWidth(width);
    lines << flat.mid(first.textStart(), first.textLength()).trimmed();
    // The second line's start is known only after the first line has been given its width.
    QTextLine second = layout.createLine();
    if (second.isValid()) {
        second.setLineWidth(width);
        QString rest = flat.mid(second.textStart());
        // Everything after the first line is joined into one line and elided to the width. For
        // example, "a\nb\nc" gives "a" and then "b c".
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines << QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}
} // namespace

CalendarDayList::CalendarDayList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("calendarDayList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    verticalScrollBar()->setSingleStep(24);
}

void CalendarDayList::setItems(QList<MemoItem> items, QHash<qint64, QString> roomTitles)
{
    m_items = std::move(items);
    m_titles = std::move(roomTitles);
    // The content height depends on the item count, so the old scroll position and range no longer
    // apply.
    verticalScrollBar()->setValue(0);
    updateScrollBar();
    viewport()->update();
}

QString CalendarDayList::tagText(int index) const
{
    const auto it = m_titles.constFind(m_items.at(index).roomId);
    // A room id that is missing from the titles shows UnknownRoom.
    return it == m_titles.constEnd() ? UnknownRoom : *it;
}

QString CalendarDayList::timeText(int index) const
{
    // The creation time is converted to local time before it is formatted as hours and minutes.
    return m_items.at(index).createdAt.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QRectF CalendarDayList::cardRect(int index) const
{
    // For example, index 2 at scroll value 50 gives a top of 8 + 180 − 50 = 138. The width is the
    // viewport's width less 16 on each side.
    return QRectF(SideMargin, TopMargin + double(index) * kStride - verticalScrollBar()->value(),
                  viewport()->width() - 2.0 * SideMargin, CardHeight);
}

QPair<int, int> CalendarDayList::visibleRange() const
{
    if (m_items.isEmpty())
        return {0, -1};
    const int top = verticalScrollBar()->value() - TopMargin;
    // When the scroll value is below TopMargin, top is negative and the division gives 0 or less,
    // so qMax keeps the first index at 0.
    const int first = qMax(0, top / kStride);
    // For example, scroll 100 and a viewport 400 high give top 92, first 1 and last min(n − 1, 492
    // / 90 = 5).
    const int last = qMin(int(m_items.size()) - 1, (top + viewport()->height()) / kStride);
    return {first, last};
}

void CalendarDayList::updateScrollBar()
{
    // For example, 10 items give 16 + 900 = 916, and a viewport 600 high then gets a range of
    // 0..316. When the content fits, the range is 0..0.
    const int content = TopMargin * 2 + int(m_items.size()) * kStride;
    verticalScrollBar()->setRange(0, qMax(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void CalendarDayList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's height sets both the range and the page step, so both are recomputed after a
    // resize.
    updateScrollBar();
}

// Cards are placed from the scroll bar's value at paint time, so a full repaint is enough and the
// deltas go unused.
void CalendarDayList::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CalendarDayList::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const auto [first, last] = visibleRange();
    for (int i = first; i <= last; ++i)
        paintCard(p, i, cardRect(i));
}

void CalendarDayList::paintCard(QPainter &p, int index, const QRectF &card) const
{
    // A faint shadow a little below the white card.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 10));
    // The shadow is drawn first so that the card covers it. It is shifted 2 px down and widened by
    // half a pixel on each side, so only a thin rim shows.
    p.drawRoundedRect(card.translated(0, 2).adjusted(-0.5, 0, 0.5, 0.5), CardRadius, CardRadius);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, CardRadius, CardRadius);

    const QRectF inner = card.adjusted(Padding, Padding, -Padding, -Padding);
    // The room tag: amber at 15 %, one line, cut with an ellipsis.
    const QFont tagFont = Fonts::inter(8, QFont::Bold);
    const QFontMetricsF tagMetrics(tagFont);
    // The tag is cut at 60 % of the inner width, which leaves room for the time beside it.
    const QString tag = tagMetrics.elidedText(tagText(index), Qt::ElideRight, inner.width() * 0.6);
    // The tag gets 6 px of padding on each side of its text and a fixed height of 16.
    const QRectF tagRect(inner.left(), inner.top(), tagMetrics.horizontalAdvance(tag) + 12, 16);
    QColor tagFill = QColor::fromRgba(TagColor);
    tagFill.setAlphaF(0.15);
    p.setBrush(tagFill);
    p.drawRoundedRect(tagRect, 4, 4);
    p.setFont(tagFont);
    p.setPen(kNearBlack);
    p.drawText(tagRect, Qt::AlignCenter, tag);

    p.setFont(Fonts::inter(10));
    p.setPen(kGrey);
    // The time sits 8 px right of the tag, in a box 80 wide with the tag's height.
    p.drawText(QRectF(tagRect.right() + 8, tagRect.top(), 80, tagRect.height()),
               Qt::AlignVCenter | Qt::AlignLeft, timeText(index));

    const QFont body = Fonts::inter(13);
    const QFontMetricsF metrics(body);
    p.setFont(body);
    p.setPen(kNearBlack);
    double y = tagRect.bottom() + 6 + metrics.ascent();
    for (const QString &line : twoLines(m_items.at(index).content, body, inner.width())) {
        p.drawText(QPointF(inner.left(), y), line);
        y += metrics.lineSpacing();
    }
}
