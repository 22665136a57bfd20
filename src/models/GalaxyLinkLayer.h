#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>

class QPainter;

// The faint links between rooms, drawn with an antialiased line of our own into one layer that is
// then laid over the frame in a single image draw. QPainter would rasterise every link as its own
// fill and split each over the raster engine's thread pool; with a thousand links a frame, the
// hand-offs alone cost more than a frame's budget. The layer is kept between frames and only the
// part drawn last time is cleared.
class GalaxyLinkLayer
{
public:
    // Starts a frame of `logical` size at `dpr` device pixels per logical one.
    void begin(const QSize &logical, double dpr);
    // One line `width` logical pixels wide in `color` at `alpha` (0..255), end points in logical pixels.
    void addLine(QPointF from, QPointF to, const QColor &color, int alpha, double width);
    // Lays what was drawn since begin() over the painter's device.
    void paintOnto(QPainter &painter) const;

    const QImage &image() const { return m_image; }
    QRect drawnRect() const { return m_drawn; }

private:
    void plot(int x, int y, float coverage);

    QImage m_image;
    double m_dpr = 1;
    QRect m_drawn;
    // The colour of the line being drawn, premultiplied, as floats.
    float m_r = 0, m_g = 0, m_b = 0, m_a = 0;
};
