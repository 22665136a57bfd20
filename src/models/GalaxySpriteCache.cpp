/*
 * Makes and caches blurred sprites: discs keyed by rounded radius, sigma, colour and pixel ratio,
 * and label sprite pairs keyed by font pixel size, weight, ratio and text. Lookups return
 * references into the QHash members. On a miss, makeRoom() may first clear both tables; the sprite
 * is then drawn at device resolution, blurred through GaussianBlur and inserted. The font factory
 * decides the label font, and replacing it drops the label table.
 */
#include "models/GalaxySpriteCache.h"

#include "utils/GaussianBlur.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
constexpr double kShadowBlurRadius = 4;
constexpr double kGlowBlurRadius = 8;
const QColor kAmber(0xFF, 0xC1, 0x07);

QImage blurredText(const QString &text, const QFont &font, double ascent, double width, double height,
                   double margin, const QColor &color, double sigma, double dpr)
{
    // The image holds the text box plus margin on each side in device pixels, so the blur spreads
    // into transparent space.
    const QSize px(int(std::ceil((width + 2 * margin) * dpr)), int(std::ceil((height + 2 * margin) * dpr)));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(color);
        // The baseline sits ascent below the margin, matching the rule that a Label is drawn at
        // the text's top-left minus margin.
        p.drawText(QPointF(margin, margin + ascent), text);
    }
    // Sigma is in logical pixels, so it is scaled to device pixels for the blur; the ratio is set
    // again on the result.
    QImage out = GaussianBlur::blurred(image, sigma * dpr, GaussianBlur::Edge::Transparent);
    out.setDevicePixelRatio(dpr);
    return out;
}
} // namespace

GalaxySpriteCache &GalaxySpriteCache::shared()
{
    // Created on first use, one per process.
    static GalaxySpriteCache cache;
    return cache;
}

void GalaxySpriteCache::setFontFactory(std::function<QFont(qreal, int)> factory)
{
    m_fontFactory = std::move(factory);
    // Labels store their font, so they are dropped when the factory changes; discs do not depend
    // on it.
    m_labels.clear();
}

QFont GalaxySpriteCache::font(qreal pixelSize, int weight) const
{
    if (m_fontFactory)
        return m_fontFactory(pixelSize, weight);
    // Without a factory: Outfit at the pixel size rounded, never below 1.
    QFont f(QStringLiteral("Outfit"));
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

void GalaxySpriteCache::clear()
{
    m_discs.clear();
    m_labels.clear();
}

void GalaxySpriteCache::makeRoom()
{
    // When full, both tables are emptied at once; that also ends every reference handed out
    // earlier, so a sprite must be drawn before the next lookup.
    if (size() >= MaxEntries)
        clear();
}

const QImage &GalaxySpriteCache::blurredDisc(double radius, double sigma, const QColor &color, double dpr)
{
    // Quarter pixels of radius and tenths of sigma are below what the eye tells apart.
    const double r = std::round(radius * 4) / 4;
    const double s = std::round(sigma * 10) / 10;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(r).arg(s).arg(color.rgba()).arg(dpr);
    auto it = m_discs.constFind(key);
    if (it != m_discs.constEnd())
        return *it;
    makeRoom();
    // The margin of 3 sigma plus one pixel leaves room for the blur's tail: r = 10 and s = 2.5
    // give margin 9 and side 38.
    const double margin = std::ceil(3 * s) + 1;
    const double side = 2 * (r + margin);
    const int px = qMax(1, int(std::ceil(side * dpr)));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(side / 2, side / 2), r, r);
    }
    QImage out = GaussianBlur::blurred(image, s * dpr, GaussianBlur::Edge::Transparent);
    out.setDevicePixelRatio(dpr);
    // insert returns an iterator to the stored copy, so the returned reference points into the
    // hash.
    return *m_discs.insert(key, out);
}

const GalaxySpriteCache::Label &GalaxySpriteCache::label(const QString &text, double pixelSize, int weight,
                                                         double dpr)
{
    const QFont f = font(pixelSize, weight);
    // The key uses the font's resolved pixel size, so with the default font 14.6 and 15.4 both key
    // as 15.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(f.pixelSize()).arg(weight).arg(dpr).arg(text);
    auto it = m_labels.constFind(key);
    if (it != m_labels.constEnd())
        return *it;
    makeRoom();
    Label l;
    l.font = f;
    const QFontMetricsF metrics(f);
    l.width = metrics.horizontalAdvance(text);
    l.ascent = metrics.ascent();
    const double height = metrics.ascent() + metrics.descent();
    const double shadowSigma = GaussianBlur::sigmaForBlurRadius(kShadowBlurRadius);
    const double glowSigma = GaussianBlur::sigmaForBlurRadius(kGlowBlurRadius);
    // The margin fits the wider glow blur, so both images share one size and one placement rule.
    l.margin = std::ceil(3 * glowSigma) + 1;
    l.shadow = blurredText(text, f, l.ascent, l.width, height, l.margin, Qt::black, shadowSigma, dpr);
    l.glow = blurredText(text, f, l.ascent, l.width, height, l.margin, kAmber, glowSigma, dpr);
    return *m_labels.insert(key, l);
}
