#include "services/UpdateService.h"

#include "core/BuildSettings.h"
#include "core/ConsoleLog.h"
#include "core/GlobalConfig.h"
#include "services/NetworkAccess.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <stdexcept>

namespace {
const QString kDefaultNotes = QStringLiteral("새로운 버전이 출시되었습니다.");

class CheckFailed : public std::runtime_error
{
public:
    explicit CheckFailed(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

struct Manifest
{
    QString latestVersion;
    qint64 latestBuild = 0;
    QString downloadUrl;
    QString notes;
};

// Absent and null members take their defaults; a member of another kind is a broken manifest.
QString textMember(const rapidjson::Document &doc, const char *name, const QString &fallback)
{
    const auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || it->value.IsNull())
        return fallback;
    if (!it->value.IsString())
        throw CheckFailed(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(name)));
    return QString::fromUtf8(it->value.GetString(), qsizetype(it->value.GetStringLength()));
}

qint64 integerMember(const rapidjson::Document &doc, const char *name, qint64 fallback)
{
    const auto it = doc.FindMember(name);
    if (it == doc.MemberEnd() || it->value.IsNull())
        return fallback;
    if (!it->value.IsInt64())
        throw CheckFailed(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(name)));
    return it->value.GetInt64();
}

Manifest parseManifest(const QByteArray &body)
{
    rapidjson::Document doc;
    doc.Parse(body.constData(), size_t(body.size()));
    if (doc.HasParseError()) {
        throw CheckFailed(QStringLiteral("invalid JSON: %1 (offset %2)")
                              .arg(QString::fromUtf8(rapidjson::GetParseError_En(doc.GetParseError())))
                              .arg(doc.GetErrorOffset()));
    }
    if (!doc.IsObject())
        throw CheckFailed(QStringLiteral("manifest is not a JSON object"));
    Manifest m;
    m.latestVersion = textMember(doc, "latest_version", QString());
    m.latestBuild = integerMember(doc, "latest_build", 0);
    m.downloadUrl = textMember(doc, "download_url", BuildSettings::value(BuildSettings::ProductPageUrl));
    m.notes = textMember(doc, "notes", kDefaultNotes);
    return m;
}

std::optional<UpdateOffer> decide(const Manifest &manifest)
{
    const QString appVersion = GlobalConfig::appVersion();
    bool ok = false;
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
    const QStringList texts = version.split(QLatin1Char('.'));
    for (const QString &text : texts) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        pieces.append(ok ? value : 0);
    }
    return pieces;
}

// The reply is handed back to its manager's event loop whichever way the check ends.
struct ReplyRelease
{
    QPointer<QNetworkReply> reply;
    ~ReplyRelease()
    {
        if (reply)
            reply->deleteLater();
    }
};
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

        QPointer<UpdateService> self(this);
        const bool finished = co_await qCoro(release.reply.data()).waitForFinished(timeout);
        if (!self)
            co_return std::nullopt;
        if (!release.reply)
            throw CheckFailed(QStringLiteral("request abandoned"));
        if (!finished) {
            release.reply->abort();
            throw CheckFailed(QStringLiteral("no answer within %1 ms").arg(timeout.count()));
        }

        QNetworkReply *reply = release.reply;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The server answered, just not with a manifest: nothing to report.
        if (status != 0 && status != 200)
            co_return std::nullopt;
        if (reply->error() != QNetworkReply::NoError)
            throw CheckFailed(reply->errorString());
        if (status != 200)
            co_return std::nullopt;
        co_return decide(parseManifest(reply->readAll()));
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Update check failed: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<> UpdateService::checkUpdate(QPointer<QObject> context, std::function<void(UpdateOffer)> present)
{
    QPointer<UpdateService> self(this);
    const std::optional<UpdateOffer> offer = co_await checkUpdate();
    if (!self || !context || !offer || !present)
        co_return;
    present(*offer);
}
