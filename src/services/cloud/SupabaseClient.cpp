/*
 * Holds the one backend client for the process and builds its endpoint addresses from the project
 * address. initialize() checks both settings and only then replaces any earlier client. instance()
 * returns that client, or null before a successful initialize() and after resetForTesting(). Every
 * endpoint keeps the project address's path and appends one service path to it.
 */
#include "services/cloud/SupabaseClient.h"

#include <memory>

namespace {
// Owns the client, so resetting it frees the previous one; a pointer taken from instance() earlier
// must not be used after a later initialize() or resetForTesting().
std::unique_ptr<SupabaseClient> g_client;
}

void SupabaseClient::initialize(const QString &projectUrl, const QString &key)
{
    const QString address = projectUrl.trimmed();
    if (address.isEmpty())
        throw SupabaseInitError("the cloud project address (SUPABASE_URL) is not set");
    if (key.trimmed().isEmpty())
        throw SupabaseInitError("the cloud project key (SUPABASE_KEY) is not set");
    // StrictMode refuses addresses that tolerant parsing would quietly repair, so a malformed
    // setting fails here instead of producing odd request addresses.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        throw SupabaseInitError(QStringLiteral("the cloud project address is not a valid http(s) address: %1")
                                    .arg(addressForLog(address))
                                    .toStdString());
    // The key is kept trimmed, the same form that was checked for emptiness above.
    g_client.reset(new SupabaseClient(url, key.trimmed()));
}

QString SupabaseClient::addressForLog(const QString &address)
{
    // Tolerant parsing lets even a sloppy setting be echoed into an error message; only an address
    // that still cannot be read is replaced by the fixed text.
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return QStringLiteral("(unreadable address)");
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

SupabaseClient *SupabaseClient::instance()
{
    return g_client.get();
}

void SupabaseClient::resetForTesting()
{
    g_client.reset();
}

QUrl SupabaseClient::join(const QString &path) const
{
    QUrl u = m_url;
    QString base = u.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    u.setPath(base + path);
    return u;
}

QUrl SupabaseClient::restUrl(const QString &table) const
{
    return join(QStringLiteral("/rest/v1/") + table);
}

QUrl SupabaseClient::storageUrl(const QString &path) const
{
    return join(QStringLiteral("/storage/v1/") + path);
}

QUrl SupabaseClient::realtimeUrl() const
{
    QUrl u = join(QStringLiteral("/realtime/v1/websocket"));
    // The websocket scheme follows the project's: https gives wss, and anything else gives ws.
    u.setScheme(m_url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return u;
}
