/*
 * Shows an image item as a rounded picture with a soft shadow, and turns a tap into the
 * full-screen viewer with an animated flight in each direction. A SecureImageLoader child, inset
 * by ShadowMargin on every side, loads and draws the picture; the card paints only the shadow and
 * takes its height from the loader. On a tap, openViewer pushes an ImageViewerBrick onto the
 * Navigator. If a picture is already loaded, it also starts a forward HeroFlight while the viewer
 * hides its own copy. When the viewer reports it is closing, flyBack schedules a backward flight
 * to where the card's picture now sits.
 */
#include "components/media/ImagePreviewCard.h"

#include "components/media/HeroFlight.h"
#include "components/media/ImageViewerBrick.h"
#include "components/media/SecureImageLoader.h"
#include "platform/Haptics.h"
#include "ui/Navigator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

const QString ImagePreviewCard::ViewerTitle = QStringLiteral("지식 이미지");

namespace {
constexpr int kTapSlop = 10;
}

// m_cloudThumbnailUrl is copied before the argument is moved into the loader, because it is
// declared ahead of m_loader. The loader is pointed at the thumbnail path when one exists,
// otherwise at the image itself.
ImagePreviewCard::ImagePreviewCard(QString imagePath, std::optional<QString> thumbnailPath,
                                   std::optional<QString> cloudThumbnailUrl, QWidget *parent)
    : QWidget(parent), m_imagePath(std::move(imagePath)), m_cloudThumbnailUrl(cloudThumbnailUrl),
      m_loader(new SecureImageLoader(thumbnailPath.value_or(m_imagePath), std::move(cloudThumbnailUrl),
                                     SecureImageLoader::Fit::Cover, std::nullopt, std::nullopt, this))
{
    setObjectName(QStringLiteral("imagePreviewCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_loader->setCornerRadius(Radius);
    m_loader->setMaxDecodeSide(PictureMaxSide);
    // A thumbnail that is gone (removed with a cleared folder) gives way to the picture itself.
    if (thumbnailPath && *thumbnailPath != m_imagePath)
        m_loader->setFallbackLocalPath(m_imagePath);
    // The loader lets presses through, so the card's own handlers see every tap.
    m_loader->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture's height decides the card's.
    connect(m_loader, &SecureImageLoader::imageChanged, this, [this]() { updateGeometry(); });
}

int ImagePreviewCard::heightForWidth(int width) const
{
    // The loader is asked with the margins removed (at least 1 pixel), and the margins are then
    // added back. For example, width 260 asks the loader for 252; a reply of 189 makes the card
    // 197 high.
    return m_loader->heightForWidth(qMax(1, width - 2 * ShadowMargin)) + 2 * ShadowMargin;
}

QSize ImagePreviewCard::sizeHint() const
{
    const int w = 260;
    return {w, heightForWidth(w)};
}

void ImagePreviewCard::resizeEvent(QResizeEvent *event)
{
    // Keeping the loader inset leaves room for the shadow; paintEvent reads this same geometry.
    m_loader->setGeometry(rect().adjusted(ShadowMargin, ShadowMargin, -ShadowMargin, -ShadowMargin));
    QWidget::resizeEvent(event);
}

void ImagePreviewCard::paintEvent(QPaintEvent *)
{
    // A faint, soft shadow: a few widening rounded outlines, lightest outside, a little below.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF picture = QRectF(m_loader->geometry());
    for (int i = ShadowMargin; i >= 1; --i) {
        QColor c(0, 0, 0);
        // Alpha rises towards the picture: the outer ring (i = 4) gets 0.018 and the inner ring (i
        // = 1) gets 0.072. The rings overlap, so the shadow darkens inward.
        c.setAlphaF(0.018f * float(ShadowMargin - i + 1));
        p.setBrush(c);
        // Each ring is shifted 1.5 px down, so more shadow shows under the picture than above it.
        const QRectF r = picture.adjusted(-i, -i + 1.5, i, i + 1.5);
        p.drawRoundedRect(r, Radius + i, Radius + i);
    }
}

void ImagePreviewCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void ImagePreviewCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint()) &&
                     (event->position().toPoint() - m_pressPos).manhattanLength() <= kTapSlop;
    m_pressed = false;
    if (tap)
        openViewer();
    QWidget::mouseReleaseEvent(event);
}

void ImagePreviewCard::openViewer()
{
    Haptics::lightImpact();
    Navigator *navigator = Navigator::of(this);
    // Without a navigator, a tap gives only the haptic feedback.
    if (!navigator)
        return;
    auto *viewer = new ImageViewerBrick(m_imagePath, m_cloudThumbnailUrl, ViewerTitle);
    const QImage picture = m_loader->currentImage();
    // The flight is a child of the navigator, so the start rectangle is mapped into navigator
    // coordinates.
    const QRectF from(m_loader->mapTo(navigator, m_loader->imageRect().topLeft().toPoint()),
                      m_loader->imageRect().size());
    // The snapshot is taken before the push, so it shows the page being left.
    const QPixmap leftPage = navigator->currentWidget() ? navigator->currentWidget()->grab() : QPixmap();
    // Connected before the push, so the viewer's closing is never missed.
    connect(viewer, &ImageViewerBrick::closing, this, &ImagePreviewCard::flyBack);
    Q_EMIT viewerOpened(viewer);

    // Nobody waits for the viewer's result; the push runs on by itself until the page is popped.
    navigator->push(viewer);
    // If nothing is loaded yet, the viewer opens without a flight and its picture is never hidden.
    if (!picture.isNull()) {
        viewer->setPictureHidden(true);
        // The viewer has not been laid out yet, so its target is predicted from the navigator's
        // size.
        const QRectF to = ImageViewerBrick::expectedPictureRect(navigator->size(), picture.size());
        HeroFlight *flight = HeroFlight::forward(navigator, picture, from, to, leftPage);
        QPointer<ImageViewerBrick> target(viewer);
        // Tied to the viewer as context, so the connection ends if the viewer goes away first; the
        // guarded pointer covers the same case inside the lambda.
        connect(flight, &HeroFlight::landed, viewer, [target]() {
            if (target)
                target->setPictureHidden(false);
        });
    }
}

void ImagePreviewCard::flyBack(const QImage &picture, const QRectF &from)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || picture.isNull())
        return;
    // The viewer is popped right after it says it is closing; the flight starts over the page that
    // comes back, so that page cannot cover it.
    QTimer::singleShot(0, this, [this, picture, from]() {
        Navigator *nav = Navigator::of(this);
        if (!nav || !isVisible())
            return;
        // The landing rectangle is measured after the pop, once the returning page is back and the
        // card's position is current.
        const QRectF to(m_loader->mapTo(nav, m_loader->imageRect().topLeft().toPoint()),
                        m_loader->imageRect().size());
        HeroFlight::backward(nav, picture, from, to);
    });
}
