#pragma once

#include <QColor>
#include <QList>
#include <QPlainTextEdit>

// A long text to read and select from (the full text of an item, the selection dialog): read-only,
// wrapped, scrolling, laid out only where it is looked at, so a memo of thousands of lines opens at
// once. A line longer than ChunkLength is shown as several blocks (it wraps the same way); copying
// maps the selection back to the text as stored, so no break is added. As tall as its text up to
// maxHeight, scrolling beyond.
class PlainTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int ChunkLength = 2000;
    // Texts longer than this are not measured: they take maxHeight.
    static constexpr int MeasureLimit = 20000;

    PlainTextView(const QString &text, const QFont &font, const QColor &color, int maxHeight,
                  QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The selected part of the stored text.
    QString selectedText() const;
    int maxHeight() const { return m_maxHeight; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    int storedOffset(int position) const;

    QString m_text;
    QList<int> m_blockStarts; // where each block of the document begins in m_text
    int m_maxHeight;
};
