/*
 * Draws Material Icons ligatures as text. draw paints the name in the icon font sized to the
 * rect's height. pixmap renders it into a transparent square at a given pixel ratio, and icon
 * bundles 1x and 2x pixmaps into a QIcon.
 */
#include "ui/Icons.h"

#include "ui/Fonts.h"

#include <QPainter>
#include <QPixmap>

void Icons::draw(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    painter.save();
    painter.setFont(Fonts::icons(rect.height()));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

QPixmap Icons::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // The backing store is scaled by the ratio while painting uses logical units. For example,
    // size 24 at ratio 2.0 gives a 48 px pixmap drawn in a 24-unit rect.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, QRectF(0, 0, size, size), name, color);
    return pm;
}

QIcon Icons::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}
