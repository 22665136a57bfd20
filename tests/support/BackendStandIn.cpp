#include "support/BackendStandIn.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

BackendStandIn::BackendStandIn(QString key) : m_key(std::move(key)) {}

BackendStandIn::~BackendStandIn()
{
    // Closes the input, waits up to 2 s for the script to exit, and if it has not exited, kills it
    // and waits up to 2 s more.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

bool BackendStandIn::start()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        m_error = QStringLiteral("node is not installed");
        return false;
    }
    // The script's error output goes to the test's own error output, while standard output stays
    // readable for the READY line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(node, {QStringLiteral(MIREL_STANDIN_SCRIPT), QStringLiteral("--key"), m_key});
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    // Reads until a newline arrives or 15 s pass; the loop stops early once no data came within
    // 500 ms and the process has exited.
    while (timer.elapsed() < 15000 && !out.contains('\n')) {
        if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning)
            break;
        out += m_process.readAllStandardOutput();
    }
    const QByteArray line = out.trimmed();
    if (!line.startsWith("READY ")) {
        m_error = QStringLiteral("the stand-in did not start: ") + QString::fromUtf8(out);
        return false;
    }
    m_base = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(6));
    return true;
}

QByteArray BackendStandIn::call(const QByteArray &verb, const QString &path, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has not finished after 10 s, the loop ends anyway and readAll returns whatever
    // has arrived so far, which may be nothing.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

namespace {
// Invalid JSON or a top level that is not an array gives an empty list; an element that is not an
// object becomes an empty map.
QList<QVariantMap> mapsOf(const QByteArray &json)
{
    QList<QVariantMap> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(json).array())
        out.append(v.toObject().toVariantMap());
    return out;
}
} // namespace

QList<QVariantMap> BackendStandIn::rows(const QString &table)
{
    return mapsOf(call("GET", QStringLiteral("/__standin/rows/") + table));
}

QVariantMap BackendStandIn::insertRow(const QString &table, const QVariantMap &values)
{
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact);
    const QList<QVariantMap> stored = mapsOf(call("POST", QStringLiteral("/__standin/rows/") + table, body));
    return stored.isEmpty() ? QVariantMap() : stored.first();
}

QList<QVariantMap> BackendStandIn::objects()
{
    return mapsOf(call("GET", QStringLiteral("/__standin/objects")));
}

QVariantMap BackendStandIn::counts()
{
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/__standin/counts"))).object().toVariantMap();
}

// Adds up the per-route counts, with any value that is not a number counting as 0.
int BackendStandIn::totalRequests()
{
    int total = 0;
    const QVariantMap all = counts();
    for (const QVariant &v : all)
        total += v.toInt();
    return total;
}

void BackendStandIn::resetCounts()
{
    call("DELETE", QStringLiteral("/__standin/counts"));
}

void BackendStandIn::failNext(const QString &method, const QString &pathPrefix, int status,
                              const QString &message, int count)
{
    // Built piece by piece: an encoded "/" is "%2F", which QString::arg would take for a placeholder.
    const auto encoded = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    // For example, a path prefix of "/rest" is sent as "%2Frest".
    const QString query = QStringLiteral("?method=") + encoded(method) + QStringLiteral("&path=") +
                          encoded(pathPrefix) + QStringLiteral("&status=") + QString::number(status) +
                          QStringLiteral("&message=") + encoded(message) + QStringLiteral("&count=") +
                          QString::number(count);
    call("POST", QStringLiteral("/__standin/fail") + query);
}

void BackendStandIn::dropRealtime(int refuseMs)
{
    // arg is safe here because the only thing it fills in is a number.
    call("POST", QStringLiteral("/__standin/drop?refuseMs=%1").arg(refuseMs));
}

QVariantMap BackendStandIn::realtime()
{
    return QJsonDocument::fromJson(call("GET", QStringLiteral("/__standin/realtime")))
        .object()
        .toVariantMap();
}
