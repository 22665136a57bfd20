#pragma once

#include "services/bridge/BridgeHttp.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

// The work behind the bridge's routes once a request has passed the host, size and PIN checks.
// Each route posts its store work when it is called and waits for it; none of them keeps a
// pointer to the server, which may be closed (and deleted) while they wait.
class BridgeRoutes
{
public:
    // The page of "/" (Content-Type text/html).
    static BridgeResponse page();
    // "/api/sync": every room and item, tagged with the store's version (ETag `"prefix-version"`);
    // 304 without a body when `ifNoneMatch` names the current tag.
    static QCoro::Task<BridgeResponse> sync(QByteArray tagPrefix, QByteArray ifNoneMatch);
    static QCoro::Task<BridgeResponse> createRoom(QByteArray body);
    static QCoro::Task<BridgeResponse> send(QByteArray body);
    // "/api/file": `path` as given in the query (null when absent), `download` the raw value.
    static QCoro::Task<BridgeResponse> file(QString path, QString download);

    static BridgeResponse badRequest();
    static BridgeResponse serverError();
    static bool etagMatches(const QByteArray &ifNoneMatch, const QByteArray &etag);
};
