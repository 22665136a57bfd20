/*
 * A widget that shows a blurred picture of what it covers, cached in m_blurred. blurredBackdrop()
 * asks the Backdrop callback for an image at the widget's size and pixel ratio, blurs it once, and
 * keeps it until a resize, a palette change or invalidate() clears it. paintEvent() clips to
 * rounded corners and lays down the base colour, the blurred picture and a translucent veil, then
 * centres the padlock and the Text label over them. A left press followed by a left release inside
 * the widget emits tapped().
 */
#include "components/chat/SealOverlay.h"

#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"
#include "utils/GaussianBlur.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// Used both as the painted label and as the tooltip.
const QString SealOverlay::Text = QStringLiteral("봉인된 지식");

namespace {
QFont textFont()
{
    // Shared by minimumContentSize() and paintEvent(), so the measured size and the drawn text
    // agree.
    return Fonts::inter(13, QFont::Bold);
}
} // namespace

SealOverlay::SealOverlay(Backdrop backdrop, QWidget *parent)
    : QWidget(parent), m_backdrop(std::move(backdrop))
{
    setObjectName(QStringLiteral("sealOverlay"));
    // Keeps whatever lies outside the rounded clip see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setToolTip(Text);
}

void SealOverlay::invalidate()
{
    // A null image makes blurredBackdrop() build the picture again on the next paint.
    m_blurred = QImage();
    update();
}

QImage SealOverlay::blurredBackdrop() const
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr;
    // The cache is keyed on device pixels. A 200×100 seal at ratio 2 needs 400×200, so moving to a
    // screen with another ratio also rebuilds it.
    if (m_blurred.isNull() || m_blurred.size() != pixels) {
        QImage source = m_backdrop ? m_backdrop(size(), dpr) : QImage();
        // With no callback, or a null result, a transparent image of the full pixel size is
        // blurred instead, so only the base colour and veil show.
        if (source.isNull()) {
            source = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            source.fill(Qt::transparent);
            source.setDevicePixelRatio(dpr);
        }
        // Sigma is given in device pixels: 10 logical becomes 20 at ratio 2, so the blur looks the
        // same on every screen.
        m_blurred = GaussianBlur::blurred(source, BlurSigma * dpr, GaussianBlur::Edge::Clamp);
    }
    return m_blurred;
}

QSize SealOverlay::minimumContentSize() const
{
    const QFontMetrics fm(textFont());
    // The text width plus 16 on each side, and the icon, gap and one text line plus 10 above and
    // below. A 90 px label with a 16 px line gives 122×72.
    return QSize(fm.horizontalAdvance(Text) + 2 * 16, IconSize + TextGap + fm.height() + 2 * 10);
}

void SealOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = ThemeStyle::isDark(palette());

    QPainterPath clip;
    // Every fill below stays inside the corners of radius 20.
    clip.addRoundedRect(QRectF(rect()), Radius, Radius);
    p.setClipPath(clip);
    // An opaque ground first: whatever the blur leaves see-through must not show the content.
    p.fillRect(rect(), palette().color(QPalette::Base));
    // The image holds device pixels and is drawn into the logical rectangle, so it maps one to one
    // on the screen.
    p.drawImage(rect(), blurredBackdrop());
    // The veil's alpha is 153 (0.6·255) in the dark look and 179 (0.7·255, rounded) in the light
    // one.
    p.fillRect(rect(), dark ? QColor(0, 0, 0, qRound(0.6 * 255)) : QColor(255, 255, 255, qRound(0.7 * 255)));

    const QFont font = textFont();
    const QFontMetrics fm(font);
    const int groupHeight = IconSize + TextGap + fm.height();
    // The icon, gap and text are centred as one group: a height of 120 with a 52 px group gives a
    // top of 34.
    const int top = (height() - groupHeight) / 2;
    const QColor ink = dark ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 200);
    Icons::draw(p, QRectF((width() - IconSize) / 2.0, top, IconSize, IconSize), QStringLiteral("lock"),
                QColor(0xFF, 0xC1, 0x07));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRect(0, top + IconSize + TextGap, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               Text);
}

void SealOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the cache is dropped here; the repaint that follows a resize blurs again at the new
    // size.
    m_blurred = QImage();
}

void SealOverlay::changeEvent(QEvent *event)
{
    // The base colour and what lies beneath may look different under a new palette, so the picture
    // is rebuilt.
    if (event->type() == QEvent::PaletteChange)
        invalidate();
    QWidget::changeEvent(event);
}

void SealOverlay::mousePressEvent(QMouseEvent *event)
{
    // Only a left press is accepted; other buttons are ignored and pass on to the parent.
    m_pressed = event->button() == Qt::LeftButton;
    event->setAccepted(m_pressed);
}

void SealOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // m_pressed is cleared on every release. Dragging off the seal before releasing cancels the
    // tap.
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}
