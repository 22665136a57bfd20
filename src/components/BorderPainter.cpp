#include "components/BorderPainter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// How a frame is drawn. The look is: a base line around the window, then a light (a stroke coloured
// by a sweep around the centre, turned by progress) and its halo (the same, blurred). Both the light
// and the halo are "sweep opacity at the pixel's angle × coverage of the pixel", and everything but
// the sweep's turn is the same in every frame of a window size. So the coverages and each pixel's
// angle are computed once per size, and a frame only reads and multiplies, for the pixels near the
// light: no per-frame blur, no arc tangent per pixel, no full-window work.

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Stop
{
    double position;
    double opacity;
};
// The light covers a fifth of the turn, centred half a turn from where the sweep starts. Positions
// count clockwise on screen (y points down) from the +x axis, and the sweep is turned clockwise by
// progress of a full turn, so the light starts on the left edge and travels clockwise.
constexpr std::array<Stop, 5> kLightStops{{{0.40, 0.0}, {0.45, 0.8}, {0.50, 1.0}, {0.55, 0.8}, {0.60, 0.0}}};
constexpr std::array<Stop, 5> kHaloStops{{{0.40, 0.0}, {0.45, 0.6}, {0.50, 0.8}, {0.55, 0.6}, {0.60, 0.0}}};
constexpr double kLitFrom = kLightStops.front().position;
constexpr double kLitTo = kLightStops.back().position;

// Qt hands blends of more than about a hundred rows to its thread pool; for strips a few pixels wide
// waking the threads costs more than the blend, so images are composed a few dozen rows at a time.
constexpr int kRowsPerBlend = 48;

// Canvas direction of a clockwise screen angle.
QPointF direction(double radians)
{
    return {std::cos(radians), std::sin(radians)};
}

// Clips a convex polygon to an axis-aligned rectangle (Sutherland-Hodgman, one edge at a time).
QPolygonF clipToRect(const QPolygonF &polygon, const QRectF &r)
{
    using Distance = double (*)(const QPointF &, const QRectF &);
    const std::array<Distance, 4> inside{
        [](const QPointF &p, const QRectF &r) { return p.x() - r.left(); },
        [](const QPointF &p, const QRectF &r) { return r.right() - p.x(); },
        [](const QPointF &p, const QRectF &r) { return p.y() - r.top(); },
        [](const QPointF &p, const QRectF &r) { return r.bottom() - p.y(); },
    };
    QPolygonF current = polygon;
    for (Distance distance : inside) {
        if (current.isEmpty())
            break;
        QPolygonF next;
        for (qsizetype i = 0; i < current.size(); ++i) {
            const QPointF p = current[i];
            const QPointF q = current[(i + 1) % current.size()];
            const double dp = distance(p, r);
            const double dq = distance(q, r);
            if (dp >= 0)
                next << p;
            if ((dp >= 0) != (dq >= 0))
                next << p + (q - p) * (dp / (dp - dq));
        }
        current = next;
    }
    return current;
}

// The band along the window edge split into four strips that do not overlap (the top and bottom
// strips own the corners), so compositing one strip never blends over another.
std::array<QRect, 4> edgeStrips(QSize size, int band)
{
    const int w = size.width();
    const int h = size.height();
    const int across = qMin(band, h / 2);
    const int down = qMin(band, w / 2);
    return {QRect(0, 0, w, across), QRect(0, h - across, w, across), QRect(0, across, down, h - 2 * across),
            QRect(w - down, across, down, h - 2 * across)};
}

struct LitArea
{
    size_t strip;
    QRectF bounds;
};

