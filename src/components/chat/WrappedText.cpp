/*
 * Wraps one string to a given width with QTextLayout, and answers height, widest line, line count,
 * shown lines and hit offsets from the same layout that draw paints. laidOut builds a Laid for
 * each width and keeps the two newest in m_cache, so repeated calls at one width lay out only
 * once. With a line limit, only a prefix big enough for that limit is laid out. When text remains,
 * the last allowed line is rebuilt as its own one-line layout ending in an ellipsis, and its
 * length is found by halving.
 */
#include "components/chat/WrappedText.h"

#include <QPainter>
#include <QTextOption>
#include <QtMath>

namespace {
const QChar kEllipsis(0x2026);
// No glyph a bubble draws is narrower than this many pixels (zero-width marks aside), so a line of a
// given width never holds more than width / kMinAdvance characters of ordinary text.
constexpr int kMinAdvance = 2;

// Breaks at word boundaries, and inside a word that is wider than the line; design metrics keep
// widths free of hinting, so a measurement and a later paint agree.
QTextOption wrapOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    return option;
}

// Formats of [from, from + length) moved to start at 0.
QList<QTextLayout::FormatRange> slice(const QList<QTextLayout::FormatRange> &formats, int from, int length)
{
    QList<QTextLayout::FormatRange> out;
    for (const QTextLayout::FormatRange &f : formats) {
        // Clips each range to the window and shifts it. For example, a range at 5 of length 10,
        // sliced with from 8 and length 4, becomes start 0, length 4; ranges wholly outside are
        // dropped.
        const int start = qMax(f.start, from);
        const int end = qMin(f.start + f.length, from + length);
        if (end > start)
            out.append(QTextLayout::FormatRange{start - from, end - start, f.format});
    }
    return out;
}
} // namespace

// One layout at one width. The first mainLines lines of main are drawn. When tail is set, it takes
// the place of the next line of main and is drawn at tailY; height and natural are unrounded
// pixels.
struct WrappedText::Laid
{
    int width = -1;
    std::unique_ptr<QTextLayout> main;
    int mainLines = 0;                 // lines of `main` that are drawn
    std::unique_ptr<QTextLayout> tail; // the cut last line with its ellipsis
    qreal tailY = 0;
    qreal height = 0;
    qreal natural = 0;
};

WrappedText::WrappedText(const QString &text, const QFont &font,
                         const QList<QTextLayout::FormatRange> &formats, int maxLines)
    : m_text(text), m_font(font), m_formats(formats), m_maxLines(maxLines)
{}

// Defined here, where Laid is complete, because destroying or moving a std::unique_ptr<Laid> needs
// the full type.
WrappedText::WrappedText(WrappedText &&) noexcept = default;
WrappedText &WrappedText::operator=(WrappedText &&) noexcept = default;
WrappedText::~WrappedText() = default;

