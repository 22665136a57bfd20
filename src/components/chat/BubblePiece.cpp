/*
 * Measures any widget for a bubble, asking BubblePiece implementations first and falling back to
 * the size policy and hints, with widths kept within 0 and maxWidth.
 */
#include "components/chat/BubblePiece.h"

#include <QWidget>

int BubbleMeasure::naturalWidth(const QWidget *widget, int maxWidth)
{
    maxWidth = qMax(0, maxWidth);
    if (const auto *piece = dynamic_cast<const BubblePiece *>(widget))
        return qBound(0, piece->naturalWidth(maxWidth), maxWidth);
    if (widget->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
        return maxWidth;
    return qBound(0, widget->sizeHint().width(), maxWidth);
}

int BubbleMeasure::height(const QWidget *widget, int width)
{
    if (widget->hasHeightForWidth()) {
        const int h = widget->heightForWidth(width);
        // A negative result means no answer, so the hint is used.
        if (h >= 0)
            return h;
    }
    return qMax(0, widget->sizeHint().height());
}
