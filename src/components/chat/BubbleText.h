#pragma once

#include "components/chat/BubblePiece.h"
#include "components/chat/WrappedText.h"

#include <QColor>
#include <QWidget>

// A bubble's text: wrapped, optionally limited to a number of lines with an ellipsis, optionally
// with highlighted ranges. The colour follows the theme's large body colour unless a fixed colour
// is given.
class BubbleText : public QWidget, public BubblePiece
{
    Q_OBJECT
public:
    BubbleText(const QString &text, const QFont &font, const QColor &fixedColor,
               const QList<QTextLayout::FormatRange> &formats, int maxLines, QWidget *parent = nullptr);

    QString text() const { return m_text.text(); }
    const WrappedText &wrapped() const { return m_text; }
    QColor textColor() const;

    int naturalWidth(int maxWidth) const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WrappedText m_text;
    QColor m_fixedColor;
};