// Where the lit part of the sweep meets each edge strip. The lit part is a wedge from the centre;
// its far side is a polyline far enough out that its chords stay outside the canvas.
std::vector<LitArea> litAreas(QSizeF size, double progress)
{
    std::vector<LitArea> out;
    const QSize canvas = size.toSize();
    if (canvas.isEmpty())
        return out;
    const QPointF centre(size.width() / 2, size.height() / 2);
    const double turn = 2 * kPi;
    const double from = turn * (progress + kLitFrom);
    const double to = turn * (progress + kLitTo);
    const int steps = 4;
    const double reach = 2 * (size.width() + size.height()) + 1;
    QPolygonF wedge;
    wedge << centre;
    for (int i = 0; i <= steps; ++i)
        wedge << centre + reach * direction(from + (to - from) * i / steps);
    const std::array<QRect, 4> strips = edgeStrips(canvas, BorderPainter::BandWidth);
    for (size_t k = 0; k < strips.size(); ++k) {
        if (strips[k].isEmpty())
            continue;
        const QPolygonF part = clipToRect(wedge, QRectF(strips[k]));
        if (part.size() < 3)
            continue;
        const QRectF bounds = part.boundingRect();
        if (bounds.width() > 0 && bounds.height() > 0)
            out.push_back({k, bounds});
    }
    return out;
}

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// Per pixel column (or row): the part of a Gaussian of `sigma` centred on the pixel that falls inside
// [from, to] - one axis of a blurred box.
std::vector<double> blurredInterval(int pixels, double from, double to, double sigma)
{
    std::vector<double> out(size_t(qMax(0, pixels)), 0.0);
    if (to <= from)
        return out;
    for (int i = 0; i < pixels; ++i) {
        const double centre = i + 0.5;
        out[size_t(i)] = normalCdf((to - centre) / sigma) - normalCdf((from - centre) / sigma);
    }
    return out;
}

// Per pixel column (or row): how much of the pixel lies inside [from, to] - one axis of a box's
// exact area coverage.
std::vector<double> coveredInterval(int pixels, double from, double to)
{
    std::vector<double> out(size_t(qMax(0, pixels)), 0.0);
    for (int i = 0; i < pixels; ++i)
        out[size_t(i)] = qMax(0.0, qMin(i + 1.0, to) - qMax(double(i), from));
    return out;
}

// A stroke of a square-cornered rectangle is the outer box minus the inner box. Both its area
// coverage and its Gaussian blur are therefore products of per-axis tables.
struct Ring
{
    std::vector<double> outerX, outerY, innerX, innerY;
    double at(int x, int y) const
    {
        return outerX[size_t(x)] * outerY[size_t(y)] - innerX[size_t(x)] * innerY[size_t(y)];
    }
};

// In device pixels: `scale` device pixels per canvas unit.
Ring strokeRing(QSize size, double scale, double width, double sigma)
{
    const double outer = (BorderPainter::Inset - width / 2) * scale;
    const double inner = (BorderPainter::Inset + width / 2) * scale;
    sigma *= scale;
    const int w = size.width();
    const int h = size.height();
    if (sigma > 0)
        return {blurredInterval(w, outer, w - outer, sigma), blurredInterval(h, outer, h - outer, sigma),
                blurredInterval(w, inner, w - inner, sigma), blurredInterval(h, inner, h - inner, sigma)};
    return {coveredInterval(w, outer, w - outer), coveredInterval(h, outer, h - outer),
            coveredInterval(w, inner, w - inner), coveredInterval(h, inner, h - inner)};
}

// The base line's ink lies in the outermost two canvas units; four thin strips that do not overlap.
std::array<QRect, 4> baseStrips(QSize size, double scale)
{
    const int w = size.width();
    const int h = size.height();
    const int t = qMin(qCeil(2 * scale), qMin(w, h) / 2);
    return {QRect(0, 0, w, t), QRect(0, h - t, w, t), QRect(0, t, t, h - 2 * t),
            QRect(w - t, t, t, h - 2 * t)};
}

QRgb premultiplied(const QColor &colour, double alpha)
{
    const int a = qBound(0, qRound(alpha * 255.0), 255);
    return qRgba(colour.red() * a / 255, colour.green() * a / 255, colour.blue() * a / 255, a);
}

// Everything of a frame that depends only on the window size, in device pixels so that the thin
// lines stay sharp on high-density screens.
struct FrameTables
{
    QSize size; // device pixels
    double scale = 1;
    // The band of the light and halo.
    std::array<QRect, 4> strips;
    std::array<std::vector<float>, 4> turn;  // clockwise angle of the pixel centre, in turns
    std::array<std::vector<float>, 4> light; // area coverage of the light's stroke
    std::array<std::vector<float>, 4> halo;  // the light's stroke after the Gaussian blur
    std::array<QImage, 4> layer;             // scratch for one frame's light and halo
    // The base line, ready to compose, for the dark and the light look.
    std::array<QRect, 4> baseRects;
    std::array<std::array<QImage, 4>, 2> base;
};

