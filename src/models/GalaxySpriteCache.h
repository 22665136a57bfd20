#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>

// Pictures the galaxy redraws on every frame and that cost a Gaussian blur to make: the blurred
// disc of a room that lies too near or too far to be sharp, and the two soft shadows of a label.
// The ambient turn only moves them, so each is made once per size and reused until the cache is
// full (then it starts over). One cache serves all painters of the process (a painter lives for
// one frame).
class GalaxySpriteCache
{
public:
    // A label's pictures. The blurred ones are drawn with their top-left at the text's top-left
    // minus `margin` (before any shadow offset).
    struct Label
    {
        QFont font;
        double width = 0;
        double ascent = 0;
        double margin = 0;
        QImage shadow; // black text blurred for a blur radius of 4
        QImage glow;   // amber text blurred for a blur radius of 8
    };

    static constexpr int MaxEntries = 512;

    static GalaxySpriteCache &shared();

    // The typeface of the labels (Outfit); the app puts its bundled font here.
    void setFontFactory(std::function<QFont(qreal pixelSize, int weight)> factory);
    QFont font(qreal pixelSize, int weight) const;

    // An opaque disc of `radius` in `color`, blurred with `sigma` (logical pixels), centred in the
    // image, drawn for a device pixel ratio of `dpr`.
    const QImage &blurredDisc(double radius, double sigma, const QColor &color, double dpr);
    const Label &label(const QString &text, double pixelSize, int weight, double dpr);

    int size() const { return int(m_discs.size() + m_labels.size()); }
    void clear();

private:
    void makeRoom();

    std::function<QFont(qreal, int)> m_fontFactory;
    QHash<QString, QImage> m_discs;
    QHash<QString, Label> m_labels;
};
