#pragma once

class QWidget;

// What a bubble asks of the widgets stacked inside it: how wide they want to be when at most
// maxWidth is free (a short text hugs its words, a card may fill the width), and how tall they are
// at a width. Widgets that do not implement this interface are measured by their size hints: an
// expanding horizontal policy fills the width, otherwise the hint's width is used (at most maxWidth);
// the height comes from heightForWidth() when the widget has one, else from the hint.
class BubblePiece
{
public:
    virtual ~BubblePiece() = default;
    virtual int naturalWidth(int maxWidth) const = 0;
};

namespace BubbleMeasure {
int naturalWidth(const QWidget *widget, int maxWidth);
int height(const QWidget *widget, int width);
} // namespace BubbleMeasure
