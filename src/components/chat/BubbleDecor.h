#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>

class QPainter;

// The drawn parts of a bubble row that are not widgets: the bubble's outline and soft shadows.
namespace BubbleDecor {

// A rectangle rounded by radius at every corner except the square bottom-right one.
QPainterPath bubbleShape(const QRectF &rect, qreal radius);

// A shadow picture kept between paints while the box, colour and blur stay the same.
struct ShadowCache
{
    QSize size;
    QColor color;
    qreal blur = 0;
    QImage image;
};

// Paints the shape (which lies within box) blurred as a shadow of the given "blur radius" in the
// given colour, at the painter's current position.
void paintShadow(QPainter &painter, const QRect &box, const QPainterPath &shape, const QColor &color,
                 qreal blurRadius, qreal devicePixelRatio, ShadowCache &cache);

} // namespace BubbleDecor
