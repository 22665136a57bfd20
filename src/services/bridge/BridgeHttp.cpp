/*
 * Copies a server request into a BridgeRequest of plain values and builds BridgeResponse values
 * for the bridge routes. The request side decodes the path fully but keeps the query raw until
 * queryValue decodes one item. The response side builds plain-text and JSON answers and looks up
 * headers by name.
 */
#include "services/bridge/BridgeHttp.h"

#include <QUrlQuery>

BridgeRequest BridgeRequest::from(const QHttpServerRequest &request)
{
    BridgeRequest out;
    out.method = request.method();
    const QUrl url = request.url();
    // The path is fully decoded here; the query is kept encoded so that "+" and "%2B" can still be
    // told apart later.
    out.path = url.path(QUrl::FullyDecoded);
    out.rawQuery = url.query(QUrl::FullyEncoded);
    const auto headers = request.headers();
    for (const auto &h : headers) {
        const QByteArray name = h.first.toLower();
        // Only the first value of a repeated header is kept; later ones with the same lower-cased
        // name are ignored.
        if (!out.headers.contains(name))
            out.headers.insert(name, h.second);
    }
    out.body = request.body();
    return out;
}

QString BridgeRequest::queryValue(const QString &name) const
{
    if (rawQuery.isEmpty())
        return QString();
    // A plus is a space in a query string; an encoded plus (%2B) stays a plus.
    QString query = rawQuery;
    // For example, "q=a+b%2Bc" becomes "q=a%20b%2Bc", which decodes to "a b+c".
    query.replace(QLatin1Char('+'), QLatin1String("%20"));
    const QUrlQuery q(query);
    if (!q.hasQueryItem(name))
        return QString();
    const QString value = q.queryItemValue(name, QUrl::FullyDecoded);
    // A present but empty item is returned as an empty string rather than a null one, keeping it
    // apart from an absent name.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

BridgeResponse BridgeResponse::text(Status status, const QByteArray &body)
{
    BridgeResponse r;
    r.status = status;
    r.addHeader("Content-Type", "text/plain; charset=utf-8");
    r.body = body;
    return r;
}

BridgeResponse BridgeResponse::json(const QByteArray &body, bool withContentType)
{
    BridgeResponse r;
    // No status is set, so a JSON answer always keeps the default Ok.
    if (withContentType)
        r.addHeader("Content-Type", "application/json");
    r.body = body;
    return r;
}

QByteArray BridgeResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        // Names compare without case; the first matching header wins, and an absent name gives an
        // empty array.
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}
