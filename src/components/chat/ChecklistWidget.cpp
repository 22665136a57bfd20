/*
 * Turns a stored text item into checklist rows, each pairing a parsed line with its wrapped label,
 * and stacks the rows top to bottom at the widget's width. An entry row gets a box icon and an
 * indented label; a plain line gets only its label. rects() caches the row rectangles for one
 * width, and rowRect, rowAt and paintEvent all read that cache, so hit tests match what is drawn.
 * A left press and release on the same entry row pass that row's raw line to _toggleItem. It sends
 * the toggled content to the ChatProvider in a coroutine and does not wait; the rows built in the
 * constructor are left unchanged.
 */
#include "components/chat/ChecklistWidget.h"

#include "core/ConsoleLog.h"
#include "platform/Haptics.h"
#include "services/ChatProvider.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kDoneGrey(0x9E, 0x9E, 0x9E);
const QColor kAmber(0xFF, 0xC1, 0x07);

// The provider comes in as a QPointer and the content by value, so the coroutine does not read the
// widget once started. If the provider is already gone it ends at once. A failed update is only
// logged to the console and never reaches the caller.
QCoro::Task<> storeContent(QPointer<ChatProvider> chat, qint64 itemId, QString content)
{
    if (!chat)
        co_return;
    try {
        co_await chat->updateMessageContent(itemId, content);
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Checklist update failed: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

ChecklistWidget::ChecklistWidget(qint64 itemId, const QString &content, QPointer<ChatProvider> chat,
                                 QWidget *parent)
    : QWidget(parent), m_itemId(itemId), m_content(content), m_chat(std::move(chat))
{
    setObjectName(QStringLiteral("checklist"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const QFont open = Fonts::inter(15, QFont::Medium);
    QFont done = open;
    done.setStrikeOut(true);
    // Each done line's WrappedText is built with a struck-through copy of the font, so the
    // strike-out is part of that row's text from the start rather than applied at paint time.
    for (const ChecklistFormat::Line &line : ChecklistFormat::parse(content)) {
        const QFont &font = line.kind == ChecklistFormat::Kind::Done ? done : open;
        m_rows.push_back(Row{line, WrappedText(line.label, font)});
    }
}

int ChecklistWidget::rowHeight(const Row &row, int width) const
{
    // The label wraps in the width left after the indent: at width 280 an entry gets 280 - (20 +
    // 8) = 252 pixels. An entry is never shorter than its 20-pixel box, so a one-line entry with
    // 18-pixel text is 2 + 20 + 2 = 24 high.
    const int textHeight = row.text.height(width - row.indent());
    return RowPadding + qMax(row.isEntry() ? IconSize : 0, textHeight) + RowPadding;
}

const QList<QRect> &ChecklistWidget::rects(int width) const
{
    // The cache is rebuilt only when the width changes. m_rectsWidth starts at -1, so the first
    // call always builds it. Rows are stacked with no gap, and each one spans the full width.
    if (m_rectsWidth != width) {
        m_rects.clear();
        int y = 0;
        for (const Row &row : m_rows) {
            const int h = rowHeight(row, width);
            m_rects.append(QRect(0, y, width, h));
            y += h;
        }
        m_rectsWidth = width;
    }
    return m_rects;
}

QRect ChecklistWidget::rowRect(int row) const
{
    const QList<QRect> &all = rects(width());
    // An out-of-range row gives an empty QRect instead of failing.
    return row >= 0 && row < all.size() ? all.at(row) : QRect();
}

int ChecklistWidget::rowAt(const QPoint &pos) const
{
    const QList<QRect> &all = rects(width());
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).contains(pos))
            return i;
    }
    // -1 for any point outside every row, for example below the last one.
    return -1;
}

int ChecklistWidget::naturalWidth(int maxWidth) const
{
    int widest = 0;
    for (const Row &row : m_rows)
        widest = qMax(widest, row.indent() + row.text.naturalWidth(maxWidth - row.indent()));
    return qMin(widest, maxWidth);
}

int ChecklistWidget::heightForWidth(int width) const
{
    int h = 0;
    for (const Row &row : m_rows)
        h += rowHeight(row, width);
    return h;
}

QSize ChecklistWidget::sizeHint() const
{
    constexpr int kWide = 280;
    // The preferred size is the natural width within 280 pixels, together with the height that
    // width needs.
    const int w = naturalWidth(kWide);
    return QSize(w, heightForWidth(w));
}

QSize ChecklistWidget::minimumSizeHint() const
{
    // A zero minimum lets the surrounding layout narrow the widget freely; heightForWidth then
    // supplies the matching height.
    return QSize(0, 0);
}

void ChecklistWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const MirelTheme theme = ThemeStyle::themeOf(palette());
    // A theme without a body colour falls back to near-black labels.
    const QColor label = theme.bodyLarge.isValid() ? theme.bodyLarge : QColor(0x1C, 0x1C, 0x1E);
    const QList<QRect> &all = rects(width());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const QRect r = all.at(int(i));
        const bool done = row.line.kind == ChecklistFormat::Kind::Done;
        if (row.isEntry()) {
            const QRectF icon(0, r.top() + RowPadding, IconSize, IconSize);
            // A done box is ticked in amber. An open box is outlined in the same grey that done
            // labels use.
            Icons::draw(p, icon,
                        done ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                        done ? kAmber : kDoneGrey);
        }
        p.setPen(done ? kDoneGrey : label);
        row.text.draw(p, QPointF(row.indent(), r.top() + RowPadding), width() - row.indent());
    }
}

void ChecklistWidget::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on an entry row is kept and accepted. Any other press is ignored, so it
    // passes on to the parent widget.
    m_pressedRow = -1;
    if (event->button() == Qt::LeftButton) {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0 && m_rows[size_t(row)].isEntry())
            m_pressedRow = row;
    }
    event->setAccepted(m_pressedRow >= 0);
}

void ChecklistWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    setCursor(row >= 0 && m_rows[size_t(row)].isEntry() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void ChecklistWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    // A toggle needs the release to land on the same row as the press, so dragging off the row
    // cancels it. Every release clears the stored press first.
    if (event->button() != Qt::LeftButton || pressed < 0 || rowAt(event->position().toPoint()) != pressed) {
        event->ignore();
        return;
    }
    event->accept();
    // The tapped line is passed as its raw text, not its row index, to ChecklistFormat::toggle
    // along with the whole content.
    _toggleItem(m_rows[size_t(pressed)].line.raw);
}

void ChecklistWidget::_toggleItem(const QString &tappedLine)
{
    // The haptic tick comes before the store request.
    Haptics::lightImpact();
    // Fire and forget: the watch of the room delivers the rewritten item.
    storeContent(m_chat, m_itemId, ChecklistFormat::toggle(m_content, tappedLine));
}
