/*
 * Shows a stored text as document blocks. Each newline starts a block, and any line longer than
 * ChunkLength is cut into more blocks, with m_blockStarts recording where each block begins in the
 * stored text. storedOffset maps a document position back through that table, so selectedText and
 * the copy or drag data give the original characters without the inserted breaks. heightForWidth
 * measures the stored text with font metrics, skips this for texts over MeasureLimit, and caps the
 * result at maxHeight.
 */
#include "components/chat/PlainTextView.h"

#include <QFontMetrics>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {
// The width at which sizeHint asks for a height.
constexpr int kMeasureWidth = 320;

// Where to end a piece of a long line: after a blank near the chunk's end when there is one, never
// inside a surrogate pair.
int pieceEnd(const QString &text, int from, int lineEnd)
{
    // With ChunkLength 2000, a 5000-character line starting at 0 first checks characters 1999 down
    // to 1800 for a blank. A space at 1950 gives 1951, so the space stays on the first piece. With
    // no blank the cut is at 2000, or at 1999 when character 2000 is the low half of a surrogate
    // pair.
    int end = from + PlainTextView::ChunkLength;
    if (end >= lineEnd)
        return lineEnd;
    for (int i = end; i > end - 200; --i) {
        if (text.at(i - 1).isSpace())
            return i;
    }
    if (text.at(end).isLowSurrogate())
        --end;
    return end;
}
} // namespace

PlainTextView::PlainTextView(const QString &text, const QFont &font, const QColor &color, int maxHeight,
                             QWidget *parent)
    : QPlainTextEdit(parent), m_text(text), m_maxHeight(qMax(1, maxHeight))
{
    QString shown;
    // Leaves room for one inserted newline per chunk on top of the text itself.
    shown.reserve(text.size() + text.size() / ChunkLength + 1);
    int lineStart = 0;
    while (true) {
        int lineEnd = int(text.indexOf(QLatin1Char('\n'), lineStart));
        const bool last = lineEnd < 0;
        if (last)
            lineEnd = int(text.size());
        int from = lineStart;
        // A do-while loop, so an empty line still gets its own block; "a\n\nb" gives block starts
        // 0, 2 and 3.
        do {
            const int to = pieceEnd(text, from, lineEnd);
            // A newline goes before every block except the first, whether it replaces a stored
            // newline or marks a chunk cut; storedOffset relies on this one-block-per-entry
            // layout.
            if (!m_blockStarts.isEmpty())
                shown += QLatin1Char('\n');
            m_blockStarts << from;
            shown += QStringView(text).mid(from, to - from);
            from = to;
        } while (from < lineEnd);
        if (last)
            break;
        lineStart = lineEnd + 1;
    }

    setFont(font);
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    // The app's style sheet stops palette inheritance, so the view carries its colours itself.
    setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: transparent; border: none; }")
                      .arg(color.name(QColor::HexArgb)));
    viewport()->setAutoFillBackground(false);
    setPlainText(shown);
    // The height-for-width policy makes layouts call heightForWidth instead of using a fixed
    // height.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumHeight(m_maxHeight);
}

int PlainTextView::storedOffset(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    // A position past the last block falls back to the last block.
    const int number = block.isValid() ? block.blockNumber() : int(m_blockStarts.size()) - 1;
    if (number < 0 || number >= m_blockStarts.size())
        return int(m_text.size());
    // Clamped so a position at the very end of a block never points past the stored text.
    return qMin(int(m_text.size()), m_blockStarts.at(number) + (position - block.position()));
}

QString PlainTextView::selectedText() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QString();
    const int from = storedOffset(cursor.selectionStart());
    const int to = storedOffset(cursor.selectionEnd());
    // Both ends are mapped into the stored text, so a selection across a chunk cut comes back
    // without the inserted newline.
    return m_text.mid(from, to - from);
}

QMimeData *PlainTextView::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(selectedText());
    return data;
}

int PlainTextView::heightForWidth(int width) const
{
    // Very long texts take maxHeight without being measured.
    if (m_text.size() > MeasureLimit)
        return m_maxHeight;
    // The width left after the frame on both sides, never below 1.
    const int inner = qMax(1, width - 2 * frameWidth());
    const QFontMetrics metrics(font());
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, inner, 1 << 24), Qt::TextWordWrap | Qt::TextWrapAnywhere, m_text);
    // A line's worth of slack: the view's own layout rounds line heights up.
    const int height = needed.height() + 2 * frameWidth() + metrics.height() / 2;
    return qMin(height, m_maxHeight);
}

QSize PlainTextView::sizeHint() const
{
    return QSize(kMeasureWidth, heightForWidth(kMeasureWidth));
}

QSize PlainTextView::minimumSizeHint() const
{
    // One line of the font in height, but never more than maxHeight.
    return QSize(80, qMin(fontMetrics().height(), m_maxHeight));
}