FrameTables buildTables(QSize size, double scale)
{
    FrameTables t;
    t.size = size;
    t.scale = scale;
    t.strips = edgeStrips(size, qCeil(BorderPainter::BandWidth * scale));
    const Ring light = strokeRing(size, scale, BorderPainter::LightWidth, 0);
    const Ring halo = strokeRing(size, scale, BorderPainter::LightWidth, BorderPainter::GlowSigma);
    const double cx = size.width() / 2.0;
    const double cy = size.height() / 2.0;
    for (size_t k = 0; k < t.strips.size(); ++k) {
        const QRect strip = t.strips[k];
        if (strip.isEmpty())
            continue;
        const size_t count = size_t(strip.width()) * size_t(strip.height());
        t.turn[k].resize(count);
        t.light[k].resize(count);
        t.halo[k].resize(count);
        size_t i = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            for (int x = strip.left(); x <= strip.right(); ++x, ++i) {
                // y points down, so atan2 counts clockwise on screen.
                const double angle = std::atan2(y + 0.5 - cy, x + 0.5 - cx) / (2 * kPi);
                t.turn[k][i] = float(angle < 0 ? angle + 1 : angle);
                t.light[k][i] = float(light.at(x, y));
                t.halo[k][i] = float(halo.at(x, y));
            }
        }
        t.layer[k] = QImage(strip.size(), QImage::Format_ARGB32_Premultiplied);
        t.layer[k].setDevicePixelRatio(scale);
    }

    const Ring base = strokeRing(size, scale, BorderPainter::BaseWidth, 0);
    t.baseRects = baseStrips(size, scale);
    for (int dark = 0; dark < 2; ++dark) {
        const QColor amber = BorderPainter::amber();
        const double opacity = dark ? 0.35 : 0.40;
        for (size_t k = 0; k < t.baseRects.size(); ++k) {
            const QRect r = t.baseRects[k];
            if (r.isEmpty())
                continue;
            QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y - r.top()));
                for (int x = r.left(); x <= r.right(); ++x)
                    line[x - r.left()] = premultiplied(amber, opacity * base.at(x, y));
            }
            image.setDevicePixelRatio(scale);
            t.base[size_t(dark)][k] = image;
        }
    }
    return t;
}

// One or two sizes are in use at once (the window, now and then a screenshot); the tables of a
// 430 x 900 window take about a megabyte, so only the last two are kept.
FrameTables &frameTables(QSize size, double scale)
{
    static std::vector<FrameTables> cache;
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].size == size && cache[i].scale == scale) {
            if (i != 0)
                std::swap(cache[0], cache[i]);
            return cache[0];
        }
    }
    if (cache.size() >= 2)
        cache.pop_back();
    cache.insert(cache.begin(), buildTables(size, scale));
    return cache[0];
}

// `target` and `imageOrigin` in device pixels; the image carries the device pixel ratio, so each
// device pixel lands on one device pixel.
void compose(QPainter &painter, const QRect &target, const QImage &image, const QPoint &imageOrigin)
{
    const double scale = image.devicePixelRatio();
    for (int top = target.top(); top <= target.bottom(); top += kRowsPerBlend) {
        const QRect rows(target.left(), top, target.width(), qMin(kRowsPerBlend, target.bottom() - top + 1));
        painter.drawImage(QPointF(rows.topLeft()) / scale, image, QRectF(rows.translated(-imageOrigin)));
    }
}

