/*
 * Shows one picture by preferring an existing local file and otherwise a signed address for the
 * cloud copy, which _loadUrl resolves once per path and stores in a process-wide cache. settle()
 * is the single place that decides what is drawn and starts the ImageLoader. It runs on every
 * paint, on every setter and on both loader signals. A generation counter lets a late answer for
 * an older cloud path fill the cache without touching the widget. While the loading box is
 * visible, the widget stays attached to the shared SpinnerTicker so the spinner keeps turning.
 */
#include "components/media/SecureImageLoader.h"

#include "components/media/MediaPaint.h"
#include "components/media/SpinnerTicker.h"
#include "core/ConsoleLog.h"
#include "services/ImageLoader.h"
#include "services/cloud/StorageClient.h"
#include "ui/Icons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>

namespace {
// Cloud path → signed address, for the whole process. A later answer for a path replaces the
// earlier one; nothing is ever removed.
QHash<QString, QString> &urlCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

// Copies the palette grey with the given alpha: 0.10 for the loading box and 0.05 for the error
// box.
QColor greyAt(qreal opacity)
{
    QColor c = MediaPaint::Grey;
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace

SecureImageLoader::SecureImageLoader(QString localPath, std::optional<QString> cloudPath, Fit fit,
                                     std::optional<int> width, std::optional<int> height, QWidget *parent)
    : QWidget(parent), m_localPath(std::move(localPath)), m_cloudPath(std::move(cloudPath)), m_fit(fit),
      m_width(width), m_height(height), m_loader(new ImageLoader(this))
{
    setObjectName(QStringLiteral("secureImageLoader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_loader, &ImageLoader::loaded, this, &SecureImageLoader::onLoaded);
    connect(m_loader, &ImageLoader::failed, this, &SecureImageLoader::onFailed);
    // Returns at once when a local file exists or there is no cloud path, so only a cloud-only
    // loader resolves anything here.
    _loadUrl();
}

SecureImageLoader::~SecureImageLoader()
{
    // Without this, the shared ticker would keep this widget in its list and keep its timer
    // running.
    SpinnerTicker::detach(this);
}

std::optional<QString> SecureImageLoader::cachedSignedUrl(const QString &cloudPath)
{
    const auto it = urlCache().constFind(cloudPath);
    if (it == urlCache().cend())
        return std::nullopt;
    return it.value();
}

void SecureImageLoader::clearUrlCacheForTesting()
{
    urlCache().clear();
}

QString SecureImageLoader::existingLocalFile() const
{
    // The disk is checked on each call, so a file that appears or disappears changes the choice at
    // the next settle. The fallback is used only when it differs from the first path.
    if (!m_localPath.isEmpty() && QFileInfo::exists(m_localPath))
        return m_localPath;
    if (!m_fallbackPath.isEmpty() && m_fallbackPath != m_localPath && QFileInfo::exists(m_fallbackPath))
        return m_fallbackPath;
    return QString();
}

void SecureImageLoader::setFallbackLocalPath(const QString &path)
{
    if (path == m_fallbackPath)
        return;
    m_fallbackPath = path;
    settle();
    update();
}

void SecureImageLoader::setLocalPath(const QString &path)
{
    if (path == m_localPath)
        return;
    m_localPath = path;
    settle();
    update();
}

void SecureImageLoader::setCloudPath(const std::optional<QString> &path)
{
    if (path == m_cloudPath)
        return;
    m_cloudPath = path;
    // Dropping the old address and bumping the generation makes a resolve still running for the
    // old path finish without changing this widget.
    _signedUrl.reset();
    _isLoading = false;
    ++m_resolveGeneration;
    settle();
    update();
    _loadUrl();
}

void SecureImageLoader::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

QCoro::Task<> SecureImageLoader::_loadUrl()
{
    // A cache hit sets the address without any request and without emitting resolveFinished. The
    // picture is then started by the paint this update schedules.
    if (!existingLocalFile().isEmpty() || !m_cloudPath)
        co_return;
    const QString path = *m_cloudPath;
    if (const std::optional<QString> hit = cachedSignedUrl(path)) {
        _signedUrl = hit;
        update();
        co_return;
    }
    // Example: a resolve for path A holds generation 3. setCloudPath(B) bumps the counter to 4 and
    // B's resolve to 5. When A's answer arrives, 3 ≠ 5, so it is cached but ignored here.
    const quint64 generation = ++m_resolveGeneration;
    _isLoading = true;
    settle();
    update();

    QPointer<SecureImageLoader> self(this);
    std::optional<QString> url;
    QString error;
    // A thrown failure becomes a logged message, and url stays empty.
    try {
        const QString bucket = QString::fromLatin1(Bucket);
        url = co_await StorageClient::createSignedUrl(bucket, path, SignedUrlSeconds);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The cache learns the answer even when this loader has left the screen.
    if (url)
        urlCache().insert(path, *url);
    else
        ConsoleLog::line(QString::fromLatin1(LogTag), QStringLiteral("Failed to get signed URL: ") + error);
    // The QPointer check comes first because reading m_resolveGeneration needs a live widget.
    if (!self || generation != m_resolveGeneration)
        co_return;
    // On failure the previous address is kept, which after setCloudPath is empty, so settle falls
    // to the error box.
    if (url)
        _signedUrl = url;
    _isLoading = false;
    settle();
    update();
    Q_EMIT resolveFinished(url.has_value());
}

void SecureImageLoader::settle()
{
    Shown next = Shown::ErrorBox;
    QString source;
    bool fromFile = false;
    const QString file = existingLocalFile();
    if (!file.isEmpty()) {
        // The "file:" and "url:" prefixes keep a file and an address with the same text apart.
        // Comparing this key means repeated paints never restart a load.
        source = QStringLiteral("file:") + file;
        fromFile = true;
    } else if (_signedUrl) {
        source = QStringLiteral("url:") + *_signedUrl;
    }

    if (source.isEmpty()) {
        if (!m_loadingSource.isEmpty()) {
            m_loadingSource.clear();
            m_loader->cancel();
        }
        // With nothing to load, any running load is cancelled. The loading box shows while an
        // address is being resolved, and the error box shows otherwise.
        next = _isLoading ? Shown::LoadingBox : Shown::ErrorBox;
    } else {
        if (source != m_loadingSource) {
            // Set first: a picture in the memory cache arrives inside the call below.
            m_loadingSource = source;
            if (fromFile)
                m_loader->loadFile(file, m_maxDecodeSide);
            else
                m_loader->loadUrl(QUrl(*_signedUrl), m_maxDecodeSide);
        }
        switch (m_loader->state()) {
        case ImageLoader::State::Loaded:
            next = fromFile ? Shown::LocalFile : Shown::NetworkImage;
            break;
        case ImageLoader::State::Loading:
        // Idle counts as loading, so the box never flashes the error icon before the loader
        // begins.
        case ImageLoader::State::Idle:
            next = Shown::LoadingBox;
            break;
        case ImageLoader::State::Failed:
            next = Shown::ErrorBox;
            break;
        }
    }

    const bool picture = next == Shown::LocalFile || next == Shown::NetworkImage;
    const QSize size = picture ? m_loader->image().size() : QSize();
    const bool changed = next != m_shown || size != m_imageSize;
    m_shown = next;
    if (size != m_imageSize) {
        m_imageSize = size;
        // heightForWidth uses the picture size unless a height is fixed, so the layout must ask
        // again.
        if (!m_height)
            updateGeometry();
    }
    // Hidden widgets never spin, and hideEvent detaches them; the next paint after they are shown
    // attaches them again.
    const bool spin = next == Shown::LoadingBox && isVisible();
    if (spin != m_spinning) {
        m_spinning = spin;
        if (spin)
            SpinnerTicker::attach(this);
        else
            SpinnerTicker::detach(this);
    }
    if (changed)
        Q_EMIT imageChanged();
}

// The image argument is unused because settle reads the image from the loader itself.
void SecureImageLoader::onLoaded(const QImage &)
{
    settle();
    update();
}

void SecureImageLoader::onFailed()
{
    settle();
    update();
}

QImage SecureImageLoader::currentImage() const
{
    if (m_shown == Shown::LocalFile || m_shown == Shown::NetworkImage)
        return m_loader->image();
    return QImage();
}

QRectF SecureImageLoader::box() const
{
    // A fixed width or height only caps the drawing area: a fixed width of 200 in a widget 150
    // wide draws 150 wide.
    const int w = m_width ? qMin(*m_width, width()) : width();
    const int h = m_height ? qMin(*m_height, height()) : height();
    return QRectF(0, 0, w, h);
}

QRectF SecureImageLoader::imageRect() const
{
    const QImage image = currentImage();
    if (image.isNull())
        return box();
    // Cover overflows the box, so the intersection keeps the reported rectangle inside it.
    return MediaPaint::fittedRect(image.size(), box(), m_fit == Fit::Cover).intersected(box());
}

int SecureImageLoader::heightForWidth(int width) const
{
    if (m_height)
        return *m_height;
    if (m_imageSize.isValid() && !m_imageSize.isEmpty()) {
        const int w = m_width ? *m_width : width;
        // Example: width 300 with a 1200×800 picture gives 300 × 800 / 1200 = 200. The 64-bit
        // product avoids overflow, and 1 is the floor for very flat pictures.
        return qMax(1, int(qint64(w) * m_imageSize.height() / m_imageSize.width()));
    }
    return DefaultBoxHeight;
}

QSize SecureImageLoader::sizeHint() const
{
    const int w = m_width.value_or(300);
    return {w, heightForWidth(w)};
}

void SecureImageLoader::hideEvent(QHideEvent *event)
{
    if (m_spinning) {
        m_spinning = false;
        SpinnerTicker::detach(this);
    }
    QWidget::hideEvent(event);
}

void SecureImageLoader::paintEvent(QPaintEvent *)
{
    // Painting settles first, so what is drawn always matches the files on disk and the loader
    // state at this moment.
    settle();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = box();
    switch (m_shown) {
    case Shown::LocalFile:
    case Shown::NetworkImage:
        MediaPaint::drawImage(p, m_loader->image(), area, m_fit == Fit::Cover, m_radius);
        break;
    case Shown::LoadingBox: {
        p.setPen(Qt::NoPen);
        p.setBrush(greyAt(0.10));
        p.drawRoundedRect(area, m_radius, m_radius);
        // The spinner is 20 px and the error icon is 32 px, each centred in the drawing area.
        const qreal side = 20;
        MediaPaint::drawSpinner(p, QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                                MediaPaint::Amber, 2.5);
        break;
    }
    case Shown::ErrorBox: {
        p.setPen(Qt::NoPen);
        p.setBrush(greyAt(0.05));
        p.drawRoundedRect(area, m_radius, m_radius);
        const qreal side = 32;
        Icons::draw(p, QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                    QStringLiteral("image"), MediaPaint::Grey);
        break;
    }
    }
}
