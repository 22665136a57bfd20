/*
 * Stateless painting helpers for the media cards. Each helper that draws saves the painter first
 * and restores it afterwards, so the caller's pen, brush, font and clip stay as they were.
 * fittedRect places a picture in a box; drawImage and drawImageInPath paint the result with a
 * textured brush scaled onto that rectangle. layoutText measures when the painter is null and
 * draws otherwise, using the same line breaks either way, so a measured height matches the drawn
 * text. drawSpinner takes its angle from SpinnerTicker, which every spinner shares.
 */
#include "components/media/MediaPaint.h"

#include "components/media/SpinnerTicker.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtMath>

namespace MediaPaint {

QRectF fittedRect(const QSizeF &imageSize, const QRectF &box, bool cover)
{
    // An empty image size or box returns the box itself, which also avoids dividing by zero.
    if (imageSize.isEmpty() || box.isEmpty())
        return box;
    const qreal sx = box.width() / imageSize.width();
    const qreal sy = box.height() / imageSize.height();
    // For example, a 400x200 image in a 100x100 box gives sx 0.25 and sy 0.5. Cover takes 0.5,
    // giving 200x100 that overflows 50 on each side; contain takes 0.25, giving 100x50 with 25
    // free above and below.
    const qreal scale = cover ? qMax(sx, sy) : qMin(sx, sy);
    const QSizeF size = imageSize * scale;
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

void drawImage(QPainter &painter, const QImage &image, const QRectF &box, bool cover, qreal radius)
{
    if (image.isNull() || box.isEmpty())
        return;
    const QRectF target = fittedRect(image.size(), box, cover);
    // The visible part: for contain it is the whole target, for cover it is the box.
    const QRectF shown = target.intersected(box);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (radius <= 0) {
        // IntersectClip keeps any clip the caller already set.
        painter.setClipRect(shown, Qt::IntersectClip);
        painter.drawImage(target, image);
    } else {
        // A textured brush gives the rounded corners a smooth edge, which a clip path would not.
        QBrush brush(image);
        QTransform transform;
        transform.translate(target.x(), target.y());
        // The brush texture starts at the origin in image pixels, so it is moved to the target's
        // corner and scaled by target size over image size; a 400-wide image in a 200-wide target
        // scales by 0.5.
        transform.scale(target.width() / image.width(), target.height() / image.height());
        brush.setTransform(transform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        // Drawing the visible rectangle rather than the target keeps a cover picture's overflow
        // out of sight.
        painter.drawRoundedRect(shown, radius, radius);
    }
    painter.restore();
}

void drawImageInPath(QPainter &painter, const QImage &image, const QRectF &box, bool cover,
                     const QPainterPath &clip)
{
    if (image.isNull() || box.isEmpty())
        return;
    const QRectF target = fittedRect(image.size(), box, cover);
    QBrush brush(image);
    QTransform transform;
    transform.translate(target.x(), target.y());
    transform.scale(target.width() / image.width(), target.height() / image.height());
    brush.setTransform(transform);
    QPainterPath shown;
    shown.addRect(target.intersected(box));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    // The shape is cut to the picture's visible part, so with contain the parts of the clip
    // outside the picture stay unpainted.
    painter.drawPath(clip.intersected(shown));
    painter.restore();
}

QPainterPath topRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath rounded;
    // The rounded rectangle is made taller by the radius, and the cut back to rect removes its
    // rounded bottom corners. For a 100x50 rect with radius 16, the rounded rect is 100x66 and
    // everything from y 50 to 66 is cut away.
    rounded.addRoundedRect(rect.adjusted(0, 0, 0, radius), radius, radius);
    QPainterPath cut;
    cut.addRect(rect);
    return rounded.intersected(cut);
}

int layoutText(QPainter *painter, const QPointF &topLeft, qreal width, const QString &text, const QFont &font,
               const QColor &color, int maxLines)
{
    // Empty text or no width takes no height and draws nothing.
    if (text.isEmpty() || width <= 0)
        return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    // Long words with no break point are split anywhere rather than overflowing the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const QFontMetricsF metrics(font);
    qreal y = 0;
    qreal lastHeight = 0;
    int lines = 0;
    QString cutLast;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        ++lines;
        lastHeight = line.height();
        // The cut applies only when text remains after the last allowed line; text that ends
        // exactly on that line is drawn normally.
        if (maxLines > 0 && lines == maxLines && line.textStart() + line.textLength() < text.size()) {
            // The last allowed line carries the rest of the text, cut with an ellipsis.
            cutLast = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            y += lastHeight;
            break;
        }
        y += lastHeight;
    }
    layout.endLayout();
    if (painter) {
        painter->save();
        painter->setPen(color);
        painter->setFont(font);
        // Without a cut, every laid-out line is drawn; with a cut, every line but the last is
        // drawn, and cutLast stands in for the last.
        const int full = cutLast.isNull() ? layout.lineCount() : lines - 1;
        for (int i = 0; i < full; ++i)
            layout.lineAt(i).draw(painter, topLeft);
        if (!cutLast.isNull()) {
            // y already includes the last line, so that line's top is y minus its height.
            const QRectF last(topLeft.x(), topLeft.y() + y - lastHeight, width, lastHeight);
            painter->drawText(last, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cutLast);
        }
        painter->restore();
    }
    // For example, three lines of 17.5 give y = 52.5, which is returned as 53.
    return qCeil(y);
}

void drawSpinner(QPainter &painter, const QRectF &rect, const QColor &color, qreal strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = strokeWidth / 2;
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, and positive angles turn counterclockwise;
    // negating the angle makes the 270-degree arc turn clockwise as the angle grows. The
    // half-stroke inset keeps the stroke inside rect.
    painter.drawArc(rect.adjusted(inset, inset, -inset, -inset), -SpinnerTicker::angle() * 16, 270 * 16);
    painter.restore();
}

void drawYoutubeLogo(QPainter &painter, const QPointF &center, qreal width)
{
    // Everything scales with width. For width 40, the box is 40x28 with a corner radius of 28 *
    // 0.28 = 7.84, and the triangle has size t = 28 * 0.42 = 11.76.
    const qreal height = width * 0.7;
    const QRectF body(center.x() - width / 2, center.y() - height / 2, width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(YoutubeRed);
    painter.drawRoundedRect(body, height * 0.28, height * 0.28);
    const qreal t = height * 0.42;
    QPainterPath play;
    // The triangle is t tall and 0.9t wide, running from 0.38t left of the centre to its tip 0.52t
    // right of it.
    play.moveTo(center.x() - t * 0.38, center.y() - t / 2);
    play.lineTo(center.x() + t * 0.52, center.y());
    play.lineTo(center.x() - t * 0.38, center.y() + t / 2);
    play.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(play);
    painter.restore();
}

} // namespace MediaPaint
