/*
 * Loads one picture per loader from an http(s) address or a local file and decodes it on a pool
 * thread. begin drops any earlier load, and a memory-cache hit under a key built from the source
 * and maxSide then answers at once. Otherwise loadUrl fetches with a size cap and an overall
 * deadline, or loadFile goes straight to a worker. Each step carries the generation taken at the
 * start, and deliver drops any result whose generation no longer matches.
 */
#include "services/ImageLoader.h"

#include "services/CappedBody.h"
#include "services/NetworkAccess.h"
#include "utils/UrlUtil.h"

#include <QBuffer>
#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {
// Set only by tests; when present, every fetched address passes through it before the request is
// made.
std::function<QUrl(const QUrl &)> g_addressMap;
int g_deadlineMs = ImageLoader::DefaultDeadlineMs;

QCache<QString, QImage> &memoryCache()
{
    // The cost unit is kilobytes (see costOf), so all loaders together keep about
    // MemoryCacheKilobytes of decoded pixels.
    static QCache<QString, QImage> cache(ImageLoader::MemoryCacheKilobytes);
    return cache;
}

int costOf(const QImage &image)
{
    // At least 1, so a tiny picture still has a cost. A 100×100 ARGB32 image of 40,000 bytes costs
    // 39.
    return qMax(1, int(image.sizeInBytes() / 1024));
}

QImage readWith(QImageReader &reader, int maxSide)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Asking the reader for a scaled size lets it decode smaller. For 4000×3000 and maxSide 1000
    // it asks for 1000×750.
    if (maxSide > 0 && size.isValid() && qMax(size.width(), size.height()) > maxSide) {
        // Orientation is applied after scaling, and a quarter turn swaps the sides: either way the
        // longer side ends at maxSide.
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // A second scale covers a reader that ignored the requested size.
    if (maxSide > 0 && qMax(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The format the raster painter draws fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

QString sizeSuffix(int maxSide)
{
    return QStringLiteral("#") + QString::number(maxSide);
}
} // namespace

ImageLoader::ImageLoader(QObject *parent) : QObject(parent) {}

ImageLoader::~ImageLoader()
{
    cancel();
}

QImage ImageLoader::decode(const QByteArray &bytes, int maxSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readWith(reader, maxSide);
}

QImage ImageLoader::decodeFile(const QString &path, int maxSide)
{
    QImageReader reader(path);
    return readWith(reader, maxSide);
}

void ImageLoader::clearMemoryCache()
{
    memoryCache().clear();
}

void ImageLoader::setAddressMapForTesting(std::function<QUrl(const QUrl &)> map)
{
    g_addressMap = std::move(map);
}

void ImageLoader::setDeadlineForTesting(int milliseconds)
{
    g_deadlineMs = milliseconds > 0 ? milliseconds : DefaultDeadlineMs;
}

void ImageLoader::cancel()
{
    ++m_generation; // a decode still running finds itself outdated
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply.clear();
        // Disconnecting first keeps the finished signal that abort raises from reaching this
        // loader.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // A Loaded or Failed result stays as it is; only a load under way falls back to Idle.
    if (m_state == State::Loading)
        m_state = State::Idle;
}

void ImageLoader::begin(const QString &source)
{
    cancel();
    m_source = source;
    m_image = QImage();
    m_error.clear();
    m_state = State::Loading;
}

bool ImageLoader::takeFromMemory(const QString &key)
{
    const QImage *hit = memoryCache().object(key);
    if (!hit)
        return false;
    m_image = *hit;
    m_state = State::Loaded;
    Q_EMIT loaded(m_image);
    return true;
}

void ImageLoader::fail(const QString &reason)
{
    m_image = QImage();
    m_error = reason;
    m_state = State::Failed;
    Q_EMIT failed(reason);
}

void ImageLoader::loadUrl(const QUrl &url, int maxSide)
{
    begin(url.toString());
    // The key includes maxSide, so "url:<address>#300" and "url:<address>#0" are cached apart for
    // a card and the full-size viewer.
    const QString key = QStringLiteral("url:") + url.toString() + sizeSuffix(maxSide);
    if (takeFromMemory(key))
        return;
    if (!url.isValid() || url.scheme().isEmpty()) {
        fail(QStringLiteral("not an address: %1").arg(url.toString()));
        return;
    }
    // Picture addresses come from pages and answers of others: a "file:" or "qrc:" one must not read
    // what lies on this machine.
    if (!UrlUtil::isWebAddress(url)) {
        fail(QStringLiteral("not a web address: %1").arg(url.toString()));
        return;
    }
    NetworkAccess::ensureDiskCache();
    QNetworkRequest request(g_addressMap ? g_addressMap(url) : url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A picture at an address does not change; use the disk copy when there is one (also offline).
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply *reply = NetworkAccess::shared()->get(request);
    m_reply = reply;
    // Captured by each callback below. cancel or a newer load moves m_generation on, and their
    // results are then ignored.
    const quint64 generation = m_generation;
    const auto body = CappedBody::attach(reply, MaxPictureBytes);
    // The transfer time-out only notices silence; a server that trickles bytes forever is stopped here.
    const auto late = std::make_shared<bool>(false);
    // Parented to the reply, so it is deleted with it. The shared flag lets the finished handler
    // tell this abort apart from other reply errors.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, late]() {
        *late = true;
        reply->abort();
    });
    deadline->start(g_deadlineMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, late, generation, key, maxSide]() {
        // Scheduled before the generation check, so an outdated reply is freed too.
        reply->deleteLater();
        if (generation != m_generation)
            return;
        m_reply.clear();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body->overflowed()) {
            fail(QStringLiteral("picture larger than %1 bytes").arg(MaxPictureBytes));
            return;
        }
        // Checked before the generic error, so a deadline abort is reported as a time-out rather
        // than as a cancelled request.
        if (*late) {
            fail(QStringLiteral("no picture within %1 ms").arg(g_deadlineMs));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            fail(reply->errorString());
            return;
        }
        // Status 0 means no HTTP status was set and is let through. A 404 or an unfollowed
        // redirect fails here.
        if (status != 0 && (status < 200 || status >= 300)) {
            fail(QStringLiteral("HTTP %1").arg(status));
            return;
        }
        body->finish(reply);
        decodeInBackground(generation, key, body->bytes(), QString(), maxSide);
    });
}

