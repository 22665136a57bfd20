#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

// Icons of the Material Icons font, named by their ligature ("home", "search", "star", ...).
class Icons
{
public:
    // Draws the icon centred in rect, sized to its height.
    static void draw(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
};
