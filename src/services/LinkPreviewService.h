#pragma once

#include "services/HtmlPreviewParser.h"
#include "services/LinkPreview.h"
#include "services/LinkPreviewCacheFile.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// Fetches and parses web pages into previews, and keeps what it fetched for an hour, in memory and
// in a file in the data directory so the previews survive a restart. One fetch per address is under
// way at a time; later callers for the same address wait for it.
class LinkPreviewService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds CacheLifetime{3600};
    static constexpr std::chrono::milliseconds DefaultTimeout{10000};
    // Pages are cut here: what a preview needs sits in the head.
    static constexpr qint64 MaxPageBytes = 1536 * 1024;
    static constexpr const char *CacheFileName = "link_previews.json";
    static const QByteArray UserAgent;

    static LinkPreviewService &instance();
    // Drops the app-wide instance (after letting its file write finish); the next instance() reads
    // the cache file of the data directory current then.
    static void resetForTesting();

    // Reads the cache file of the current data directory in the background.
    explicit LinkPreviewService(QObject *parent = nullptr);
    ~LinkPreviewService() override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // A web address: a host with a top-level domain (or an IPv4 address), no underscores, no white
    // space, an optional port; the scheme may be left out but must be http, https or ftp when given.
    static bool isValidAddress(const QString &address);

    // The preview of `address` when a fresh one (under an hour old) is at hand without waiting.
    std::optional<LinkPreview> cached(const QString &address);
    // The fresh cached preview, or the page fetched now. Never raises: failures come back as
    // Outcome::Failed. Fetched pages (Shown or Empty) are cached; failures are not.
    QCoro::Task<LinkPreview> fetch(QString address);

Q_SIGNALS:
    void fetchFinished(const QString &address, const LinkPreview &preview);

private:
    using Entry = LinkPreviewCacheFile::Entry;
    using EntryMap = LinkPreviewCacheFile::Entries;

    QCoro::Task<LinkPreview> download(QString address);
    QCoro::Task<> ensureLoaded();
    void mergeLoaded();
    void store(const QString &address, const LinkPreview &preview);
    void save();
    bool isFresh(const Entry &entry) const;

    QString m_filePath;
    EntryMap m_entries;
    QFuture<EntryMap> m_load;
    bool m_loadMerged = false;
    QThreadPool m_writer; // one thread: writes land in the order they were made
    QSet<QString> m_inFlight;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
};
