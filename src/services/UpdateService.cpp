/*
 * Runs the silent update check. checkUpdate reads the manifest address from the build settings,
 * fetches it through the shared or injected network manager with a size cap and a timeout, and
 * passes the body to UpdateManifest::parse. decide then compares the result with the running
 * version and build. Every failure is logged and caught inside the coroutine, so callers only ever
 * see an offer or nothing. The overload for screens waits for that result and calls back only if
 * the service and the screen both still exist.
 */
#include "services/UpdateService.h"

#include "core/BuildSettings.h"
#include "core/ConsoleLog.h"
#include "core/GlobalConfig.h"
#include "services/CappedBody.h"
#include "services/NetworkAccess.h"
#include "services/ReplyRelease.h"
#include "services/UpdateManifest.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

namespace {
const QString kDefaultNotes = QStringLiteral("새로운 버전이 출시되었습니다.");

std::optional<UpdateOffer> decide(const UpdateManifest &manifest)
{
    const QString appVersion = GlobalConfig::appVersion();
    bool ok = false;
    // A build number that is not an integer counts as 0, so any build the manifest gives above 0
    // wins when the version text is identical.
    qint64 appBuild = GlobalConfig::appBuild().trimmed().toLongLong(&ok);
    if (!ok)
        appBuild = 0;
    // The build number only matters between releases that carry the very same version text.
    const bool newer = UpdateService::_isVersionNewer(appVersion, manifest.latestVersion) ||
                       (appVersion == manifest.latestVersion && appBuild < manifest.latestBuild);
    if (!newer)
        return std::nullopt;
    return UpdateOffer{manifest.latestVersion, manifest.notes, manifest.downloadUrl};
}

QList<qint64> versionPieces(const QString &version)
{
    QList<qint64> pieces;
    // An empty version splits into one empty piece, so it reads as [0]; "1.x" reads as [1, 0].
    const QStringList texts = version.split(QLatin1Char('.'));
    for (const QString &text : texts) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        pieces.append(ok ? value : 0);
    }
    return pieces;
}
} // namespace

UpdateService &UpdateService::instance()
{
    static UpdateService service;
    return service;
}

UpdateService::UpdateService(QObject *parent) : QObject(parent) {}

void UpdateService::setNetworkAccessManager(QNetworkAccessManager *manager)
{
    m_network = manager;
}

void UpdateService::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

QNetworkAccessManager *UpdateService::network()
{
    // The app keeps one network manager for its whole life; tests may put their own in place.
    if (!m_network)
        m_network = NetworkAccess::shared();
    return m_network;
}

bool UpdateService::_isVersionNewer(const QString &current, const QString &latest)
{
    const QList<qint64> a = versionPieces(current);
    const QList<qint64> b = versionPieces(latest);
    // Missing pieces of `current` count as 0: "1.2" against "1.2.1" compares 0 with 1 and returns
    // true, while "1.2.3" against "1.2" stops after two equal pieces and returns false.
    for (qsizetype i = 0; i < b.size(); ++i) {
        const qint64 mine = i < a.size() ? a[i] : 0;
        if (mine < b[i])
            return true;
        if (mine > b[i])
            return false;
    }
    return false;
}

QCoro::Task<std::optional<UpdateOffer>> UpdateService::checkUpdate()
{
    // Copied before the first suspension so that a setTimeout call during the wait does not change
    // this check.
    const auto timeout = m_timeout;
    // No manifest address set (the default): no request, nothing to log.
    const QString manifest = BuildSettings::value(BuildSettings::UpdateManifestUrl).trimmed();
    if (manifest.isEmpty())
        co_return std::nullopt;
    try {
        QNetworkRequest request{QUrl(manifest)};
        // A cached manifest would hide a release published since.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        ReplyRelease release{network()->get(request)};
        const auto body = CappedBody::attach(release.reply, UpdateManifest::MaxBodyBytes);

        QPointer<UpdateService> self(this);
        // The wait covers the whole reply, and its result tells whether the reply finished before
        // the timeout.
        const bool finished = co_await qCoro(release.reply.data()).waitForFinished(timeout);
        // If the service was destroyed during the wait, none of its members may be touched, so the
        // check ends without logging.
        if (!self)
            co_return std::nullopt;
        if (!release.reply)
            throw ManifestError(QStringLiteral("request abandoned"));
        if (!finished) {
            release.reply->abort();
            throw ManifestError(QStringLiteral("no answer within %1 ms").arg(timeout.count()));
        }

        QNetworkReply *reply = release.reply;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The server answered, just not with a manifest: nothing to report.
        if (status != 0 && status != 200)
            co_return std::nullopt;
        if (body->overflowed())
            throw ManifestError(QStringLiteral("manifest larger than %1 bytes").arg(body->maxBytes()));
        if (reply->error() != QNetworkReply::NoError)
            throw ManifestError(reply->errorString());
        // Reached only with status 0 and no network error; there is no HTTP answer to parse.
        if (status != 200)
            co_return std::nullopt;
        // The body is read only after the status, the size cap and the error have all been
        // checked.
        body->finish(reply);
        co_return decide(UpdateManifest::parse(
            body->bytes(), BuildSettings::value(BuildSettings::ProductPageUrl), kDefaultNotes));
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Update check failed: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<> UpdateService::checkUpdate(QPointer<QObject> context, std::function<void(UpdateOffer)> present)
{
    QPointer<UpdateService> self(this);
    const std::optional<UpdateOffer> offer = co_await checkUpdate();
    // Each guard ends the check without a call: the service is gone, the screen is gone, there is
    // no offer, or no callback was given.
    if (!self || !context || !offer || !present)
        co_return;
    present(*offer);
}
