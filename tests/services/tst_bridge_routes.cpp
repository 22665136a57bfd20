// The bridge's routes over a real loopback connection: statuses and bodies, the PIN check with its
// guessing bound, the Host allow-list, the body limit, and the two write routes.
#include "core/Clock.h"
#include "services/ChatProvider.h"
#include "services/bridge/BridgeServer.h"
#include "support/BridgeFixture.h"
#include "support/HttpTestClient.h"
#include "support/StoreFixtures.h"
#include "support/TestProfile.h"

#include <QHostInfo>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <memory>

using namespace StoreFixtures;
using Headers = HttpTestClient::Headers;

// Drives the bridge's HTTP routes over a real loopback connection and checks status codes, bodies,
// headers and the store rows each request leaves behind. Each test slot runs against a fresh
// profile and bridge started in init, using the PIN the running service reports, and cleanup tears
// them down in reverse order. The table rows in routes cover refusals: a wrong or missing PIN,
// unknown routes, and malformed bodies. Absent fields give 400, while fields that are present but
// unusable give 500. Other slots cover PIN precedence, the guessing bound under a fake clock, the
// Host allow-list, the body size limit, and the create-room and send writes, including delivery to
// an open timeline.
class TestBridgeRoutes : public QObject
{
    Q_OBJECT

private:
    // Created anew for each test and reset last in cleanup, after the bridge that was started on
    // top of it.
    std::unique_ptr<TestProfile> m_profile;
    std::unique_ptr<HttpTestClient> m_client;
    // Read from the running service in init, as Latin-1 bytes so it can go into headers, queries
    // and raw requests.
    QByteArray m_pin;

    // Builds the one header the bridge reads the PIN from. An empty Headers list elsewhere means
    // no PIN is sent at all.
    Headers pinHeader(const QByteArray &pin) const
    {
        return Headers{qMakePair(QByteArray("X-Pairing-PIN"), pin)};
    }
    // Choosing between two fixed values always gives a PIN different from m_pin. It is the same
    // value on every call, so repeating it counts as one stale PIN rather than many guesses.
    QByteArray wrongPin() const { return m_pin == "123456" ? "654321" : "123456"; }
    // Total of items plus rooms, waited for from the store. A refused request must leave this
    // number unchanged.
    int rowCount() { return int(await(db().getAllItems()).size() + await(db().getAllRooms()).size()); }

private Q_SLOTS:
    // Order matters: the profile exists before the bridge starts, and the client needs the port
    // the bridge bound. A port of 0 means the bridge did not start.
    void init()
    {
        m_profile = std::make_unique<TestProfile>();
        const quint16 port = BridgeFixture::start();
        QVERIFY(port != 0);
        m_client = std::make_unique<HttpTestClient>(port);
        m_pin = BridgeFixture::service().pin().toLatin1();
    }

    // Runs in the reverse order of init: the client's connection closes before the bridge is
    // reset, and the profile goes last.
    void cleanup()
    {
        m_client.reset();
        BridgeFixture::reset();
        m_profile.reset();
    }

    // Each row gives the request method and path, which PIN to send, and the body, then the
    // expected status, exact body and Content-Type. Every refusal here answers in plain text; only
    // the successful status row is JSON.
    void routes_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pin"); // "right", "wrong" or "none"
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("expectedBody");
        QTest::addColumn<QByteArray>("contentType");

