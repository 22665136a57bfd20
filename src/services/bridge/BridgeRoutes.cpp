/*
 * Implements the bridge's routes as static functions that each turn request input into a
 * BridgeResponse. The coroutine routes post their store work through MirelDatabase futures or
 * BridgeStoreQueries jobs, then co_await it. Most exceptions thrown while awaiting become a 500.
 * sync tags the full dump with an ETag built from a server prefix and the store's write count, and
 * answers 304 when the client already holds that tag. createRoom and send check the JSON body's
 * fields and then insert records stamped by Clock. file serves only paths the store links to an
 * item, and reads the file away from the event loop.
 */
#include "services/bridge/BridgeRoutes.h"

#include "core/Clock.h"
#include "core/FutureResult.h"
#include "core/JsonInput.h"
#include "database/MirelDatabase.h"
#include "services/bridge/BridgeFiles.h"
#include "services/bridge/BridgePage.h"
#include "services/bridge/BridgeStoreQueries.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "services/db/RoomDbService.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <rapidjson/document.h>

namespace {
using Status = BridgeResponse::Status;

// A request body as a JSON object, or nullopt when it is not one. Parsed iteratively, so deep
// nesting costs heap, not stack (the body is already bounded in size).
std::optional<rapidjson::Document> parseObject(const QByteArray &body)
{
    // A request body is outside input: bounded in depth like every other JSON we read.
    rapidjson::Document doc;
    // A body that fails JsonInput::parse and a body whose top level is not an object (for example
    // "[1]") both give nullopt.
    if (!JsonInput::parse(doc, body) || !doc.IsObject())
        return std::nullopt;
    return doc;
}

// A key that is absent and a key holding JSON null both count as missing, so {"title":null} is
// handled like {}.
bool present(const rapidjson::Document &doc, const char *key)
{
    const auto it = doc.FindMember(key);
    return it != doc.MemberEnd() && !it->value.IsNull();
}

QString textOf(const rapidjson::Value &v)
{
    return QString::fromUtf8(v.GetString(), qsizetype(v.GetStringLength()));
}

// Gives nullopt only when the file cannot be opened, for example when it is missing or unreadable.
// An empty file gives an empty array.
std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
} // namespace

BridgeResponse BridgeRoutes::badRequest()
{
    return BridgeResponse::text(Status::BadRequest, "Bad Request");
}

BridgeResponse BridgeRoutes::serverError()
{
    return BridgeResponse::text(Status::InternalServerError, "Internal Server Error");
}

BridgeResponse BridgeRoutes::page()
{
    BridgeResponse r;
    r.addHeader("Content-Type", "text/html");
    r.body = BridgePage::html();
    return r;
}

// If-None-Match may list several tags separated by commas. Each tag is trimmed and loses a weak
// "W/" prefix before it is compared, and "*" matches any tag. Example: the header `W/"ab-7", "x"`
// against the etag `"ab-7"` gives `"ab-7"` as its first entry, which matches. An empty header
// never matches.
bool BridgeRoutes::etagMatches(const QByteArray &ifNoneMatch, const QByteArray &etag)
{
    if (ifNoneMatch.isEmpty())
        return false;
    const QList<QByteArray> tags = ifNoneMatch.split(',');
    for (QByteArray tag : tags) {
        tag = tag.trimmed();
        if (tag.startsWith("W/"))
            tag = tag.mid(2);
        if (tag == "*" || tag == etag)
            return true;
    }
    return false;
}

QCoro::Task<BridgeResponse> BridgeRoutes::sync(QByteArray tagPrefix, QByteArray ifNoneMatch)
{
    try {
        MirelDatabase &db = DatabaseService::instance().database();
        // The version is read before the reads are posted: the tag never claims more than they see.
        QFuture<qint64> versionFuture = BridgeStoreQueries::writeCount(db);
        const qint64 version = co_await versionFuture;
        // The quotes belong to the tag itself. For example, the prefix abc and version 42 give
        // `"abc-42"`, and that is the form etagMatches compares against.
        const QByteArray etag = '"' + tagPrefix + '-' + QByteArray::number(version) + '"';
        // The 304 answer repeats ETag and Cache-Control but has an empty body, and
        // BridgeServer::write sends no Content-Length for it.
        if (etagMatches(ifNoneMatch, etag)) {
            BridgeResponse r;
            r.status = Status::NotModified;
            r.addHeader("ETag", etag);
            r.addHeader("Cache-Control", "no-cache");
            co_return r;
        }
        // Written from the rows on the store's thread: no records to build, convert and free here.
        BridgeResponse r = BridgeResponse::json(co_await takeResult(db.getAllAsJson()));
        r.addHeader("ETag", etag);
        // no-cache makes the client check back with If-None-Match each time instead of reusing its
        // copy without asking.
        r.addHeader("Cache-Control", "no-cache");
        co_return r;
    } catch (...) {
        co_return serverError();
    }
}

