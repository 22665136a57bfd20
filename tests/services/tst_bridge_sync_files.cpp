// "/api/sync" (shape, member order, revalidation) and "/api/file" (which files, which headers)
// over a real loopback connection.
#include "core/Clock.h"
#include "support/BridgeFixture.h"
#include "support/HttpTestClient.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QDir>
#include <QFile>
#include <QtTest/QTest>
#include <memory>
#include <rapidjson/document.h>

using namespace StoreFixtures;
using Headers = HttpTestClient::Headers;

namespace {
// Checks /api/sync and /api/file over loopback, with a fresh profile and bridge for each test as
// set up in init and torn down in cleanup. The sync tests seed rooms and items straight into the
// store and parse the reply with rapidjson. They compare member order, nulls, escaping and
// epoch-millisecond timestamps, then check revalidation with ETag and If-None-Match. The file
// tests write files under the profile's data directory, register them as an item's content or
// thumbnail, and request them by absolute percent-encoded path. They check which files are served
// and with which Content-Type, Content-Disposition and Cache-Control headers.
QStringList keysInOrder(const rapidjson::Value &object)
{
    QStringList keys;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        keys << QString::fromUtf8(it->name.GetString());
    return keys;
}

// Reads a JSON string as a QString and turns a JSON null into the text null, so both kinds of
// value can be checked through one call.
QString text(const rapidjson::Value &v)
{
    return v.IsNull() ? QStringLiteral("null") : QString::fromUtf8(v.GetString());
}

// Creates the parent directories first, because table rows name files in subfolders such as f/ and
// t/.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestBridgeSyncFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<HttpTestClient> m_client;
    QByteArray m_pin;

