/*
 * Turns web addresses into previews. fetch() checks the address, waits for the cache-file read
 * that the constructor started, and answers from m_entries when an entry is fresh. Otherwise it
 * downloads the page through the shared network manager and parses it on a worker thread.
 * Concurrent fetches of one address are joined through m_inFlight and the fetchFinished signal, so
 * only the first caller downloads. Shown and Empty results are stored, and a snapshot is written
 * on a one-thread pool, so writes land in call order.
 */
#include "services/LinkPreviewService.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "services/CappedBody.h"
#include "services/NetworkAccess.h"
#include "services/ReplyRelease.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

const QByteArray LinkPreviewService::UserAgent =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                      "Chrome/58.0.3029.110 Safari/537.3");

namespace {
// Created by instance() and freed only by resetForTesting().
LinkPreviewService *g_instance = nullptr;

const QRegularExpression &whiteSpace()
{
    static const QRegularExpression re(QStringLiteral("\\s"));
    return re;
}

bool isIPv4(const QString &host)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = re.match(host);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (m.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

// A host name with a top-level domain: labels of letters, digits, hyphens (not at either end) and
// letters beyond ASCII; the last label alphabetic (or punycode). Underscores are never allowed.
bool isDomainWithTld(const QString &host)
{
    static const QRegularExpression tldRe(
        QStringLiteral("^([a-z\\x{00a1}-\\x{ffff}]{2,}|xn--[a-z0-9-]{2,})$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression labelRe(QStringLiteral("^[a-z\\x{00a1}-\\x{ffff}0-9-]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // "mail.example.com" gives the labels mail and example and the top-level label com. "com"
    // alone has one label and is refused. "a..com" fails on the empty middle label. "example.c0m"
    // fails because a top-level label holds no digits unless it starts with xn--.
    QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    const QString tld = labels.takeLast();
    if (!tldRe.match(tld).hasMatch())
        return false;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63 || !labelRe.match(label).hasMatch())
            return false;
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
    }
    return true;
}

QUrl requestUrlFor(const QString &address)
{
    const QString withScheme =
        address.contains(QLatin1String("://")) ? address : QStringLiteral("http://") + address;
    return QUrl(withScheme, QUrl::TolerantMode);
}

bool sameDomain(const QString &title, const QString &host)
{
    if (host.isEmpty())
        return false;
    QString bare = host;
    if (bare.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        bare = bare.mid(4);
    return title.compare(host, Qt::CaseInsensitive) == 0 || title.compare(bare, Qt::CaseInsensitive) == 0;
}

LinkPreview failure(const QString &address, const QString &why)
{
    LinkPreview p;
    p.address = address;
    p.outcome = LinkPreview::Outcome::Failed;
    p.error = why;
    return p;
}

// Only the part before the first ';' counts, lower-cased, so "Text/HTML; charset=utf-8" gives
// "text/html". A missing header gives an empty type, which is parsed too. Any other type skips
// parsing and ends Empty.
bool looksLikeHtml(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type.isEmpty() || type == "text/html" || type == "application/xhtml+xml" || type == "text/plain" ||
           type == "application/xml" || type == "text/xml";
}
} // namespace

// The constructor starts reading the cache file of the data directory AppPaths reports at this
// first call.
LinkPreviewService &LinkPreviewService::instance()
{
    if (!g_instance)
        g_instance = new LinkPreviewService(); // lives for the process, like the other services
    return *g_instance;
}

void LinkPreviewService::resetForTesting()
{
    // The destructor waits for the background read and the queued writes before the pointer is
    // cleared.
    delete g_instance;
    g_instance = nullptr;
}

LinkPreviewService::LinkPreviewService(QObject *parent)
    : QObject(parent), m_filePath(QDir(AppPaths::dataDir()).filePath(QString::fromLatin1(CacheFileName)))
{
    m_writer.setMaxThreadCount(1);
    // The read starts at once; mergeLoaded() takes the result whenever it has finished, without
    // blocking the UI thread.
    m_load = QtConcurrent::run(&LinkPreviewCacheFile::read, m_filePath);
}

LinkPreviewService::~LinkPreviewService()
{
    m_load.waitForFinished();
    // Lets every queued snapshot reach the file before the service goes.
    m_writer.waitForDone();
}

bool LinkPreviewService::isValidAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 2083 || address.startsWith(QLatin1String("mailto:")))
        return false;
    QString rest = address;
    const qsizetype schemeEnd = rest.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const QString scheme = rest.left(schemeEnd).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
            scheme != QLatin1String("ftp"))
            return false;
        rest = rest.mid(schemeEnd + 3);
    }
    // Fragment, query and path may hold anything but white space.
    for (const QChar separator : {QLatin1Char('#'), QLatin1Char('?'), QLatin1Char('/')}) {
        // The cut is made at '#', then '?', then '/'. For "a.com/x?y#z" the tails checked are "z",
        // "y" and "x", and rest ends as "a.com".
        const qsizetype at = rest.indexOf(separator);
        if (at >= 0) {
            if (rest.mid(at + 1).contains(whiteSpace()))
                return false;
            rest = rest.left(at);
        }
    }
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString auth = rest.left(at);
        const QString user = auth.section(QLatin1Char(':'), 0, 0);
        if (user.isEmpty() || auth.contains(whiteSpace()))
            return false;
        rest = rest.mid(at + 1);
    }
    QString host = rest;
    // Only the first colon splits host from port. "a.com:80:90" fails the digit pattern, and
    // "a.com:0" and "a.com:70000" fail the range.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = rest.left(colon);
        const QString portText = rest.mid(colon + 1);
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        if (!digits.match(portText).hasMatch())
            return false;
        const int port = portText.toInt();
        if (port <= 0 || port > 65535)
            return false;
    }
    if (host.contains(QLatin1Char('_')))
        return false;
    return isIPv4(host) || isDomainWithTld(host);
}

