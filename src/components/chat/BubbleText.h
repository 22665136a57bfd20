#pragma once

#include "components/chat/BubblePiece.h"
#include "components/chat/WrappedText.h"

#include <QColor>
#include <QWidget>

// A bubble's text: wrapped, optionally limited to a number of lines with an ellipsis, optionally
// with highlighted ranges. The colour follows the theme's large body colour unless a fixed colour
// is given. Web addresses in it are links: underlined (which changes no measure), a pointing hand
// over them, and a tap opens them outside the app. The stored text is untouched.
class BubbleText : public QWidget, public BubblePiece
{
    Q_OBJECT
public:
    BubbleText(const QString &text, const QFont &font, const QColor &fixedColor,
               const QList<QTextLayout::FormatRange> &formats, int maxLines, QWidget *parent = nullptr);

    QString text() const { return m_text.text(); }
    const WrappedText &wrapped() const { return m_text; }
    QColor textColor() const;
    // The addresses shown as links, as ranges of text().
    struct Link
    {
        int start = 0;
        int length = 0;
        QString address;
    };
    const QList<Link> &links() const { return m_links; }
    // The link drawn at a point of the widget, or nullptr.
    const Link *linkAt(const QPoint &pos) const;
    // Addresses further into a text than this are not looked for (nor shown, in a cut bubble).
    static constexpr int LinkScanLimit = 65536;

    int naturalWidth(int maxWidth) const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static QList<Link> findLinks(const QString &text);
    static QList<QTextLayout::FormatRange> withLinks(QList<QTextLayout::FormatRange> formats,
                                                     const QList<Link> &links);

    QList<Link> m_links;
    const Link *m_pressed = nullptr;
    WrappedText m_text;
    QColor m_fixedColor;
};