// Both sweeps are symmetric around the middle of the turn: a peak at 0.50, a knee at ±0.05 and nothing
// beyond ±0.10, steeper outside the knee than inside. So a sweep is the lower of two lines in the
// distance from the middle (clamped at 0): a few arithmetic operations per pixel, no branches.
struct SweepShape
{
    float peak, innerSlope, outerBase, outerSlope;
    explicit SweepShape(const std::array<Stop, 5> &stops)
    {
        const double mid = stops[2].position;
        const double knee = stops[3].position - mid;
        const double end = stops[4].position - mid;
        peak = float(stops[2].opacity);
        innerSlope = float((stops[2].opacity - stops[3].opacity) / knee);
        outerSlope = float(stops[3].opacity / (end - knee));
        outerBase = float(stops[3].opacity * end / (end - knee));
    }
    float at(float fromMiddle) const
    {
        return std::max(0.0f, std::min(peak - innerSlope * fromMiddle, outerBase - outerSlope * fromMiddle));
    }
};

// The light over the base line and the halo over the light, both in the glow colour, for the
// pixels of the lit areas.
void paintLight(QPainter &painter, FrameTables &t, double progress, const QColor &colour,
                const std::vector<LitArea> &lit)
{
    static const SweepShape lightSweep(kLightStops);
    static const SweepShape haloSweep(kHaloStops);
    // Channels scaled so that (channel * alpha) >> 16 is channel * alpha / 255, rounded.
    const uint red = uint(colour.red()) * 257, green = uint(colour.green()) * 257,
               blue = uint(colour.blue()) * 257;
    const float shift = float(progress - std::floor(progress));
    for (const LitArea &area : lit) {
        const size_t k = area.strip;
        const QRect strip = t.strips[k];
        const QRectF bounds(area.bounds.topLeft() * t.scale, area.bounds.size() * t.scale);
        const QRect target = bounds.toAlignedRect() & strip;
        if (target.isEmpty())
            continue;
        for (int y = target.top(); y <= target.bottom(); ++y) {
            const size_t row = size_t(y - strip.top()) * size_t(strip.width()) - size_t(strip.left());
            const float *turn = t.turn[k].data() + row;
            const float *lightCover = t.light[k].data() + row;
            const float *haloCover = t.halo[k].data() + row;
            auto *out = reinterpret_cast<QRgb *>(t.layer[k].scanLine(y - strip.top())) - strip.left();
            for (int x = target.left(); x <= target.right(); ++x) {
                float at = turn[x] - shift;
                at += at < 0 ? 1.0f : 0.0f;
                const float fromMiddle = std::fabs(at - 0.5f);
                const float light = lightSweep.at(fromMiddle) * lightCover[x];
                const float halo = haloSweep.at(fromMiddle) * haloCover[x];
                const uint a = uint((halo + light * (1 - halo)) * 255.0f + 0.5f);
                out[x] = (a << 24) | (((red * a + 0x8000) >> 16) << 16) |
                         (((green * a + 0x8000) >> 16) << 8) | ((blue * a + 0x8000) >> 16);
            }
        }
        compose(painter, target, t.layer[k], strip.topLeft());
    }
}
} // namespace

BorderPainter::BorderPainter(double progress, bool isDark) : m_progress(progress), m_isDark(isDark) {}

QColor BorderPainter::glowColour() const
{
    return m_isDark ? QColor(0xFF, 0xFF, 0x00) : amber();
}

QList<QRectF> BorderPainter::litRects(QSizeF size) const
{
    QList<QRectF> out;
    for (const LitArea &area : litAreas(size, m_progress))
        out << area.bounds;
    return out;
}

void BorderPainter::paint(QPainter &painter, QSizeF size) const
{
    const QSize canvas = size.toSize();
    if (canvas.width() <= 2 * Inset || canvas.height() <= 2 * Inset)
        return;
    // The engine's device is where the pixels go (a widget may be painted into a screenshot image).
    const QPaintDevice *device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const double scale = device ? qMax(1.0, device->devicePixelRatioF()) : 1.0;
    FrameTables &tables = frameTables((QSizeF(canvas) * scale).toSize(), scale);
    // Drawn piece by piece: outside the area being repainted a piece costs only a clip test.
    const std::array<QImage, 4> &base = tables.base[m_isDark ? 1 : 0];
    for (size_t k = 0; k < base.size(); ++k) {
        if (!tables.baseRects[k].isEmpty())
            compose(painter, tables.baseRects[k], base[k], tables.baseRects[k].topLeft());
    }
    paintLight(painter, tables, m_progress, glowColour(), litAreas(size, m_progress));
}