void ImageLoader::loadFile(const QString &path, int maxSide)
{
    begin(path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        fail(QStringLiteral("no file at %1").arg(path));
        return;
    }
    // The same path may hold a newer file later (a picked file replaces its namesake).
    const QString key = QStringLiteral("file:%1@%2:%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size()) +
                        sizeSuffix(maxSide);
    // With the modification time and size in the key, "file:/p/a.jpg@123:456#0" no longer matches
    // once the file is replaced, so the new file is decoded.
    if (takeFromMemory(key))
        return;
    // The worker reads the file itself, so no bytes are passed. m_generation already holds the
    // value set by begin's cancel.
    decodeInBackground(m_generation, key, QByteArray(), info.absoluteFilePath(), maxSide);
}

void ImageLoader::decodeInBackground(quint64 generation, const QString &key, const QByteArray &bytes,
                                     const QString &path, int maxSide)
{
    // The decode cannot be stopped once it runs; the watcher deletes itself after reporting, and
    // deliver drops a result that is outdated.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation, key]() {
        watcher->deleteLater();
        const QImage image = watcher->result();
        deliver(generation, key, image, image.isNull() ? QStringLiteral("not a picture") : QString());
    });
    if (path.isEmpty())
        watcher->setFuture(QtConcurrent::run(&ImageLoader::decode, bytes, maxSide));
    else
        watcher->setFuture(QtConcurrent::run(&ImageLoader::decodeFile, path, maxSide));
}

void ImageLoader::deliver(quint64 generation, const QString &key, const QImage &image, const QString &error)
{
    if (generation != m_generation)
        return;
    if (image.isNull()) {
        fail(error);
        return;
    }
    // Only successes are cached, so a failure is tried again on the next load. The cache owns the
    // new copy.
    memoryCache().insert(key, new QImage(image), costOf(image));
    m_image = image;
    m_state = State::Loaded;
    Q_EMIT loaded(m_image);
}