        const QByteArray plain = "text/plain; charset=utf-8";
        QTest::newRow("status") << "GET"
                                << "/api/status"
                                << "right" << QByteArray() << 200 << QByteArray("{\"status\":\"online\"}")
                                << QByteArray("application/json");
        QTest::newRow("status, wrong PIN")
            << "GET"
            << "/api/status"
            << "wrong" << QByteArray() << 403 << QByteArray("Unauthorized") << plain;
        QTest::newRow("status, no PIN")
            << "GET"
            << "/api/status"
            << "none" << QByteArray() << 403 << QByteArray("Unauthorized") << plain;
        QTest::newRow("unknown path")
            << "GET"
            << "/api/nothing"
            << "right" << QByteArray() << 404 << QByteArray("Route not found") << plain;
        // A known path with the wrong method is treated like an unknown path, 404 rather than a
        // method error.
        QTest::newRow("wrong method")
            << "POST"
            << "/api/status"
            << "right" << QByteArray("{}") << 404 << QByteArray("Route not found") << plain;
        // There is no client helper for DELETE, so routes writes this request out by hand with the
        // right PIN and a loopback Host; the 404 comes from routing alone.
        QTest::newRow("DELETE") << "DELETE"
                                << "/api/sync"
                                << "right" << QByteArray() << 404 << QByteArray("Route not found") << plain;
        // The file route without its path parameter is refused with 400 before any file lookup.
        QTest::newRow("file without path")
            << "GET"
            << "/api/file"
            << "right" << QByteArray() << 400 << QByteArray("Bad Request") << plain;
        // The body is not JSON and would give 500 if it were parsed. The 403 shows the PIN is
        // checked before the body is read.
        QTest::newRow("send, wrong PIN, body unread")
            << "POST"
            << "/api/send"
            << "wrong" << QByteArray("not json") << 403 << QByteArray("Unauthorized") << plain;
        const QByteArray e500 = "Internal Server Error";
        // Write-route bodies split by kind of failure. A missing, null or empty required field
        // fails the presence check with 400. A field of the wrong type, a non-object body, text
        // that is not JSON, an over-long title or an unknown room gets further and gives 500.
        const struct
        {
            const char *name;
            const char *path;
            const char *body;
            int status;
        } bodies[] = {
            {"room, no title", "/api/create_room", "{}", 400},
            {"room, null title", "/api/create_room", "{\"title\":null}", 400},
            {"room, empty title", "/api/create_room", "{\"title\":\"\"}", 400},
            {"room, number title", "/api/create_room", "{\"title\":5}", 500},
            {"room, array body", "/api/create_room", "[{\"title\":\"a\"}]", 500},
            {"room, not JSON", "/api/create_room", "title=a", 500},
            {"room, title too long", "/api/create_room",
             "{\"title\":\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"}", 500},
            {"send, no content", "/api/send", "{\"roomId\":1}", 400},
            {"send, null roomId", "/api/send", "{\"roomId\":null,\"content\":\"x\"}", 400},
            {"send, text roomId", "/api/send", "{\"roomId\":\"1\",\"content\":\"x\"}", 500},
            {"send, fractional roomId", "/api/send", "{\"roomId\":1.5,\"content\":\"x\"}", 500},
            {"send, number content", "/api/send", "{\"roomId\":1,\"content\":7}", 500},
            {"send, no such room", "/api/send", "{\"roomId\":999,\"content\":\"x\"}", 500},
        };
        // Every body row uses the right PIN and is posted as JSON; its expected body text follows
        // from its status.
        for (const auto &b : bodies) {
            QTest::newRow(b.name) << "POST" << b.path << "right" << QByteArray(b.body) << b.status
                                  << (b.status == 400 ? QByteArray("Bad Request") : e500) << plain;
        }
        // Nesting past the reader's depth limit is refused like any malformed body, not parsed on
        // and on (a recursive reader overflows its stack on this).
        const QByteArray deep(200000, '[');
        QTest::newRow("send, 200,000 nested arrays") << "POST"
                                                     << "/api/send"
                                                     << "right" << deep << 500 << e500 << plain;
        QTest::newRow("room, 200,000 nested arrays") << "POST"
                                                     << "/api/create_room"
                                                     << "right" << deep << 500 << e500 << plain;
    }

    void routes()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, pin);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, expectedBody);
        QFETCH(QByteArray, contentType);

        // A room exists before the request, so any row the request wrongly wrote would show as a
        // change in rowCount.
        makeRoom(QStringLiteral("existing"));
        const int rowsBefore = rowCount();
        Headers headers;
        if (pin == QLatin1String("right"))
            headers = pinHeader(m_pin);
        else if (pin == QLatin1String("wrong"))
            headers = pinHeader(wrongPin());
        if (method == QLatin1String("POST"))
            headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        // GET and POST go through the client helpers. Any other method is written out by hand with
        // the right PIN, a loopback Host and an empty body, so only the route decides the answer.
        const auto reply = method == QLatin1String("GET") ? m_client->get(path, headers)
                           : method == QLatin1String("POST")
                               ? m_client->post(path, body, headers)
                               : m_client->raw(method.toLatin1() + ' ' + path.toLatin1() +
                                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pairing-PIN: " + m_pin +
                                               "\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, expectedBody);
        QCOMPARE(reply.header("Content-Type"), contentType);
        // Refused requests write nothing.
        QCOMPARE(rowCount(), rowsBefore);
    }

    // The page at / is served as HTML without any PIN. Its template placeholders all share the
    // __MIREL_ prefix, so finding none means none were left unreplaced.
    void page()
    {
        const auto reply = m_client->get(QStringLiteral("/"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/html"));
        QVERIFY(reply.body.contains("<title>MIREL MEMO | Executive Hub</title>"));
        QVERIFY(!reply.body.contains("__MIREL_")); // every setting was filled in
    }

    // The PIN may come as a header or as a query parameter of the same name. When the header is
    // sent it alone decides, even if the query holds the right PIN; the query counts only when
    // there is no header. headerRight has no effect in rows where sendHeader is false.
    void headerPinWinsOverQuery_data()
    {
        QTest::addColumn<bool>("headerRight");
        QTest::addColumn<bool>("sendHeader");
        QTest::addColumn<bool>("queryRight");
        QTest::addColumn<int>("status");
        QTest::newRow("right query, wrong header") << false << true << true << 403;
        QTest::newRow("wrong query, right header") << true << true << false << 200;
        QTest::newRow("right query, no header") << false << false << true << 200;
        QTest::newRow("wrong query, no header") << false << false << false << 403;
    }

    void headerPinWinsOverQuery()
    {
        QFETCH(bool, headerRight);
        QFETCH(bool, sendHeader);
        QFETCH(bool, queryRight);
        QFETCH(int, status);
        const QByteArray query = queryRight ? m_pin : wrongPin();
        Headers headers;
        if (sendHeader)
            headers = pinHeader(headerRight ? m_pin : wrongPin());
        const auto reply =
            m_client->get(QStringLiteral("/api/status?X-Pairing-PIN=") + QString::fromLatin1(query), headers);
        QCOMPARE(reply.status, status);
    }

    // A fake clock lets the test move time by hand. The bound counts distinct wrong PINs in a time
    // window. One stale PIN sent 30 times is one entry; nine new ones 2 s apart make ten. After
    // that, the next request gets 429 even with the right PIN. Moving the clock on 42 s drops the
    // first entry, and the right PIN works again.
    void guessingIsBounded()
    {
        // A fixed starting second keeps every elapsed time exact.
        QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        Clock::setSourceForTesting([&now]() { return now; });
        // One stale PIN repeated many times counts once: the right PIN still gets in.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(m_client->get(QStringLiteral("/api/status"), pinHeader(wrongPin())).status, 403);
        QCOMPARE(m_client->get(QStringLiteral("/api/status"), pinHeader(m_pin)).status, 200);

        // Ten distinct wrong PINs (the stale one among them) fill the window.
        int sent = 1;
        // Candidates count up from 200000 and skip the real PIN and the stale one, so each request
        // adds a new wrong PIN. sent starts at 1 for the stale PIN already recorded, so nine more
        // are sent.
        for (int guess = 200000; sent < 10; ++guess) {
            const QByteArray candidate = QByteArray::number(guess);
            if (candidate == m_pin || candidate == wrongPin())
                continue;
            QCOMPARE(m_client->get(QStringLiteral("/api/status"), pinHeader(candidate)).status, 403);
            ++sent;
            // Each new guess moves the clock on 2 s, so after nine guesses 18 s have passed since
            // the stale PIN was recorded.
            now = now.addSecs(2);
        }
        // Past the bound even the right PIN is not compared.
        auto throttled = m_client->get(QStringLiteral("/api/status"), pinHeader(m_pin));
        QCOMPARE(throttled.status, 429);
        QCOMPARE(throttled.body, QByteArray("Too Many Requests"));
        // The first wrong PIN was recorded at the start; 18 s have passed since.
        QCOMPARE(throttled.header("Retry-After"), QByteArray("42"));
        // Other PIN-guarded routes, /api/sync here, are throttled too, not only the one the
        // guesses were sent to.
        QCOMPARE(m_client->get(QStringLiteral("/api/sync"), pinHeader(m_pin)).status, 429);
        // The page itself needs no PIN and stays reachable.
        QCOMPARE(m_client->get(QStringLiteral("/")).status, 200);

        // Adding 42 s to the 18 s already passed brings the clock to 60 s after the first wrong
        // PIN, the time Retry-After named. That entry leaves the window and nine remain, so the
        // right PIN is compared again.
        now = now.addSecs(42);
        QCOMPARE(m_client->get(QStringLiteral("/api/status"), pinHeader(m_pin)).status, 200);
    }

    // The rows that pass are IPv4 and IPv6 literals with or without a port, a LAN address,
    // localhost, and the machine's own host name. Any other name, a name that only starts with
    // localhost, and a missing Host header get 403.
    void hostAllowList_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("status");
        QTest::newRow("IPv4 literal with port") << QByteArray("127.0.0.1:8080") << 200;
        QTest::newRow("LAN address") << QByteArray("192.168.0.17") << 200;
        QTest::newRow("IPv6 literal") << QByteArray("[::1]:8080") << 200;
        QTest::newRow("localhost") << QByteArray("localhost:8080") << 200;
        // Read at run time so the row matches whatever machine runs the test; it is sent without a
        // port.
        QTest::newRow("own host name") << QHostInfo::localHostName().toLatin1() << 200;
        QTest::newRow("rebinding name") << QByteArray("attacker.example:8080") << 403;
        QTest::newRow("localhost lookalike") << QByteArray("localhost.attacker.example") << 403;
        QTest::newRow("no host") << QByteArray() << 403;
    }

    // A raw request lets the Host line be set freely or left out. The right PIN is always sent, so
    // a 403 here comes from the Host check; its body, Forbidden, differs from the PIN check's
    // Unauthorized.
    void hostAllowList()
    {
        QFETCH(QByteArray, host);
        QFETCH(int, status);
        const QByteArray hostLine = host.isEmpty() ? QByteArray() : "Host: " + host + "\r\n";
        const auto reply =
            m_client->raw("GET /api/status HTTP/1.1\r\n" + hostLine + "X-Pairing-PIN: " + m_pin + "\r\n\r\n");
        QCOMPARE(reply.status, status);
        if (status == 403)
            QCOMPARE(reply.body, QByteArray("Forbidden"));
    }

    // The content field alone is MaxBodyBytes long, so the whole JSON body with its wrapper is
    // over the limit. The bridge answers 413 and stores no item.
    void bodyOverOneMebibyteIsRefused()
    {
        const qint64 roomId = makeRoom(QStringLiteral("r"));
        const QByteArray content(BridgeServer::MaxBodyBytes, 'a');
        const QByteArray json =
            "{\"roomId\":" + QByteArray::number(roomId) + ",\"content\":\"" + content + "\"}";
        const auto reply = m_client->post(QStringLiteral("/api/send"), json, pinHeader(m_pin));
        QCOMPARE(reply.status, 413);
        QVERIFY(await(db().getAllItems()).isEmpty());
    }

    // The reply carries no Content-Type, unlike the JSON from /api/status. Example: a body of
    // {"status":"success","roomId":5} leaves "5}" after the prefix, and chopped(1) drops the brace
    // to give 5. Both of the room's timestamps equal the fake clock's time, and the room starts
    // out as not a favourite.
    void createRoom()
    {
        QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        Clock::setSourceForTesting([&now]() { return now; });
        const auto reply =
            m_client->post(QStringLiteral("/api/create_room"), "{\"title\":\"A\"}", pinHeader(m_pin));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.header("Content-Type").isEmpty());
        const QByteArray prefix = "{\"status\":\"success\",\"roomId\":";
        QVERIFY2(reply.body.startsWith(prefix), reply.body.constData());
        const qint64 id = reply.body.mid(prefix.size()).chopped(1).toLongLong();
        const MemoRoom room = findRoom(id);
        QCOMPARE(room.title, QStringLiteral("A"));
        QCOMPARE(room.createdAt, now);
        QCOMPARE(room.updatedAt, now);
        QCOMPARE(room.isFavorite, false);
    }

    // Empty content still counts as present, so it is stored rather than refused with 400.
    void send_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("from the PC");
        QTest::newRow("empty text passes the presence check") << QByteArray("");
    }

    // The room is made at the starting time and the clock then moves on 100 s, so a room updatedAt
    // equal to the new time shows that sending updated it. Content is put into the JSON without
    // escaping, so rows must hold no quote or backslash. The stored item gets sender PC_PORTAL,
    // type text, and the time of sending.
    void send()
    {
        QFETCH(QByteArray, content);
        QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        Clock::setSourceForTesting([&now]() { return now; });
        const qint64 roomId = makeRoom(QStringLiteral("inbox"));
        now = now.addSecs(100);
        const QByteArray body =
            "{\"roomId\":" + QByteArray::number(roomId) + ",\"content\":\"" + content + "\"}";
        const auto reply = m_client->post(QStringLiteral("/api/send"), body, pinHeader(m_pin));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("{\"status\":\"success\"}"));
        const auto items = await(db().getItemsForRoom(roomId));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].content, QString::fromUtf8(content));
        QCOMPARE(items[0].senderId, std::optional<QString>(QStringLiteral("PC_PORTAL")));
        QCOMPARE(items[0].type, QStringLiteral("text"));
        QCOMPARE(items[0].createdAt, now);
        QCOMPARE(findRoom(roomId).updatedAt, now);
    }

    void sendToRoomZeroPassesPresenceCheck()
    {
        // 0 is present, so not 400; there is no room 0, so the store refuses it.
        const auto reply =
            m_client->post(QStringLiteral("/api/send"), "{\"roomId\":0,\"content\":\"x\"}", pinHeader(m_pin));
        QCOMPARE(reply.status, 500);
        // The refusal stores nothing, just as with the 400 cases.
        QVERIFY(await(db().getAllItems()).isEmpty());
    }

    // A ChatProvider open on the room must pick up an item sent over HTTP without being reloaded.
    // The test waits until loading ends first, so the item arrives after the initial load rather
    // than as part of it. The QTRY_ checks poll with the event loop running, so the provider's
    // update can arrive; dispose releases the provider before the fixtures go.
    void sentItemReachesAnOpenTimeline()
    {
        const qint64 roomId = makeRoom(QStringLiteral("open"));
        ChatProvider provider(roomId);
        QTRY_VERIFY(!provider.isLoading());
        const QByteArray body = "{\"roomId\":" + QByteArray::number(roomId) + ",\"content\":\"hello phone\"}";
        QCOMPARE(m_client->post(QStringLiteral("/api/send"), body, pinHeader(m_pin)).status, 200);
        QTRY_COMPARE(provider.storedItems().size(), 1);
        QCOMPARE(provider.storedItems().first().content, QStringLiteral("hello phone"));
        provider.dispose();
    }
};

QTEST_MAIN(TestBridgeRoutes)
#include "tst_bridge_routes.moc"
