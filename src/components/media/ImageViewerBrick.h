#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

class AppBar;
class QToolButton;
class SecureImageLoader;
class ZoomableImageView;

// The full-screen picture: a black page with a black bar (back chevron, title, share icon) over the
// whole picture, which the user can zoom and pan.
class ImageViewerBrick : public QWidget
{
    Q_OBJECT
public:
    // Big enough for a close look, small enough not to hold a camera's full frame in memory.
    static constexpr int PictureMaxSide = 4096;

    ImageViewerBrick(QString imagePath, std::optional<QString> cloudThumbnailUrl, QString title,
                     QWidget *parent = nullptr);

    QString imagePath() const { return m_imagePath; }
    AppBar *appBar() const { return m_bar; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *shareButton() const { return m_share; }
    ZoomableImageView *imageView() const { return m_view; }
    SecureImageLoader *loader() const { return m_loader; }

    // Where the picture sits within `host` (an ancestor), as drawn now, or where it will sit once the
    // page has `pageSize` and the picture is `imageSize` (before the page has been laid out).
    QRectF pictureRectIn(QWidget *host) const;
    static QRectF expectedPictureRect(const QSize &pageSize, const QSize &imageSize);
    // While the picture flies in, the page shows no picture of its own.
    void setPictureHidden(bool hidden);

Q_SIGNALS:
    // Sent before the page is popped: the picture and where it was, for the flight back.
    void closing(const QImage &picture, const QRectF &rectInNavigator);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void close();

    QString m_imagePath;
    AppBar *m_bar;
    QToolButton *m_back;
    QToolButton *m_share;
    SecureImageLoader *m_loader;
    ZoomableImageView *m_view;
};
