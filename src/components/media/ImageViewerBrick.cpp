/*
 * Builds the full-screen picture page: a black AppBar with back and share buttons above a
 * ZoomableImageView, which shows a SecureImageLoader's picture fitted whole. The back button leads
 * to close. close first emits closing with the current picture and its rectangle in the navigator,
 * then pops the page, so a listener can start the flight back. expectedPictureRect predicts where
 * the fitted picture will land before the page is laid out; it is used for the flight in.
 */
#include "components/media/ImageViewerBrick.h"

#include "components/media/MediaPaint.h"
#include "components/media/SecureImageLoader.h"
#include "components/media/ZoomableImageView.h"
#include "ui/AppBar.h"
#include "ui/Navigator.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

ImageViewerBrick::ImageViewerBrick(QString imagePath, std::optional<QString> cloudThumbnailUrl, QString title,
                                   QWidget *parent)
    : QWidget(parent), m_imagePath(std::move(imagePath)), m_bar(new AppBar(this)),
      m_loader(
          new SecureImageLoader(m_imagePath, std::move(cloudThumbnailUrl), SecureImageLoader::Fit::Contain))
{
    setObjectName(QStringLiteral("imageViewerBrick"));
    m_bar->setColors(Qt::black, Qt::white);
    m_bar->setTitle(title);
    m_back = m_bar->createIconButton(QStringLiteral("chevron_left"), QStringLiteral("뒤로"),
                                     QStringLiteral("viewerBackButton"));
    Navigator::markBackButton(m_back);
    m_bar->setLeading(m_back);
    // What the share icon should hand out is not decided yet; it is shown and does nothing.
    m_share = m_bar->addActionButton(QStringLiteral("share"), QStringLiteral("공유"),
                                     QStringLiteral("viewerShareButton"));
    connect(m_back, &QToolButton::clicked, this, &ImageViewerBrick::close);

    m_loader->setMaxDecodeSide(PictureMaxSide);
    m_view = new ZoomableImageView(m_loader, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_view, 1);
}

QRectF ImageViewerBrick::expectedPictureRect(const QSize &pageSize, const QSize &imageSize)
{
    // The body is the area below the bar; its height is clamped to 0 for pages shorter than the
    // bar.
    const QRectF body(0, AppBar::Height, pageSize.width(), qMax(0, pageSize.height() - AppBar::Height));
    return MediaPaint::fittedRect(imageSize, body, false);
}

QRectF ImageViewerBrick::pictureRectIn(QWidget *host) const
{
    const QRectF local = m_view->pictureRect();
    // Only the corner is mapped; the size is kept, because mapping between widgets moves
    // coordinates without scaling them.
    return QRectF(m_view->mapTo(host, local.topLeft().toPoint()), local.size());
}

void ImageViewerBrick::setPictureHidden(bool hidden)
{
    // Only the loader is hidden, so the black page and the bar stay in view.
    m_loader->setVisible(!hidden);
}

void ImageViewerBrick::close()
{
    Navigator *navigator = Navigator::of(this);
    // Emitted before the pop, while the viewer and its loaded picture still exist for listeners to
    // read.
    if (navigator)
        Q_EMIT closing(m_loader->currentImage(), pictureRectIn(navigator));
    // Without a navigator, or when the pop does not happen, the page simply hides itself.
    if (!navigator || !navigator->pop())
        hide();
}

void ImageViewerBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}