    // The real PIN as a header, sent with every request here that is meant to succeed.
    Headers pin() const { return Headers{qMakePair(QByteArray("X-Pairing-PIN"), m_pin)}; }

private Q_SLOTS:
    // The profile comes before the bridge, and the client takes the port the bridge bound; 0 means
    // the bridge did not start.
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        const quint16 port = BridgeFixture::start();
        QVERIFY(port != 0);
        m_client = std::make_unique<HttpTestClient>(port);
        m_pin = BridgeFixture::service().pin().toLatin1();
    }

    void cleanup()
    {
        m_client.reset();
        BridgeFixture::reset();
        m_profile.reset();
    }

    // Seeds two rooms and two items with fixed ids. Room 7 is plain. Room 9 sets every optional
    // field, with HTML in the title and Hangul in the notice, to show both come back unchanged.
    // Item 11 has quotes in its content to test JSON escaping. Item 12 is an image with reactions,
    // a thumbnail and JSON metadata text.
    void syncShape()
    {
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        const QDateTime updated = QDateTime::fromMSecsSinceEpoch(1'700'000'500'000);
        await(db().insertRoomRaw(7, QStringLiteral("Plain"), std::nullopt, created, updated, false));
        MemoRoomsCompanion fav = MemoRoomsCompanion::insert(QStringLiteral("Fav <b>"));
        fav.id = 9;
        fav.profileUrl = std::optional<QString>(QStringLiteral("waves:FF8800"));
        fav.notice = std::optional<QString>(QStringLiteral("공지"));
        fav.isFavorite = true;
        fav.isLocked = true;
        fav.sortOrder = 3;
        fav.createdAt = created;
        fav.updatedAt = updated;
        await(db().createRoom(fav));
        const QString meta = QStringLiteral("{\"title\": \"kept as text\"}");
        // The flag after the timestamp is false here and true for item 12, whose isAnnotation is
        // checked below.
        await(db().insertItemRaw(11, 7, QStringLiteral("hello \"world\""), QStringLiteral("text"), created,
                                 false, std::nullopt));
        await(db().insertItemRaw(12, 9, QStringLiteral("/data/pic.jpg"), QStringLiteral("image"), updated,
                                 true, QStringLiteral("👍,❤️"), QStringLiteral("/data/thumb.jpg"),
                                 meta));

        const auto reply = m_client->get(QStringLiteral("/api/sync"), pin());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));
        rapidjson::Document doc;
        doc.Parse(reply.body.constData(), size_t(reply.body.size()));
        QVERIFY(!doc.HasParseError() && doc.IsObject());
        // Top-level members are compared in order, so the reply must put rooms before items.
        QCOMPARE(keysInOrder(doc), QStringList({"rooms", "items"}));

        const auto &rooms = doc["rooms"];
        QCOMPARE(rooms.Size(), 2u);
        // The store's all-rooms order: favourites first.
        const auto &r = rooms[0];
        // Each room carries all ten members in this fixed order; an absent value appears as JSON
        // null rather than being left out.
        QCOMPARE(keysInOrder(r),
                 QStringList({"id", "title", "profileUrl", "pinnedMessageId", "notice", "isFavorite",
                              "isLocked", "sortOrder", "createdAt", "updatedAt"}));
        QCOMPARE(r["id"].GetInt64(), 9);
        QCOMPARE(text(r["title"]), QStringLiteral("Fav <b>"));
        QCOMPARE(text(r["profileUrl"]), QStringLiteral("waves:FF8800"));
        QVERIFY(r["pinnedMessageId"].IsNull());
        QCOMPARE(text(r["notice"]), QStringLiteral("공지"));
        QVERIFY(r["isFavorite"].IsTrue());
        QVERIFY(r["isLocked"].IsTrue());
        QCOMPARE(r["sortOrder"].GetInt64(), 3);
        // Timestamps are sent as integer epoch milliseconds.
        QCOMPARE(r["createdAt"].GetInt64(), created.toMSecsSinceEpoch());
        QCOMPARE(r["updatedAt"].GetInt64(), updated.toMSecsSinceEpoch());
        // The second room is room 7, which has no profile URL and is not a favourite.
        QVERIFY(rooms[1]["profileUrl"].IsNull());
        QVERIFY(rooms[1]["isFavorite"].IsFalse());

        const auto &items = doc["items"];
        QCOMPARE(items.Size(), 2u);
        const rapidjson::Value *image = nullptr;
        const rapidjson::Value *plain = nullptr;
        // This test does not rely on item order, so each item is found by id: 12 is the image and
        // the other is the plain item.
        for (const auto &i : items.GetArray())
            (i["id"].GetInt64() == 12 ? image : plain) = &i;
        QVERIFY(image && plain);
        QCOMPARE(keysInOrder(*image),
                 QStringList({"id", "roomId", "content", "type", "senderId", "isAnnotation", "reactions",
                              "createdAt", "isLocked", "thumbnailPath", "cloudThumbnailUrl", "metadata"}));
        QCOMPARE((*image)["roomId"].GetInt64(), 9);
        QCOMPARE(text((*image)["type"]), QStringLiteral("image"));
        QVERIFY((*image)["isAnnotation"].IsTrue());
        QCOMPARE(text((*image)["reactions"]), QStringLiteral("👍,❤️"));
        QCOMPARE(text((*image)["thumbnailPath"]), QStringLiteral("/data/thumb.jpg"));
        QVERIFY((*image)["cloudThumbnailUrl"].IsNull());
        // metadata is sent as the stored JSON text, a string, not as a nested object.
        QCOMPARE(text((*image)["metadata"]), meta); // unparsed text
        // Item 12 was seeded with the updated time as its createdAt.
        QCOMPARE((*image)["createdAt"].GetInt64(), updated.toMSecsSinceEpoch());
        QCOMPARE(text((*plain)["content"]), QStringLiteral("hello \"world\""));
        QVERIFY((*plain)["senderId"].IsNull());
        QVERIFY((*plain)["reactions"].IsNull());
        QVERIFY((*plain)["metadata"].IsNull());
        QVERIFY((*plain)["isLocked"].IsFalse());
    }

    // The first reply carries a quoted ETag and Cache-Control no-cache, so clients must
    // revalidate. Sending the tag back as If-None-Match gets 304, with an empty body and the same
    // tag, while nothing has changed. After an item is added, the tag changes and the full body
    // comes back with 200.
    void syncRevalidates()
    {
        const qint64 roomId = makeRoom(QStringLiteral("r"));
        const auto first = m_client->get(QStringLiteral("/api/sync"), pin());
        QCOMPARE(first.status, 200);
        QCOMPARE(first.header("Cache-Control"), QByteArray("no-cache"));
        const QByteArray tag = first.header("ETag");
        QVERIFY(tag.startsWith('"') && tag.endsWith('"'));

        Headers conditional = pin();
        conditional.append(qMakePair(QByteArray("If-None-Match"), tag));
        const auto unchanged = m_client->get(QStringLiteral("/api/sync"), conditional);
        QCOMPARE(unchanged.status, 304);
        QVERIFY(unchanged.body.isEmpty());
        QCOMPARE(unchanged.header("ETag"), tag);

        // A wrong PIN gets no 304, even with the right tag.
        Headers wrong{qMakePair(QByteArray("X-Pairing-PIN"), QByteArray("000000")),
                      qMakePair(QByteArray("If-None-Match"), tag)};
        QCOMPARE(m_client->get(QStringLiteral("/api/sync"), wrong).status, 403);

        await(db().addItem(roomId, QStringLiteral("new")));
        const auto changed = m_client->get(QStringLiteral("/api/sync"), conditional);
        QCOMPARE(changed.status, 200);
        QVERIFY(changed.header("ETag") != tag);
        QVERIFY(changed.body.contains("\"content\":\"new\""));
    }

    // In these rows a file is served when an image or file item names it as content, or an item
    // names it as its thumbnail, and the file exists. Dot segments are resolved before the match.
    // The type follows the extension regardless of case, an unknown extension falls back to
    // octet-stream, and only download=true, exactly, switches inline to attachment.
    void fileRoute_data()
    {
        QTest::addColumn<QString>("stored");    // file the item names ("" for none)
        QTest::addColumn<QString>("type");      // the item's type
        QTest::addColumn<bool>("asThumbnail");  // stored as the thumbnail path instead of the content
        QTest::addColumn<QString>("onDisk");    // file that exists ("" for none)
        QTest::addColumn<QString>("requested"); // path asked for (the data dir is put in front)
        QTest::addColumn<QString>("extra");     // more of the query
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("disposition");

        const QByteArray jpeg = "image/jpeg";
        QTest::newRow("item file") << "f/photo.jpg"
                                   << "image" << false << "f/photo.jpg"
                                   << "f/photo.jpg"
                                   << "" << 200 << jpeg << QByteArray("inline; filename=\"photo.jpg\"");
        QTest::newRow("thumbnail") << "t/thumb.png"
                                   << "text" << true << "t/thumb.png"
                                   << "t/thumb.png"
                                   << "" << 200 << QByteArray("image/png")
                                   << QByteArray("inline; filename=\"thumb.png\"");
        QTest::newRow("file of no item") << ""
                                         << "image" << false << "f/secret.jpg"
                                         << "f/secret.jpg"
                                         << "" << 404 << QByteArray() << QByteArray();
        QTest::newRow("text item's content is no file") << "f/note.pdf"
                                                        << "text" << false << "f/note.pdf"
                                                        << "f/note.pdf"
                                                        << "" << 404 << QByteArray() << QByteArray();
        QTest::newRow("missing file of an item") << "f/gone.jpg"
                                                 << "image" << false << ""
                                                 << "f/gone.jpg"
                                                 << "" << 404 << QByteArray() << QByteArray();
        QTest::newRow("dot segments onto an item file")
            << "f/photo.jpg"
            << "image" << false << "f/photo.jpg"
            << "f/x/../photo.jpg"
            << "" << 200 << jpeg << QByteArray("inline; filename=\"photo.jpg\"");
        QTest::newRow("dot segments off it") << "f/photo.jpg"
                                             << "image" << false << "secret.jpg"
                                             << "f/../secret.jpg"
                                             << "" << 404 << QByteArray() << QByteArray();
        QTest::newRow("upper-case JPEG") << "f/SCAN.JPEG"
                                         << "file" << false << "f/SCAN.JPEG"
                                         << "f/SCAN.JPEG"
                                         << "" << 200 << jpeg << QByteArray("inline; filename=\"SCAN.JPEG\"");
        QTest::newRow("heic") << "f/p.heic"
                              << "image" << false << "f/p.heic"
                              << "f/p.heic"
                              << "" << 200 << QByteArray("application/octet-stream")
                              << QByteArray("inline; filename=\"p.heic\"");
        QTest::newRow("docx download")
            << "f/r.docx"
            << "file" << false << "f/r.docx"
            << "f/r.docx"
            << "&download=true" << 200
            << QByteArray("application/vnd.openxmlformats-officedocument.wordprocessingml"
                          ".document")
            << QByteArray("attachment; filename=\"r.docx\"");
        QTest::newRow("download must be exactly true")
            << "f/a.pdf"
            << "file" << false << "f/a.pdf"
            << "f/a.pdf"
            << "&download=TRUE" << 200 << QByteArray("application/pdf")
            << QByteArray("inline; filename=\"a.pdf\"");
        // The file name in the filename parameter is percent-encoded as UTF-8, spaces included,
        // while the parentheses are left as they are.
        QTest::newRow("space and Hangul")
            << "f/내 사진 (1).webp"
            << "image" << false << "f/내 사진 (1).webp"
            << "f/내 사진 (1).webp"
            << "&download=true" << 200 << QByteArray("image/webp")
            << QByteArray("attachment; filename=\"%EB%82%B4%20%EC%82%AC%EC%A7%84%20(1)"
                          ".webp\"");
    }

    void fileRoute()
    {
        QFETCH(QString, stored);
        QFETCH(QString, type);
        QFETCH(bool, asThumbnail);
        QFETCH(QString, onDisk);
        QFETCH(QString, requested);
        QFETCH(QString, extra);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, disposition);

        // Stored and requested paths are both absolute, built on the profile's data directory.
        const QString dir = m_profile->dataDir() + QLatin1Char('/');
        // The body is built from the file's own name, so a 200 body shows exactly which file was
        // read.
        const QByteArray bytes = "bytes of " + onDisk.toUtf8();
        if (!onDisk.isEmpty())
            writeFile(dir + onDisk, bytes);
        const qint64 roomId = makeRoom(QStringLiteral("files"));
        if (!stored.isEmpty()) {
            // For a thumbnail row the content is the unrelated text x, so only the thumbnail path
            // can match the request.
            MemoItemsCompanion item =
                MemoItemsCompanion::insert(roomId, asThumbnail ? QStringLiteral("x") : dir + stored);
            item.type = type;
            if (asThumbnail)
                item.thumbnailPath = std::optional<QString>(dir + stored);
            await(db().addItemCompanion(item));
        }
        // The whole absolute path is percent-encoded, slashes included; the extra query parameters
        // follow unencoded.
        const QString query = QStringLiteral("/api/file?path=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(dir + requested)) + extra;
        const auto reply = m_client->get(query, pin());
        QCOMPARE(reply.status, status);
        // Every refusal in the table gives the same body, whether the file is missing, named by no
        // item, or reached through dot segments.
        if (status != 200) {
            QCOMPARE(reply.body, QByteArray("File not found"));
            return;
        }
        QCOMPARE(reply.body, bytes);
        QCOMPARE(reply.header("Content-Type"), contentType);
        QCOMPARE(reply.header("Content-Disposition"), disposition);
        // Served files are marked as cacheable for an hour.
        QCOMPARE(reply.header("Cache-Control"), QByteArray("public, max-age=3600"));
    }

    void fileQueryTakesPlusAsSpaceAndPinInQuery()
    {
        // An image element sends the PIN in the query, and forms write a space as "+".
        const QString path = m_profile->dataDir() + QStringLiteral("/my photo.jpg");
        writeFile(path, "jpeg");
        const qint64 roomId = makeRoom(QStringLiteral("r"));
        MemoItemsCompanion item = MemoItemsCompanion::insert(roomId, path);
        item.type = QStringLiteral("image");
        await(db().addItemCompanion(item));
        QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path));
        // The space in the name goes out as +, and the bridge must turn it back into a space to
        // match the stored path.
        encoded.replace(QStringLiteral("%20"), QStringLiteral("+"));
        const auto reply =
            m_client->get(QStringLiteral("/api/file?path=") + encoded +
                          QStringLiteral("&download=true&X-Pairing-PIN=") + QString::fromLatin1(m_pin));
        QCOMPARE(reply.status, 200);
        // The name keeps its space percent-encoded, and download=true still switches to attachment
        // when the PIN follows it in the query.
        QCOMPARE(reply.header("Content-Disposition"), QByteArray("attachment; filename=\"my%20photo.jpg\""));
    }
};

QTEST_MAIN(TestBridgeSyncFiles)
#include "tst_bridge_sync_files.moc"
