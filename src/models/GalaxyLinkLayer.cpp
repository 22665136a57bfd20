/*
 * Draws link lines into a kept premultiplied ARGB image with its own antialiased line routine,
 * then copies only the touched rectangle onto a painter. A frame runs begin(), then any number of
 * addLine() calls, then paintOnto(). addLine() stores the line's colour in m_r..m_a, clips the
 * segment, walks along it and calls plot() for each pixel, and grows m_drawn. begin() clears only
 * m_drawn on the next frame, and paintOnto() uses it as the source rectangle.
 */
#include "models/GalaxyLinkLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Liang-Barsky: cuts the segment to the box; false when nothing of it is inside.
bool clipToBox(double &x0, double &y0, double &x1, double &y1, double left, double top, double right,
               double bottom)
{
    // t0 and t1 bound the part of the segment still inside the box; an edge the line enters
    // through raises t0 and an edge it leaves through lowers t1.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // A zero p means the segment runs parallel to that edge: it is wholly outside when its
        // start lies beyond the edge (q < 0), otherwise this edge cuts nothing.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The end is moved before the start because both use the unclipped x0 and y0. Example: x0 =
    // -3, dx = 10 against left = -1 gives t0 = 0.2, so the start becomes -1.
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = x0 + t0 * dx;
    y0 = y0 + t0 * dy;
    return true;
}
} // namespace

void GalaxyLinkLayer::begin(const QSize &logical, double dpr)
{
    // The device size rounds up, e.g. 101 logical pixels at dpr 1.5 give ceil(151.5) = 152.
    const QSize px(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)));
    // A new size or ratio needs a new image filled transparent; otherwise only the rectangle drawn
    // last frame is zeroed, row by row, so the rest of the image is never touched.
    if (m_image.size() != px || m_dpr != dpr) {
        m_image = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        m_dpr = dpr;
    } else if (!m_drawn.isEmpty()) {
        const int bytes = m_drawn.width() * 4;
        for (int y = m_drawn.top(); y <= m_drawn.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(m_image.scanLine(y)) + m_drawn.left(), bytes / 4, QRgb(0));
    }
    // Starts the frame with nothing drawn, so paintOnto() before any addLine() draws nothing.
    m_drawn = QRect();
}

void GalaxyLinkLayer::plot(int x, int y, float coverage)
{
    // Pixels off the image and non-positive coverage are dropped, which lets addLine() plot the
    // neighbour past an edge row without checking.
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height() || coverage <= 0)
        return;
    QRgb &px = reinterpret_cast<QRgb *>(m_image.scanLine(y))[x];
    // Source-over in premultiplied form: dst × (1 − alpha·coverage) + colour·coverage. Example:
    // m_a = 0.3 and coverage 0.5 over an empty pixel give 0.15 × 255 + 0.5 → alpha 38.
    const float keep = 1.0f - m_a * coverage;
    const auto channel = [&](int dst, float src) {
        return std::clamp(int(src * coverage * 255.0f + float(dst) * keep + 0.5f), 0, 255);
    };
    px = qRgba(channel(qRed(px), m_r), channel(qGreen(px), m_g), channel(qBlue(px), m_b),
               channel(qAlpha(px), m_a));
}

void GalaxyLinkLayer::addLine(QPointF from, QPointF to, const QColor &color, int alpha, double width)
{
    // Nothing is drawn for a transparent line, or before begin() has made an image.
    if (alpha <= 0 || m_image.isNull())
        return;
    m_a = float(alpha) / 255.0f;
    m_r = float(color.redF()) * m_a;
    m_g = float(color.greenF()) * m_a;
    m_b = float(color.blueF()) * m_a;
    // A line thinner than a device pixel covers that fraction of the pixels it crosses.
    const float strength = float(std::min(1.0, width * m_dpr));

    // Device pixels, with pixel centres on whole numbers.
    double x0 = from.x() * m_dpr - 0.5, y0 = from.y() * m_dpr - 0.5;
    double x1 = to.x() * m_dpr - 0.5, y1 = to.y() * m_dpr - 0.5;
    // The clip box reaches one pixel past each side (−1 to width or height), so edge-pixel
    // neighbours at the border still get their share, and the loop stays bounded for far-off end
    // points.
    if (!clipToBox(x0, y0, x1, y1, -1, -1, m_image.width(), m_image.height()))
        return;

    // Xiaolin Wu: along the long axis, one step a pixel, sharing each step between the two pixels
    // the line passes between.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    // Swapping makes x the long axis so each step moves exactly one pixel along it; the plot calls
    // below swap the coordinates back.
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    // Walking left to right keeps first ≤ last for the loop.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double dx = x1 - x0;
    // dx is zero only for a single point, since a steep line has a non-zero long axis after the
    // swap; gradient 1 then plots just the one step.
    const double gradient = dx == 0 ? 1.0 : (y1 - y0) / dx;
    const int first = int(std::round(x0));
    const int last = int(std::round(x1));
    // y starts at the line's height at the first whole pixel column, not at x0, because first is
    // x0 rounded.
    double y = y0 + gradient * (first - x0);
    for (int x = first; x <= last; ++x, y += gradient) {
        // The line passes between rows below and below + 1, and each gets the share it is nearer
        // to. Example: y = 4.25 gives 0.75 to row 4 and 0.25 to row 5, both times strength.
        const int below = int(std::floor(y));
        const float upper = float(y - below);
        if (steep) {
            plot(below, x, (1.0f - upper) * strength);
            plot(below + 1, x, upper * strength);
        } else {
            plot(x, below, (1.0f - upper) * strength);
            plot(x, below + 1, upper * strength);
        }
    }
    // The bounding box of the plotted pixels in device pixels, one extra row (or column) on the
    // far side for the below + 1 neighbour, with axes swapped back for steep lines.
    const QRect touched = steep ? QRect(QPoint(int(std::floor(std::min(y0, y1))), first),
                                        QPoint(int(std::ceil(std::max(y0, y1))) + 1, last))
                                : QRect(QPoint(first, int(std::floor(std::min(y0, y1)))),
                                        QPoint(last, int(std::ceil(std::max(y0, y1))) + 1));
    // Clamped to the image, so begin() never clears outside it.
    m_drawn |= touched.intersected(m_image.rect());
}

void GalaxyLinkLayer::paintOnto(QPainter &painter) const
{
    if (m_drawn.isEmpty())
        return;
    // m_drawn is in device pixels; dividing by dpr gives the painter's logical rectangle, so the
    // image lands at one device pixel per image pixel.
    const QRectF target(m_drawn.x() / m_dpr, m_drawn.y() / m_dpr, m_drawn.width() / m_dpr,
                        m_drawn.height() / m_dpr);
    painter.drawImage(target, m_image, QRectF(m_drawn));
}
