/*
 * Shows a bubble's wrapped text and turns the web addresses in it into links. The constructor
 * finds the addresses, adds an underline range for each on top of the given formats and hands both
 * to WrappedText, which does the measuring, painting and point-to-offset lookups. The mouse
 * handlers remember the link under a press and open it only when the release lands on the same
 * link; every other event passes on to the bubble.
 */
#include "components/chat/BubbleText.h"

#include "ui/ThemeStyle.h"

#include "ui/OpenOutside.h"
#include "utils/UrlUtil.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

QList<BubbleText::Link> BubbleText::findLinks(const QString &text)
{
    QList<Link> links;
    // Only the first LinkScanLimit characters are searched.
    for (const UrlUtil::Range &range : UrlUtil::findAddresses(text, LinkScanLimit))
        links.append(Link{range.start, range.length, text.mid(range.start, range.length)});
    return links;
}

QList<QTextLayout::FormatRange> BubbleText::withLinks(QList<QTextLayout::FormatRange> formats,
                                                      const QList<Link> &links)
{
    for (const Link &link : links) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        // Appended after the caller's ranges, so the underline is added on top of any highlight.
        formats.append(QTextLayout::FormatRange{link.start, link.length, underline});
    }
    return formats;
}

BubbleText::BubbleText(const QString &text, const QFont &font, const QColor &fixedColor,
                       const QList<QTextLayout::FormatRange> &formats, int maxLines, QWidget *parent)
    : QWidget(parent), m_links(findLinks(text)), m_text(text, font, withLinks(formats, m_links), maxLines),
      m_fixedColor(fixedColor)
{
    // Mouse tracking, and with it the hover cursor, is on only when there is a link to point at.
    setMouseTracking(!m_links.isEmpty());
    setObjectName(QStringLiteral("bubbleText"));
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QColor BubbleText::textColor() const
{
    // An invalid fixed colour means following the palette's theme.
    return m_fixedColor.isValid() ? m_fixedColor : ThemeStyle::themeOf(palette()).bodyLarge;
}

int BubbleText::naturalWidth(int maxWidth) const
{
    return m_text.naturalWidth(maxWidth);
}

int BubbleText::heightForWidth(int width) const
{
    return m_text.height(width);
}

QSize BubbleText::sizeHint() const
{
    constexpr int kWide = 280;
    // Without a width from the layout, the text is measured as if 280 px were free.
    const int w = m_text.naturalWidth(kWide);
    return QSize(w, m_text.height(w));
}

QSize BubbleText::minimumSizeHint() const
{
    // Zero lets layouts squeeze it; the real height comes from heightForWidth().
    return QSize(0, 0);
}

const BubbleText::Link *BubbleText::linkAt(const QPoint &pos) const
{
    if (m_links.isEmpty())
        return nullptr;
    const int offset = m_text.offsetAt(QPointF(pos), width());
    // A negative offset means the point lies on no character.
    if (offset < 0)
        return nullptr;
    for (const Link &link : m_links) {
        if (offset >= link.start && offset < link.start + link.length)
            return &link;
    }
    return nullptr;
}

void BubbleText::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_links.isEmpty()) {
        if (linkAt(event->position().toPoint()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    // Ignored even over a link, so the bubble still sees the movement.
    event->ignore();
}

void BubbleText::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : nullptr;
    // A press on a link is the link's; anywhere else it belongs to the bubble (long press, seal).
    event->setAccepted(m_pressed != nullptr);
}

void BubbleText::mouseReleaseEvent(QMouseEvent *event)
{
    const Link *pressed = m_pressed;
    m_pressed = nullptr;
    // A release off the pressed link, or on a different one, opens nothing and goes on to the
    // bubble.
    if (!pressed || event->button() != Qt::LeftButton || linkAt(event->position().toPoint()) != pressed) {
        event->ignore();
        return;
    }
    event->accept();
    // TolerantMode accepts addresses as they are written in text, correcting common mistakes.
    OpenOutside::url(this, QUrl(pressed->address, QUrl::TolerantMode));
}

void BubbleText::leaveEvent(QEvent *event)
{
    // Restores the normal cursor when the pointer leaves while over a link.
    unsetCursor();
    QWidget::leaveEvent(event);
}

void BubbleText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(textColor());
    m_text.draw(p, QPointF(0, 0), width());
}
