#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class ImageViewerBrick;
class SecureImageLoader;

// The picture of an image item in its bubble: the local thumbnail when there is one, else the full
// image, else the cloud preview; rounded, with a faint shadow. A tap opens the full-screen viewer,
// the picture flying from the card into it.
class ImagePreviewCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Radius = 20;
    // Room around the picture for its shadow.
    static constexpr int ShadowMargin = 4;
    static constexpr int PictureMaxSide = 1280;
    static const QString ViewerTitle;

    ImagePreviewCard(QString imagePath, std::optional<QString> thumbnailPath,
                     std::optional<QString> cloudThumbnailUrl, QWidget *parent = nullptr);

    QString imagePath() const { return m_imagePath; }
    SecureImageLoader *loader() const { return m_loader; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

Q_SIGNALS:
    void viewerOpened(ImageViewerBrick *viewer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openViewer();
    void flyBack(const QImage &picture, const QRectF &from);

    QString m_imagePath;
    std::optional<QString> m_cloudThumbnailUrl;
    SecureImageLoader *m_loader;
    QPoint m_pressPos;
    bool m_pressed = false;
};
