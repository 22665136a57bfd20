/*
 * Paints a room's round picture from a profile string. Text without a colon gives a
 * half-transparent plain disc with an amber initial. "pattern:colour" gives a disc patterned in
 * that colour, with a white initial over a blurred shadow of itself. `paintPicture` is static and
 * takes its painter and grain image as arguments, so it can paint anywhere. The widget's own
 * `paintEvent` passes it the cached grain, which only the "dots" pattern uses. When the grain
 * loads, a repaint follows for widgets watching for it. The widget stays a fixed square of the
 * diameter rounded up.
 */
#include "components/RoomProfileWidget.h"

#include "components/TextureCache.h"
#include "ui/Fonts.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <utility>

namespace {
constexpr qreal kInitialScale = 0.4;
constexpr qreal kShadowOpacity = 0.26;
constexpr qreal kGrainOpacity = 0.15;
// Three box passes of this radius approximate the soft blur of the initial's shadow.
constexpr int kShadowBoxRadius = 2;

// The given opacity replaces the colour's own alpha rather than multiplying it.
QColor withOpacity(QRgb argb, qreal opacity)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(opacity));
    return c;
}

// One horizontal and one vertical box pass over an alpha mask.
void boxBlur(QImage &mask, int radius)
{
    // `line` holds one row or column, so it is sized for the longer side.
    const int w = mask.width();
    const int h = mask.height();
    QList<int> line(qMax(w, h));
    const int span = 2 * radius + 1;
    for (int y = 0; y < h; ++y) {
        uchar *row = mask.scanLine(y);
        // The row is copied first, so each average reads the values from before this pass, not
        // ones this pass has already blurred.
        for (int x = 0; x < w; ++x)
            line[x] = row[x];
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += line[qBound(0, x + k, w - 1)];
            // With radius 2 the span is 5; the sum is divided by 5 and the remainder dropped.
            row[x] = uchar(sum / span);
        }
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            line[y] = mask.scanLine(y)[x];
        for (int y = 0; y < h; ++y) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += line[qBound(0, y + k, h - 1)];
            mask.scanLine(y)[x] = uchar(sum / span);
        }
    }
}
} // namespace

RoomProfileWidget::RoomProfileWidget(QString profile, QString title, qreal size, QWidget *parent)
    : QWidget(parent), m_profile(std::move(profile)), m_title(std::move(title)), m_size(size)
{
    setObjectName(QStringLiteral("roomProfile"));
    // The area outside the disc stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    watchTexture();
}

void RoomProfileWidget::setProfile(const QString &profile)
{
    if (profile == m_profile)
        return;
    m_profile = profile;
    watchTexture();
    update();
}

void RoomProfileWidget::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void RoomProfileWidget::setDiameter(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    update();
}

QSize RoomProfileWidget::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

RoomProfileWidget::ProfileSpec RoomProfileWidget::parseProfile(const QString &profile)
{
    // Example: "dots:ff2196f3" gives pattern "dots" with argb 0xFF2196F3, and "stripes:zz" gives
    // "stripes" with `DefaultColor`. Only the first two colon-separated parts are read.
    if (!profile.contains(QLatin1Char(':')))
        return {};
    ProfileSpec design;
    design.designed = true;
    design.pattern = profile.section(QLatin1Char(':'), 0, 0);
    const QString colour = profile.section(QLatin1Char(':'), 1, 1);
    bool ok = false;
    const qulonglong value = colour.toULongLong(&ok, 16);
    // Only the low 32 bits of a longer hex number are kept.
    design.argb = ok ? QRgb(value & 0xFFFFFFFFu) : DefaultColor;
    return design;
}

QString RoomProfileWidget::initialOf(const QString &title)
{
    // An empty title shows "?".
    return title.isEmpty() ? QStringLiteral("?") : title.left(1);
}

void RoomProfileWidget::paintPicture(QPainter &painter, const QRectF &rect, const QString &profile,
                                     const QString &title, const QImage &grain)
{
    const ProfileSpec design = parseProfile(profile);
    const QString initial = initialOf(title);
    // The picture is the largest square centred in `rect`, and the initial is 0.4 of its side, so
    // a 48-pixel picture uses a 19.2-point font.
    const qreal side = qMin(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const QFont font = Fonts::outfit(kInitialScale * side, QFont::Bold);

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    // A plain picture has no shadow and no pattern.
    if (!design.designed) {
        QPainterPath disc;
        disc.addEllipse(square);
        painter.fillPath(disc, withOpacity(PlainDisc, 0.5));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(InitialAmber));
        painter.drawText(square, Qt::AlignCenter, initial);
        painter.restore();
        return;
    }

    _buildDecoration(painter, square, design, grain);
    // The shadow is drawn at the device's pixel ratio, so it stays sharp on high-density screens;
    // a painter with no device uses 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage shadow = _initialShadow(initial, font, square.size(), dpr);
    // The shadow is not offset; it sits behind the same glyph as a soft halo at 0.26 opacity.
    painter.setOpacity(kShadowOpacity);
    painter.drawImage(square.topLeft(), shadow);
    painter.setOpacity(1.0);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(square, Qt::AlignCenter, initial);
    painter.restore();
}