QCoro::Task<BridgeResponse> BridgeRoutes::createRoom(QByteArray body)
{
    const std::optional<rapidjson::Document> doc = parseObject(body);
    if (!doc)
        co_return serverError();
    // Checks run in order, each with its own status: a body that is not an object gives 500, a
    // missing or null title gives 400, a title that is not a string gives 500, and an empty string
    // gives 400.
    if (!present(*doc, "title"))
        co_return badRequest();
    const rapidjson::Value &title = (*doc)["title"];
    if (!title.IsString())
        co_return serverError();
    if (title.GetStringLength() == 0)
        co_return badRequest();
    // createdAt and updatedAt share a single Clock reading, so a new room starts with both stamps
    // equal.
    MemoRoomsCompanion room = MemoRoomsCompanion::insert(textOf(title));
    const QDateTime now = Clock::now();
    room.createdAt = now;
    room.updatedAt = now;
    try {
        QFuture<qint64> created = DatabaseService::instance().database().createRoom(room);
        const qint64 id = co_await created;
        // The id returned by the store goes straight into the body, for example
        // {"status":"success","roomId":17}.
        co_return BridgeResponse::json(
            QByteArrayLiteral("{\"status\":\"success\",\"roomId\":") + QByteArray::number(id) + '}', false);
    } catch (...) {
        co_return serverError();
    }
}

QCoro::Task<BridgeResponse> BridgeRoutes::send(QByteArray body)
{
    const std::optional<rapidjson::Document> doc = parseObject(body);
    if (!doc)
        co_return serverError();
    // Presence checks come first and give 400. Type checks follow and give 500: a roomId of 3.5 or
    // "3" is not an Int64.
    if (!present(*doc, "roomId") || !present(*doc, "content"))
        co_return badRequest();
    const rapidjson::Value &roomId = (*doc)["roomId"];
    const rapidjson::Value &content = (*doc)["content"];
    if (!roomId.IsInt64() || !content.IsString())
        co_return serverError();
    MemoItemsCompanion item = MemoItemsCompanion::insert(roomId.GetInt64(), textOf(content));
    item.senderId = std::optional<QString>(PcPortalSender);
    item.createdAt = Clock::now();
    // touch carries only the room id and, once the insert is done, updatedAt.
    MemoRoomsCompanion touch;
    touch.id = roomId.GetInt64();
    try {
        MirelDatabase &db = DatabaseService::instance().database();
        // The insert is awaited before the room is touched. If the insert throws, the room's
        // updatedAt stays as it was.
        QFuture<qint64> added = db.addItemCompanion(item);
        co_await added;
        // A second Clock reading, taken after the insert finishes, so the room's updatedAt is
        // never earlier than the item's createdAt.
        touch.updatedAt = Clock::now();
        QFuture<int> touched = db.updateRoomCompanion(touch);
        co_await touched;
        co_return BridgeResponse::json(QByteArrayLiteral("{\"status\":\"success\"}"), false);
    } catch (...) {
        co_return serverError();
    }
}

QCoro::Task<BridgeResponse> BridgeRoutes::file(QString path, QString download)
{
    // A null path means the query had no "path" key, which gives 400. A path that is present but
    // empty goes on to the lookup.
    if (path.isNull())
        co_return badRequest();
    const BridgeResponse notFound = BridgeResponse::text(Status::NotFound, "File not found");
    // Dot segments are resolved once, and that same string is both checked against the store and
    // opened.
    const QString resolved = BridgeFiles::resolveDotSegments(path);
    try {
        QFuture<bool> owned =
            BridgeStoreQueries::isItemFile(DatabaseService::instance().database(), resolved);
        // A path that no item references gets the same 404 as a file that cannot be read.
        if (!co_await owned)
            co_return notFound;
    } catch (...) {
        co_return serverError();
    }
    // Read beside the event loop: a large file must not hold up other requests.
    QFuture<std::optional<QByteArray>> read = QtConcurrent::run(readWholeFile, resolved);
    const std::optional<QByteArray> bytes = co_await read;
    if (!bytes)
        co_return notFound;
    BridgeResponse r;
    r.addHeader("Content-Type", BridgeFiles::contentType(resolved));
    r.addHeader("Content-Disposition",
                BridgeFiles::contentDisposition(resolved, download == QLatin1String("true")));
    // Lets the client reuse the file for an hour without asking again.
    r.addHeader("Cache-Control", "public, max-age=3600");
    r.body = *bytes;
    co_return r;
}
