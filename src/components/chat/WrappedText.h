#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

// A paragraph of text wrapped to a width, measured and drawn with QTextLayout, so that the height a
// bubble reports for a width is exactly what it paints at that width. "\n" starts a new line.
// With a line limit, text past the last allowed line is cut and the last line ends in an ellipsis.
// Layouts of the two most recent widths are kept, so measuring and painting lay out once. With a
// line limit only a prefix of the text that the limit could show is laid out, whatever its length.
class WrappedText
{
public:
    WrappedText() = default;
    WrappedText(const QString &text, const QFont &font, const QList<QTextLayout::FormatRange> &formats = {},
                int maxLines = 0);
    WrappedText(WrappedText &&) noexcept;
    WrappedText &operator=(WrappedText &&) noexcept;
    ~WrappedText();

    const QString &text() const { return m_text; }
    const QFont &font() const { return m_font; }

    // Whole pixels, rounded up.
    int height(int width) const;
    // The widest drawn line at this width, rounded up (what a box hugging the text needs).
    int naturalWidth(int width) const;
    int lineCount(int width) const;
    // Whether the line limit cut text away at this width.
    bool isElided(int width) const;
    // The text of the drawn lines as shown at this width (the last one with its ellipsis when cut).
    QStringList shownLines(int width) const;

    // The index in text() of the character drawn at pos (relative to the text's top left), or -1
    // when pos is on no character.
    int offsetAt(const QPointF &pos, int width) const;

    // Draws at topLeft in the painter's pen colour unless a format says otherwise.
    void draw(QPainter &painter, const QPointF &topLeft, int width) const;

private:
    struct Laid;
    const Laid &laidOut(int width) const;

    QString m_text;
    QFont m_font;
    QList<QTextLayout::FormatRange> m_formats;
    int m_maxLines = 0;
    // The two most recent widths: a bubble measures at its widest and then lays out at its own width.
    mutable std::unique_ptr<Laid> m_cache[2];
};
