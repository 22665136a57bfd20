#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

// One frame of the glowing window edge: a faint amber line around the window and a light with a
// soft halo that sits at a point of the edge given by `progress` (0..1 = one clockwise turn,
// starting at the middle of the left edge). A plain value, built anew for every frame.
class BorderPainter
{
public:
    BorderPainter(double progress, bool isDark);

    double progress() const { return m_progress; }
    bool isDark() const { return m_isDark; }

    void paint(QPainter &painter, QSizeF size) const;

    // Only the position of the light changes between frames, so only a different progress needs
    // a new frame.
    bool shouldRepaint(const BorderPainter &old) const { return m_progress != old.m_progress; }

    // The parts of a canvas of `size` that the light and its halo touch at this progress
    // (at most three, one per edge strip they reach). Everything else looks the same in every frame,
    // so a widget only needs to repaint these areas of the previous and the current frame.
    QList<QRectF> litRects(QSizeF size) const;

    static constexpr double Inset = 1.0;
    static constexpr double BaseWidth = 1.5;
    static constexpr double LightWidth = 3.5;
    static constexpr double GlowSigma = 8.0;
    // How far from the window edge the halo still leaves a visible trace (beyond 3.5 sigma its
    // alpha is below a tenth of one 8-bit step).
    static constexpr int BandWidth = 31;

    static QColor amber() { return QColor(0xFF, 0xC1, 0x07); }
    QColor glowColour() const;

private:
    double m_progress;
    bool m_isDark;
};