bool LinkPreviewService::isFresh(const Entry &entry) const
{
    // An entry stored 30 minutes ago has an age of 1,800,000, under 3,600,000, and is fresh. A
    // negative age, from a clock set back, counts as stale.
    const qint64 age = Clock::nowMs() - entry.fetchedAtMs;
    return age >= 0 && age < std::chrono::duration_cast<std::chrono::milliseconds>(CacheLifetime).count();
}

void LinkPreviewService::mergeLoaded()
{
    // Never blocks. Until the read finishes, lookups see only this run's fetches; m_loadMerged
    // makes the merge happen once.
    if (m_loadMerged || !m_load.isFinished())
        return;
    m_loadMerged = true;
    const EntryMap loaded = m_load.result();
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        // What this run fetched already is newer than the file.
        if (!m_entries.contains(it.key()))
            m_entries.insert(it.key(), it.value());
    }
}

QCoro::Task<> LinkPreviewService::ensureLoaded()
{
    if (m_loadMerged)
        co_return;
    QPointer<LinkPreviewService> self(this);
    // The future is copied into the coroutine frame, so awaiting it does not reach into a service
    // deleted meanwhile.
    QFuture<EntryMap> load = m_load;
    co_await load;
    if (self)
        mergeLoaded();
}

std::optional<LinkPreview> LinkPreviewService::cached(const QString &address)
{
    mergeLoaded();
    const auto it = m_entries.constFind(address);
    if (it == m_entries.cend() || !isFresh(it.value()))
        return std::nullopt;
    return it.value().preview;
}

QCoro::Task<LinkPreview> LinkPreviewService::fetch(QString address)
{
    // Invalid addresses never touch the cache or the network.
    if (!isValidAddress(address)) {
        LinkPreview invalid;
        invalid.address = address;
        invalid.outcome = LinkPreview::Outcome::Invalid;
        invalid.error = QStringLiteral("not a web address");
        co_return invalid;
    }
    QPointer<LinkPreviewService> self(this);
    // Waiting for the file first lets a preview fetched in an earlier run answer this call.
    co_await ensureLoaded();
    if (!self)
        co_return failure(address, QStringLiteral("the preview service has gone"));
    if (const std::optional<LinkPreview> hit = cached(address))
        co_return *hit;

    // Somebody is fetching this very page: share the answer instead of asking twice.
    while (m_inFlight.contains(address)) {
        // A signal for another address loops back to waiting. The loop condition is read again
        // each time, so once no fetch of this address is under way, this call downloads it itself.
        const auto [done, preview] = co_await qCoro(this, &LinkPreviewService::fetchFinished);
        if (!self)
            co_return failure(address, QStringLiteral("the preview service has gone"));
        if (done == address)
            co_return preview;
    }

    // Marked before the download, so later callers wait instead of sending a second request.
    m_inFlight.insert(address);
    const LinkPreview fetched = co_await download(address);
    if (!self)
        co_return fetched;
    m_inFlight.remove(address);
    // Failed results reach waiters through the signal but are not stored, so the next fetch tries
    // the network again.
    if (fetched.outcome == LinkPreview::Outcome::Shown || fetched.outcome == LinkPreview::Outcome::Empty)
        store(address, fetched);
    Q_EMIT fetchFinished(address, fetched);
    co_return fetched;
}

