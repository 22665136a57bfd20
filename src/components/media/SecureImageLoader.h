#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ImageLoader;

// Shows a picture of an item: the local file when it exists on this device (looked at each time the
// loader is drawn), else the preview in the cloud bucket "media_previews" through a signed download
// address valid for 60 seconds. Signed addresses are kept for the life of the process in one cache
// shared by all loaders. Meanwhile a grey loading box with a spinner, and a grey box with an image
// icon when there is nothing to show.
class SecureImageLoader : public QWidget
{
    Q_OBJECT
public:
    enum class Fit
    {
        Cover,  // fills the box; the overflow is cut
        Contain // the whole picture, centred
    };
    enum class Shown
    {
        LocalFile,
        NetworkImage,
        LoadingBox,
        ErrorBox
    };

    static constexpr int DefaultBoxHeight = 150;
    static constexpr int SignedUrlSeconds = 60;
    static constexpr const char *Bucket = "media_previews";
    static constexpr const char *LogTag = "SECURE IMAGE";

    SecureImageLoader(QString localPath, std::optional<QString> cloudPath, Fit fit,
                      std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
                      QWidget *parent = nullptr);
    ~SecureImageLoader() override;

    QString localPath() const { return m_localPath; }
    std::optional<QString> cloudPath() const { return m_cloudPath; }
    Fit fit() const { return m_fit; }
    // A new local path is simply drawn from the next paint on; it does not resolve the cloud copy again.
    void setLocalPath(const QString &path);
    // A second local file, shown when the first is missing (the full picture behind a thumbnail
    // that was removed); decoded like the first, off the UI thread and down to the decode limit.
    void setFallbackLocalPath(const QString &path);
    QString fallbackLocalPath() const { return m_fallbackPath; }
    // A different cloud path drops this loader's signed address and resolves the new one.
    void setCloudPath(const std::optional<QString> &path);
    // Rounded corners for everything drawn (the picture and both boxes).
    void setCornerRadius(qreal radius);
    // Pictures larger than this are decoded down to it (0: full size).
    void setMaxDecodeSide(int side) { m_maxDecodeSide = side; }

    std::optional<QString> signedUrl() const { return _signedUrl; }
    bool isLoading() const { return _isLoading; }
    // What a paint draws now, and the picture it draws (null for the boxes). Painting is what
    // starts a picture's load, as it is what looks at the local file.
    Shown shown() const { return m_shown; }
    QImage currentImage() const;
    // The picture's rectangle within the widget as it is drawn now, or the box when there is none.
    QRectF imageRect() const;

    static std::optional<QString> cachedSignedUrl(const QString &cloudPath);
    static void clearUrlCacheForTesting();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

Q_SIGNALS:
    // The cloud copy's address was resolved (or failed to be) for this loader.
    void resolveFinished(bool ok);
    // A picture was drawn for the first time, or the drawing fell back to a box.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<> _loadUrl();
    // The local file to show: the first path, else the fallback, when it exists; else empty.
    QString existingLocalFile() const;
    void settle(); // decides what to draw and starts the picture's load when needed
    void onLoaded(const QImage &image);
    void onFailed();
    QRectF box() const;

    QString m_localPath;
    QString m_fallbackPath;
    std::optional<QString> m_cloudPath;
    Fit m_fit;
    std::optional<int> m_width;
    std::optional<int> m_height;
    qreal m_radius = 0;
    int m_maxDecodeSide = 0;

    std::optional<QString> _signedUrl;
    bool _isLoading = false;
    quint64 m_resolveGeneration = 0;

    ImageLoader *m_loader;
    QString m_loadingSource; // "file:<path>" or "url:<address>" the loader works on
    QSize m_imageSize;       // of the picture drawn, for the height it asks for
    Shown m_shown = Shown::LoadingBox;
    bool m_spinning = false;
};
