/*
 * Builds the text part of a bubble as one body widget, either a ChecklistWidget or a BubbleText,
 * chosen from the content, the highlight query and the annotation flag, plus a link under it when
 * the content is long. Sizing is height-for-width. naturalWidth and heightForWidth measure the
 * body through BubbleMeasure and add the link's hint. resizeEvent places the body at the top and
 * the link LinkGap below it using the same sums, so measured and laid-out heights agree. The
 * link's action opens m_content in FullTextDialog over the bubble's page.
 */
#include "components/chat/BubbleTextContent.h"

#include "components/chat/BubbleText.h"
#include "components/chat/ChecklistWidget.h"
#include "components/chat/FullTextDialog.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/MirelDialog.h"
#include "utils/ChecklistFormat.h"
#include "utils/TextHighlight.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

// ShowAllLink uses this one string both to size itself and to paint, so its width always fits the
// drawn text.
const QString BubbleTextContent::ShowAllText = QStringLiteral("전체보기");

namespace {
// Colour of the unmatched runs when a query is set; matched runs get black on kHighlightBackground
// from highlightFormats.
const QColor kHighlightText(0x1C, 0x1C, 0x1E);
const QColor kHighlightBackground(0xFF, 0xEB, 0x3B);

// The "전체보기" link: a tap (press and release on it) runs the action.
class ShowAllLink : public QWidget
{
public:
    // The action is stored and runs only from mouseReleaseEvent, never on the press.
    ShowAllLink(std::function<void()> action, QWidget *parent) : QWidget(parent), m_action(std::move(action))
    {
        setObjectName(QStringLiteral("showAllLink"));
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
        setFont(Fonts::inter(13, QFont::Bold));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // The hint is the text's advance plus one pixel, by one line height. BubbleTextContent
        // uses it both to measure and to place the link.
        return QSize(fm.horizontalAdvance(BubbleTextContent::ShowAllText) + 1, fm.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(palette().color(QPalette::Link));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, BubbleTextContent::ShowAllText);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only a left press is accepted. Any other button goes on to the parent, so a right press
        // over the link still reaches the bubble.
        event->setAccepted(event->button() == Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the link and released outside it does nothing, because the
        // release point must lie inside rect().
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    std::function<void()> m_action;
};

// Turns TextHighlight spans into format ranges, one range per match span with bold black on
// yellow; non-matching spans add nothing and keep the BubbleText's base font and colour. If the
// spans report a single match at offset 6 of length 3, the result holds one range {6, 3}.
QList<QTextLayout::FormatRange> highlightFormats(const QString &content, const QString &query)
{
    QList<QTextLayout::FormatRange> formats;
    for (const TextHighlight::Span &span : TextHighlight::spans(content, query)) {
        if (!span.isMatch)
            continue;
        QTextCharFormat match;
        match.setFontWeight(QFont::Bold);
        match.setForeground(QColor(Qt::black));
        match.setBackground(kHighlightBackground);
        // Span offsets are narrowed to int, as FormatRange requires.
        formats.append(QTextLayout::FormatRange{int(span.start), int(span.length), match});
    }
    return formats;
}
} // namespace

BubbleTextContent::BubbleTextContent(qint64 itemId, const QString &content, const QString &highlightQuery,
                                     bool isAnnotation, QPointer<ChatProvider> chat, QWidget *parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("textContent"));
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // isLong decides both the line cap and whether the link is created; short content passes 0 as
    // maxLines.
    const bool isLong = ChecklistFormat::isLong(content);
    const int maxLines = isLong ? ChecklistFormat::MaxShownLines : 0;
    // A query takes precedence over the checklist look: checklist content with a query is shown as
    // highlighted text so the matches are visible. Only the checklist receives itemId and chat.
    if (ChecklistFormat::isChecklist(content) && highlightQuery.isEmpty()) {
        m_checklist = new ChecklistWidget(itemId, content, std::move(chat), this);
    } else if (!highlightQuery.isEmpty()) {
        // Plain runs are upright in both looks, in a fixed dark colour.
        const QFont font = isAnnotation ? Fonts::inter(14, QFont::DemiBold) : Fonts::inter(15, QFont::Medium);
        m_text = new BubbleText(content, font, kHighlightText, highlightFormats(content, highlightQuery),
                                maxLines, this);
        m_text->setObjectName(QStringLiteral("highlightedText"));
    } else if (isAnnotation) {
        QFont font = Fonts::inter(14, QFont::DemiBold);
        font.setItalic(true);
        // Annotation text without a query is italic and black at alpha qRound(0.87 * 255) = 222.
        m_text = new BubbleText(content, font, QColor(0, 0, 0, qRound(0.87 * 255)), {}, maxLines, this);
    } else {
        // Plain text passes an invalid QColor and no formats to BubbleText.
        m_text = new BubbleText(content, Fonts::inter(15, QFont::Medium), QColor(), {}, maxLines, this);
    }
    // The link is added for long content in every branch, the checklist included.
    if (isLong) {
        // The action holds a QPointer and returns early if this widget is gone by the time it
        // runs.
        QPointer<BubbleTextContent> self(this);
        m_link = new ShowAllLink(
            [self]() {
                if (!self)
                    return;
                Haptics::lightImpact();
                // Over the page the bubble is on: it leaves with the page, not with the bubble's row.
                FullTextDialog::show(MirelDialog::pageOf(self), self->m_content);
            },
            this);
    }
}

QWidget *BubbleTextContent::body() const
{
    // The constructor sets exactly one of m_checklist and m_text, so body() is never null after
    // construction.
    return m_checklist ? static_cast<QWidget *>(m_checklist) : static_cast<QWidget *>(m_text);
}

int BubbleTextContent::naturalWidth(int maxWidth) const
{
    int w = BubbleMeasure::naturalWidth(body(), maxWidth);
    if (m_link)
        w = qMax(w, qMin(maxWidth, m_link->sizeHint().width()));
    return w;
}

int BubbleTextContent::heightForWidth(int width) const
{
    int h = BubbleMeasure::height(body(), width);
    if (m_link)
        h += LinkGap + m_link->sizeHint().height();
    return h;
}

QSize BubbleTextContent::sizeHint() const
{
    // The size hint measures at a fixed 280; real layouts call heightForWidth with the actual
    // width.
    constexpr int kWide = 280;
    const int w = naturalWidth(kWide);
    return QSize(w, heightForWidth(w));
}

QSize BubbleTextContent::minimumSizeHint() const
{
    // A zero minimum lets the bubble narrow this widget freely; height then comes from
    // heightForWidth.
    return QSize(0, 0);
}

void BubbleTextContent::resizeEvent(QResizeEvent *)
{
    // The body gets the full width at its measured height. The link's width is clipped to the
    // widget's width so it never overflows.
    const int bodyHeight = BubbleMeasure::height(body(), width());
    body()->setGeometry(0, 0, width(), bodyHeight);
    if (m_link) {
        const QSize hint = m_link->sizeHint();
        m_link->setGeometry(0, bodyHeight + LinkGap, qMin(width(), hint.width()), hint.height());
    }
}