void RoomProfileWidget::_buildDecoration(QPainter &painter, const QRectF &rect, const ProfileSpec &design,
                                         const QImage &grain)
{
    QPainterPath disc;
    disc.addEllipse(rect);
    const QColor colour = QColor::fromRgba(design.argb);
    // "dots" is a flat fill with the grain over it at 0.15 opacity, and only once the grain has
    // loaded.
    if (design.pattern == QLatin1String("dots")) {
        painter.fillPath(disc, colour);
        if (!grain.isNull()) {
            QBrush texture(grain);
            // Anchor the repeat at the picture, so the grain does not crawl when a list scrolls.
            texture.setTransform(QTransform::fromTranslate(rect.x(), rect.y()));
            painter.save();
            painter.setOpacity(kGrainOpacity);
            painter.fillPath(disc, texture);
            painter.restore();
        }
    } else if (design.pattern == QLatin1String("stripes")) {
        painter.fillPath(disc, colour);
        QLinearGradient sheen(rect.topLeft(), rect.bottomRight());
        sheen.setColorAt(0.0, colour);
        sheen.setColorAt(1.0, withOpacity(design.argb, 0.8));
        painter.fillPath(disc, sheen);
    } else if (design.pattern == QLatin1String("circle")) {
        // The radius is a fraction of the side, so the rim stops short of the gradient's full colour.
        QRadialGradient glow(rect.center(), 0.8 * rect.width());
        // The disc's edge lies at 0.5 / 0.8 = 0.625 of the way out along the gradient.
        glow.setColorAt(0.0, withOpacity(design.argb, 0.5));
        glow.setColorAt(1.0, colour);
        painter.fillPath(disc, glow);
    } else {
        QLinearGradient fade(rect.topLeft(), rect.bottomRight());
        fade.setColorAt(0.0, colour);
        fade.setColorAt(1.0, withOpacity(design.argb, 0.6));
        painter.fillPath(disc, fade);
    }
}

QImage RoomProfileWidget::_initialShadow(const QString &initial, const QFont &font, const QSizeF &size,
                                         qreal dpr)
{
    // The size is in device pixels and at least 1 by 1, so an empty size still makes a valid
    // image.
    const QSize pixels(qMax(1, int(std::ceil(size.width() * dpr))),
                       qMax(1, int(std::ceil(size.height() * dpr))));
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(dpr, dpr);
        p.setFont(font);
        // Only alpha is stored in this format, so the pen colour only needs to be opaque.
        p.setPen(Qt::black);
        p.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, initial);
    }
    // The blur radius scales with density; for example, a ratio of 2 gives radius 4, at least 1.
    const int radius = qMax(1, qRound(kShadowBoxRadius * dpr));
    for (int pass = 0; pass < 3; ++pass)
        boxBlur(mask, radius);
    // With the ratio set, `drawImage` places the mask at the picture's logical size.
    mask.setDevicePixelRatio(dpr);
    return mask;
}

void RoomProfileWidget::watchTexture()
{
    // The connection is made once, and only for "dots"; the flag keeps later profile changes from
    // connecting again.
    if (m_watchingTexture || parseProfile(m_profile).pattern != QLatin1String("dots"))
        return;
    m_watchingTexture = true;
    connect(&TextureCache::instance(), &TextureCache::grainLoaded, this, qOverload<>(&QWidget::update));
}

void RoomProfileWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ProfileSpec design = parseProfile(m_profile);
    // A grain image is only fetched when the pattern will use it.
    const QImage grain = design.designed && design.pattern == QLatin1String("dots")
                             ? TextureCache::instance().grain()
                             : QImage();
    // The picture uses the exact diameter, so a diameter of 30.5 paints 30.5 pixels inside the
    // 31-pixel widget.
    paintPicture(painter, QRectF(0, 0, m_size, m_size), m_profile, m_title, grain);
}
