/*
 * Holds one image for the whole process and fetches it on demand. The state runs Idle, then
 * Loading, then Loaded or Failed; only grain() leaves Idle and only resetForTesting returns to it,
 * so each reset allows one fetch. m_reply marks the live request, and onFinished ignores any other
 * reply. The network manager can be injected or comes from the shared one.
 */
#include "components/TextureCache.h"

#include "core/BuildSettings.h"
#include "services/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

TextureCache::TextureCache(QObject *parent) : QObject(parent) {}

TextureCache &TextureCache::instance()
{
    // Lives for the process like the other app-wide services; never torn down.
    static TextureCache *cache = new TextureCache();
    return *cache;
}

QImage TextureCache::grain()
{
    // Loading, Loaded and Failed never start another fetch.
    if (m_state == State::Idle)
        startFetch();
    return m_grain;
}

void TextureCache::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_network = manager;
}

QNetworkAccessManager *TextureCache::network()
{
    // The app keeps one network manager for its whole life; tests may put their own in place.
    if (!m_network)
        m_network = NetworkAccess::shared();
    return m_network;
}

void TextureCache::startFetch()
{
    const QUrl url(BuildSettings::value(BuildSettings::TextureUrl).trimmed());
    // An empty or schemeless address fails at once without a request.
    if (!url.isValid() || url.scheme().isEmpty()) {
        m_state = State::Failed;
        return;
    }
    m_state = State::Loading;
    QNetworkRequest request(url);
    request.setTransferTimeout(TransferTimeoutMs);
    // Redirects are followed, except from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network()->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { onFinished(reply); });
}

void TextureCache::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return; // an attempt abandoned by resetForTesting
    m_reply.clear();
    // Status 0 means no HTTP status, as for a non-HTTP scheme; that is accepted like a 2xx.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300)))
        image.loadFromData(reply->readAll());
    // Bytes that do not decode as an image also end in Failed.
    if (image.isNull()) {
        m_state = State::Failed;
        return;
    }
    m_grain = std::move(image);
    m_state = State::Loaded;
    Q_EMIT grainLoaded();
}

void TextureCache::resetForTesting()
{
    TextureCache &cache = instance();
    if (cache.m_reply) {
        QNetworkReply *reply = cache.m_reply;
        // Cleared before abort so the finished signal the abort raises finds a different reply and
        // returns early.
        cache.m_reply.clear();
        reply->abort();
    }
    cache.m_grain = QImage();
    cache.m_state = State::Idle;
}
