#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QVariantMap>

// The hosted backend's stand-in (support/supabase/standin.mjs, run by node) for one test: REST
// tables, storage and the realtime feed on a loopback port, steered through its /__standin/ routes.
// The process ends with the fixture.
class BackendStandIn
{
public:
    explicit BackendStandIn(QString key = QStringLiteral("sb_publishable_test_key"));
    ~BackendStandIn();
    BackendStandIn(const BackendStandIn &) = delete;
    BackendStandIn &operator=(const BackendStandIn &) = delete;

    // Starts the server; false (with the reason in error()) when node or the script cannot run.
    bool start();
    QString error() const { return m_error; }
    QString base() const { return m_base; }
    QString key() const { return m_key; }

    QList<QVariantMap> rows(const QString &table);
    // Written as a client's insert would be (realtime subscribers hear of it); returns the row.
    QVariantMap insertRow(const QString &table, const QVariantMap &values);
    // Every stored object: "key" ("bucket/path"), "size", "contentType", "cacheControl".
    QList<QVariantMap> objects();
    // Requests by "METHOD /path" (storage paths cut after the bucket), since the last reset.
    QVariantMap counts();
    int totalRequests();
    void resetCounts();
    // The next `count` requests of `method` whose path starts with `pathPrefix` fail with
    // `status` and `message`.
    void failNext(const QString &method, const QString &pathPrefix, int status, const QString &message,
                  int count = 1);
    // Closes every realtime connection and refuses new ones for `refuseMs`.
    void dropRealtime(int refuseMs);
    // "connections", "channels", "joins", "heartbeats".
    QVariantMap realtime();

private:
    QByteArray call(const QByteArray &verb, const QString &path, const QByteArray &body = QByteArray());

    QString m_key;
    QString m_base;
    QString m_error;
    QProcess m_process;
};
