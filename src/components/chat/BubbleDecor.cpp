/*
 * Builds the bubble outline and paints blurred shadows for it. paintShadow() draws the shape into
 * a transparent mask padded for the blur and blurs it. It keeps the result in the caller's
 * ShadowCache, so later paints with the same box size, colour, blur and pixel ratio only draw the
 * stored picture.
 */
#include "components/chat/BubbleDecor.h"

#include "utils/GaussianBlur.h"

#include <QPainter>
#include <QtMath>

QPainterPath BubbleDecor::bubbleShape(const QRectF &r, qreal radius)
{
    // Clamped to half the shorter side so the arcs never overlap: a 40×20 rect with radius 16 uses
    // 10.
    radius = qMin(radius, qMin(r.width(), r.height()) / 2.0);
    QPainterPath path;
    path.moveTo(r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    // No arc here: the right edge runs straight into the square bottom-right corner.
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.closeSubpath();
    return path;
}

void BubbleDecor::paintShadow(QPainter &painter, const QRect &box, const QPainterPath &shape,
                              const QColor &color, qreal blurRadius, qreal devicePixelRatio,
                              ShadowCache &cache)
{
    if (box.isEmpty())
        return;
    const qreal sigma = GaussianBlur::sigmaForBlurRadius(blurRadius);
    // Three sigma plus a pixel leaves room for the blur's tail; sigma 4 gives a 13 px margin on
    // each side.
    const int pad = qCeil(3 * sigma) + 1;
    // The shape and the box position are not part of the key; only these values force a new
    // picture.
    if (cache.image.isNull() || cache.size != box.size() || cache.color != color ||
        cache.blur != blurRadius || cache.image.devicePixelRatio() != devicePixelRatio) {
        QImage mask((box.size() + QSize(2 * pad, 2 * pad)) * devicePixelRatio,
                    QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        mask.setDevicePixelRatio(devicePixelRatio);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            // Moves the box's top-left corner to (pad, pad) in the mask.
            p.translate(pad - box.x(), pad - box.y());
            p.fillPath(shape, color);
        }
        // The mask is in device pixels, so sigma is scaled by the ratio to match.
        cache.image = GaussianBlur::blurred(mask, sigma * devicePixelRatio, GaussianBlur::Edge::Transparent);
        cache.size = box.size();
        cache.color = color;
        cache.blur = blurRadius;
    }
    // Offset by pad so the blurred shape lines up with the box again.
    painter.drawImage(box.topLeft() - QPoint(pad, pad), cache.image);
}
