/*
 * Builds PostgREST addresses and requests for the backend's public tables and sends them through
 * CloudHttp::send(). Reads parse the body as a JSON array of objects and throw CloudError when it
 * cannot be read. Table names, columns and filter values are percent-encoded before they enter a
 * path or query. With no configured client, every operation throws before anything is sent.
 */
#include "services/cloud/CloudRest.h"

#include "services/cloud/CloudError.h"
#include "services/cloud/CloudHttp.h"
#include "services/cloud/SupabaseClient.h"

#include <QUrl>

namespace {
QByteArray encoded(const QString &text)
{
    // Everything outside the unreserved set is escaped: "+" would otherwise read as a space.
    return QUrl::toPercentEncoding(text);
}

// The table name is escaped into the path; StrictMode takes the query as already encoded.
QUrl tableUrl(const QString &table, const QString &query)
{
    const SupabaseClient *client = SupabaseClient::instance();
    if (!client)
        throw CloudError(QStringLiteral("the cloud backend is not configured"));
    QUrl url = client->restUrl(QString::fromLatin1(encoded(table)));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QNetworkRequest readRequest(const QUrl &url)
{
    QNetworkRequest request = CloudHttp::request(url);
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    // The profile header selects the public schema for reads; writeRequest() uses Content-Profile
    // for the same purpose.
    request.setRawHeader(QByteArrayLiteral("Accept-Profile"), QByteArrayLiteral("public"));
    return request;
}

QNetworkRequest writeRequest(const QUrl &url)
{
    QNetworkRequest request = CloudHttp::request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Content-Profile"), QByteArrayLiteral("public"));
    // Nothing is read back: the backend answers with an empty body.
    request.setRawHeader(QByteArrayLiteral("Prefer"), QByteArrayLiteral("return=minimal"));
    return request;
}

// The operation text is carried into the error, e.g. "select from memo_items".
QList<CloudJson::Row> rowsOf(const QString &operation, const QByteArray &body)
{
    QList<CloudJson::Row> rows;
    QString error;
    if (!CloudJson::parseRows(body, rows, &error))
        throw CloudError(operation, QStringLiteral("unreadable answer: ") + error);
    return rows;
}
} // namespace

QString CloudRest::filterQuery(const Filter &filter)
{
    const QString column = QString::fromLatin1(encoded(filter.column));
    // A null or invalid value gives "col=is.null"; any other value goes through
    // CloudJson::filterText() and is escaped, so column id with value 5 gives "id=eq.5", and text
    // "a+b" gives "eq.a%2Bb".
    if (!filter.value.isValid() || filter.value.isNull())
        return column + QStringLiteral("=is.null");
    return column + QStringLiteral("=eq.") +
           QString::fromLatin1(encoded(CloudJson::filterText(filter.value)));
}

QCoro::Task<std::optional<CloudJson::Row>> CloudRest::selectMaybeOne(QString table, QString columns,
                                                                     Filter filter)
{
    const QString operation = QStringLiteral("select from %1").arg(table);
    const QUrl url = tableUrl(table, QStringLiteral("select=") + QString::fromLatin1(encoded(columns)) +
                                         QLatin1Char('&') + filterQuery(filter));
    const auto answer = co_await CloudHttp::send(operation, "GET", readRequest(url), QByteArray());
    const QList<CloudJson::Row> rows = rowsOf(operation, answer.body);
    // The filter is expected to match at most one row: several raise an error, and none returns
    // nothing.
    if (rows.size() > 1)
        throw CloudError(operation, QStringLiteral("JSON object requested, multiple (or no) rows returned "
                                                   "(PGRST116: %1 rows)")
                                        .arg(rows.size()));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<QList<CloudJson::Row>> CloudRest::selectRows(QString table, QString columns,
                                                         std::optional<Filter> filter, QString orderColumn,
                                                         bool ascending)
{
    const QString operation = QStringLiteral("select from %1").arg(table);
    QString query = QStringLiteral("select=") + QString::fromLatin1(encoded(columns));
    if (filter)
        query += QLatin1Char('&') + filterQuery(*filter);
    // No order parameter is sent when orderColumn is empty; "id" with ascending true appends
    // "&order=id.asc".
    if (!orderColumn.isEmpty())
        query += QStringLiteral("&order=") + QString::fromLatin1(encoded(orderColumn)) +
                 (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    const auto answer =
        co_await CloudHttp::send(operation, "GET", readRequest(tableUrl(table, query)), QByteArray());
    co_return rowsOf(operation, answer.body);
}

QCoro::Task<> CloudRest::insert(QString table, CloudJson::Values row)
{
    const QString operation = QStringLiteral("insert into %1").arg(table);
    // There is no query string: the row travels only in the body.
    co_await CloudHttp::send(operation, "POST", writeRequest(tableUrl(table, QString())),
                             CloudJson::object(row));
}

QCoro::Task<> CloudRest::update(QString table, CloudJson::Values values, Filter filter)
{
    const QString operation = QStringLiteral("update %1").arg(table);
    // The filter becomes the query, which selects the rows the PATCH changes.
    co_await CloudHttp::send(operation, "PATCH", writeRequest(tableUrl(table, filterQuery(filter))),
                             CloudJson::object(values));
}
