#pragma once

#include "components/chat/BubblePiece.h"
#include "components/chat/WrappedText.h"

#include <QStringList>
#include <QWidget>
#include <vector>

// The reactions under a bubble: the stored text split at every ",", each piece shown on its own
// (an emoji added twice is shown twice), side by side and wrapping onto more lines, in a small
// rounded box of the card colour. The soft shadow around the box is painted by the bubble row.
class ReactionsBox : public QWidget, public BubblePiece
{
    Q_OBJECT
public:
    static constexpr int Radius = 12;
    static constexpr int PaddingX = 8;
    static constexpr int PaddingY = 4;
    static constexpr int Gap = 4;

    explicit ReactionsBox(const QString &reactions, QWidget *parent = nullptr);

    static QStringList split(const QString &reactions);
    QStringList pieces() const;

    int naturalWidth(int maxWidth) const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Placed
    {
        int piece;
        QPoint at;
    };
    // Where each piece goes inside a box of this width, and the box's height.
    QList<Placed> place(int width, int *height) const;

    std::vector<WrappedText> m_pieces;
    QList<QSize> m_sizes;
};