const WrappedText::Laid &WrappedText::laidOut(int width) const
{
    width = qMax(1, width);
    for (const std::unique_ptr<Laid> &cached : m_cache) {
        if (cached && cached->width == width)
            return *cached;
    }

    auto laid = std::make_unique<Laid>();
    laid->width = width;
    // With a line limit only a prefix can be shown: lay out no more than the limit's lines could
    // hold, so a text of megabytes costs what its first lines cost.
    QString shown;
    bool truncated = false;
    if (m_maxLines > 0) {
        // A drawn line holds at most width / kMinAdvance characters; the extra line and the two
        // extra characters per line leave enough to tell that text continues. Example: 3 lines at
        // width 200 give 4 * (100 + 2) = 408 characters.
        const qsizetype limit = qsizetype(m_maxLines + 1) * (width / kMinAdvance + 2);
        if (m_text.size() > limit) {
            qsizetype keep = limit;
            if (m_text.at(keep).isLowSurrogate())
                --keep;
            shown = m_text.left(keep);
            truncated = true;
        }
    }
    if (!truncated)
        shown = m_text;
    // QTextLayout breaks at QChar::LineSeparator, and the swap keeps the length, so offsets in
    // shown are offsets in text().
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    laid->main = std::make_unique<QTextLayout>(shown, m_font);
    laid->main->setTextOption(wrapOption());
    laid->main->setFormats(truncated ? slice(m_formats, 0, int(shown.size())) : m_formats);
    laid->main->setCacheEnabled(true);

    qreal y = 0;
    bool cut = false;
    laid->main->beginLayout();
    for (;;) {
        QTextLine line = laid->main->createLine();
        if (!line.isValid()) {
            // The prefix ran out before the limit (zero-width characters): what follows is cut.
            if (truncated && laid->mainLines > 0)
                cut = true;
            break;
        }
        if (m_maxLines > 0 && laid->mainLines == m_maxLines) {
            cut = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        laid->natural = qMax(laid->natural, line.naturalTextWidth());
        ++laid->mainLines;
    }
    laid->main->endLayout();

    if (cut) {
        // The last allowed line is drawn again as the longest prefix of its own text that still fits
        // on one line together with the ellipsis.
        const QTextLine last = laid->main->lineAt(laid->mainLines - 1);
        // The last line stays in main, only uncounted, so offsetAt can still read where its text
        // starts.
        --laid->mainLines;
        laid->natural = 0;
        for (int i = 0; i < laid->mainLines; ++i)
            laid->natural = qMax(laid->natural, laid->main->lineAt(i).naturalTextWidth());
        laid->tailY = last.y();
        const int start = last.textStart();
        int length = last.textLength();
        while (length > 0 && (shown.at(start + length - 1) == QChar::LineSeparator ||
                              shown.at(start + length - 1).isSpace()))
            --length;

        // Lays out the first keep characters of the line, with trailing spaces removed, plus the
        // ellipsis. The line's formats are shifted to start at 0, so the ellipsis gets the plain
        // font.
        const auto build = [&](int keep) {
            QString text = shown.mid(start, keep);
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            auto layout = std::make_unique<QTextLayout>(text + kEllipsis, m_font);
            QTextOption option = wrapOption();
            layout->setTextOption(option);
            layout->setFormats(slice(m_formats, start, int(text.size())));
            layout->beginLayout();
            QTextLine line = layout->createLine();
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
            const bool fits = !layout->createLine().isValid() && line.naturalTextWidth() <= width;
            layout->endLayout();
            return std::make_pair(std::move(layout), fits);
        };
        // Longest fitting prefix, found by halving; never split a surrogate pair.
        int lo = 0;
        int hi = length;
        // The whole line is tried first. Only when it fails does the search start, with the
        // ellipsis alone as the fallback.
        auto [best, fits] = build(hi);
        if (!fits) {
            best = build(0).first;
            while (lo < hi) {
                // Rounding up keeps mid above lo. Example with length 10: mid 8 fails, so hi is 7;
                // mid 6 fits, so lo is 6; mid 7 fails, so hi is 6, and 6 characters are kept
                // (given 5 fitting).
                int mid = (lo + hi + 1) / 2;
                if (mid < length && shown.at(start + mid).isLowSurrogate())
                    --mid;
                // Stepping back from a low surrogate can bring mid down to lo; then no larger
                // split point is left to test.
                if (mid <= lo)
                    break;
                auto [candidate, ok] = build(mid);
                if (ok) {
                    lo = mid;
                    best = std::move(candidate);
                } else {
                    hi = mid - 1;
                }
            }
        }
        laid->tail = std::move(best);
        const QTextLine tailLine = laid->tail->lineAt(0);
        laid->natural = qMax(laid->natural, tailLine.naturalTextWidth());
        // The tail sits in the slot of the dropped line, and the taller of the two decides the
        // total height.
        y = laid->tailY + qMax(tailLine.height(), last.height());
    }
    laid->height = y;
    // The new layout goes to slot 0 and the previous one moves to slot 1, so the older of the two
    // is freed.
    m_cache[1] = std::move(m_cache[0]);
    m_cache[0] = std::move(laid);
    return *m_cache[0];
}

int WrappedText::height(int width) const
{
    // The small subtraction keeps float noise such as 40.0000001 from rounding up to 41, while
    // 20.5 still becomes 21.
    return qCeil(laidOut(width).height - 1e-6);
}

int WrappedText::naturalWidth(int width) const
{
    return qMin(qMax(1, width), qCeil(laidOut(width).natural - 1e-6));
}

int WrappedText::lineCount(int width) const
{
    const Laid &l = laidOut(width);
    return l.mainLines + (l.tail ? 1 : 0);
}

bool WrappedText::isElided(int width) const
{
    return laidOut(width).tail != nullptr;
}

QStringList WrappedText::shownLines(int width) const
{
    const Laid &l = laidOut(width);
    QStringList lines;
    const QString shown = l.main->text();
    for (int i = 0; i < l.mainLines; ++i) {
        const QTextLine line = l.main->lineAt(i);
        QString text = shown.mid(line.textStart(), line.textLength());
        while (!text.isEmpty() && (text.back() == QChar::LineSeparator))
            text.chop(1);
        lines << text;
    }
    if (l.tail)
        lines << l.tail->text();
    return lines;
}

int WrappedText::offsetAt(const QPointF &pos, int width) const
{
    const Laid &l = laidOut(width);
    if (pos.x() < 0 || pos.y() < 0 || pos.y() >= l.height)
        return -1;
    for (int i = 0; i < l.mainLines; ++i) {
        const QTextLine line = l.main->lineAt(i);
        if (pos.y() < line.y() || pos.y() >= line.y() + line.height())
            continue;
        if (pos.x() > line.naturalTextWidth())
            return -1;
        const int offset = line.xToCursor(pos.x(), QTextLine::CursorOnCharacter);
        // Clamped to the line's own characters, so a hit at its right end never yields the index
        // that starts the next line.
        return qBound(line.textStart(), offset, line.textStart() + qMax(0, line.textLength() - 1));
    }
    if (l.tail) {
        const QTextLine line = l.tail->lineAt(0);
        if (pos.y() < l.tailY || pos.x() > line.naturalTextWidth())
            return -1;
        const int inTail = line.xToCursor(pos.x(), QTextLine::CursorOnCharacter);
        // The ellipsis itself stands for no character.
        if (inTail >= l.tail->text().size() - 1)
            return -1;
        // lineAt(mainLines) is the line that the tail replaced, still in main. Only trailing
        // characters were trimmed, so tail index i is text index start + i.
        const QTextLine last = l.main->lineAt(l.mainLines);
        return last.textStart() + inTail;
    }
    return -1;
}

void WrappedText::draw(QPainter &painter, const QPointF &topLeft, int width) const
{
    const Laid &l = laidOut(width);
    for (int i = 0; i < l.mainLines; ++i)
        l.main->lineAt(i).draw(&painter, topLeft);
    if (l.tail)
        l.tail->lineAt(0).draw(&painter, topLeft + QPointF(0, l.tailY));
}