QCoro::Task<LinkPreview> LinkPreviewService::download(QString address)
{
    const QUrl url = requestUrlFor(address);
    if (!url.isValid())
        co_return failure(address, QStringLiteral("unusable address"));
    const auto timeout = m_timeout;

    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("User-Agent"), UserAgent);
    // Up to ten redirects are followed, never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    // The preview cache above decides freshness; the picture disk cache is not for pages.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The same timeout bounds both a stalled transfer and the whole wait below.
    request.setTransferTimeout(int(timeout.count()));

    // ReplyRelease aborts and deletes the reply whenever this coroutine ends, including when it is
    // destroyed while suspended.
    ReplyRelease release{NetworkAccess::shared()->get(request)};
    QNetworkReply *const reply = release.reply.data();
    // A page longer than the cap is cut there: its head still makes the preview.
    const auto body = CappedBody::attach(reply, MaxPageBytes, CappedBody::Overflow::Keep);

    QPointer<LinkPreviewService> self(this);
    const bool finished = co_await qCoro(reply).waitForFinished(timeout);
    if (!self)
        co_return failure(address, QStringLiteral("the preview service has gone"));
    // The reply can be deleted while this coroutine waits; the QPointer in ReplyRelease is then
    // null.
    if (!release.reply)
        co_return failure(address, QStringLiteral("request abandoned"));
    if (!finished)
        co_return failure(address, QStringLiteral("no answer within %1 ms").arg(timeout.count()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP status, as for ftp, and passes; a 404 ends as "HTTP 404".
    if (status != 0 && (status < 200 || status >= 300))
        co_return failure(address, QStringLiteral("HTTP %1").arg(status));
    // When the page ran past MaxPageBytes, its capped head is parsed without looking at the
    // reply's error state.
    if (!body->overflowed()) {
        body->finish(reply);
        if (reply->error() != QNetworkReply::NoError)
            co_return failure(address, reply->errorString());
    }

    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QUrl finalUrl = reply->url();
    LinkPreview preview;
    preview.address = address;
    if (looksLikeHtml(contentType)) {
        // Parsing runs on a pool thread, off the UI thread; the final URL after redirects goes
        // with it.
        QFuture<PageSummary> parsing =
            QtConcurrent::run(&HtmlPreviewParser::parse, body->bytes(), contentType, finalUrl);
        const PageSummary summary = co_await parsing;
        preview.title = summary.title;
        preview.description = summary.description;
        preview.image = summary.image;
    }
    // A title that only repeats the domain and a description that only repeats the address say
    // nothing about the page.
    const bool hasTitle = !preview.title.isEmpty() && !sameDomain(preview.title, url.host());
    const bool hasDescription = !preview.description.isEmpty() && preview.description != address &&
                                preview.description != url.toString();
    preview.outcome = hasTitle || hasDescription ? LinkPreview::Outcome::Shown : LinkPreview::Outcome::Empty;
    co_return preview;
}

void LinkPreviewService::store(const QString &address, const LinkPreview &preview)
{
    m_entries.insert(address, Entry{preview, Clock::nowMs()});
    save();
}

void LinkPreviewService::save()
{
    // Only fresh entries are written, so stale ones drop out of the file. m_entries keeps them,
    // and cached() ignores them.
    EntryMap snapshot;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (isFresh(it.value()))
            snapshot.insert(it.key(), it.value());
    }
    // Nobody waits for the write; the destructor lets it finish.
    (void)QtConcurrent::run(&m_writer, &LinkPreviewCacheFile::write, m_filePath, snapshot);
}
