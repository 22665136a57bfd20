// The PC bridge under load, on loopback only. With 100,000 items in the store:
//  - "/api/sync": latency and bytes, beside the same bytes served as a static answer by a plain
//    QHttpServer in the same process and event loop (the floor), and beside the 304 revalidation;
//  - "/api/status": requests per second from a bounded local load loop (two client threads on
//    keep-alive connections) while a 5 ms timer on the app's event loop records how late it fires.
// Prints figures; asserts nothing. Run: ./build/bench/bench_bridge
#include "core/AppPaths.h"
#include "core/BuildSettings.h"
#include "database/MirelDatabase.h"
#include "services/ConnectivityService.h"
#include "services/bridge/BridgeSyncJson.h"
#include "services/db/DatabaseService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHttpServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {
// Item and room counts used by fill and by the printed summary.
constexpr int kItems = 100'000;
constexpr int kRooms = 20;

// Rooms and items written straight into the file before the store opens it.
void fill(const QString &path)
{
    // Writes into a file whose schema the store has already created, in one WAL transaction so
    // 100,000 inserts share one commit.
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN;", nullptr, nullptr, nullptr);
    for (int r = 1; r <= kRooms; ++r) {
        // Rooms use inline SQL with updated_at set to the current time in seconds.
        const QByteArray sql = "INSERT INTO memo_rooms (id, title, updated_at) VALUES (" +
                               QByteArray::number(r) + ", 'room " + QByteArray::number(r) +
                               "', strftime('%s','now'));";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO memo_items (room_id, content, type, sender_id, reactions, created_at) "
                       "VALUES (?, ?, 'text', ?, ?, ?);",
                       -1, &st, nullptr);
    for (int i = 0; i < kItems; ++i) {
        // The padding grows with i % 120, so item 250 carries 10 extra 'x' characters and the
        // lengths cycle from 0 to 119.
        const QByteArray content = "memo number " + QByteArray::number(i) +
                                   " with some words about a topic " + QByteArray(i % 120, 'x');
        sqlite3_bind_int64(st, 1, 1 + i % kRooms);
        sqlite3_bind_text(st, 2, content.constData(), int(content.size()), SQLITE_TRANSIENT);
        // Every third item gets the sender "PC_PORTAL"; the others get NULL.
        if (i % 3 == 0)
            sqlite3_bind_text(st, 3, "PC_PORTAL", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 3);
        // Reactions are always NULL in this store.
        sqlite3_bind_null(st, 4);
        sqlite3_bind_int64(st, 5, 1'700'000'000 + i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A status of 0 means no answer came within the client's 30-second wait.
struct Answer
{
    int status = 0;
    QByteArray etag;
    qint64 bodyBytes = 0;
};

// A minimal keep-alive HTTP/1.1 client for a worker thread (blocking waits are fine there).
class Client
{
public:
    // The socket is created on the calling thread, so Client must be built on the worker that uses
    // it; ready() blocks up to 5 s for the connection.
    explicit Client(quint16 port) { m_socket.connectToHost(QStringLiteral("127.0.0.1"), port); }
    bool ready() { return m_socket.waitForConnected(5000); }

    // Sends one request on the kept-alive connection, then reads until the headers and
    // Content-Length body bytes have arrived; the body is counted, not kept.
    Answer get(const QByteArray &path, const QByteArray &extraHeaders = {})
    {
        m_socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
        QByteArray data;
        qsizetype headerEnd = -1;
        qint64 length = 0;
        Answer a;
        for (;;) {
            // More data is read while the headers are incomplete or the body is short; for
            // example, with headerEnd 100 and length 500, the reply is complete at 604 bytes.
            if (headerEnd < 0 || data.size() < headerEnd + 4 + length) {
                if (!m_socket.waitForReadyRead(30000))
                    return a;
                data += m_socket.readAll();
            }
            if (headerEnd < 0) {
                headerEnd = data.indexOf("\r\n\r\n");
                // No blank line yet, so it loops back to wait for more bytes.
                if (headerEnd < 0)
                    continue;
                const QList<QByteArray> lines = data.left(headerEnd).split('\n');
                // The status is the second token of the status line, so "HTTP/1.1 304 Not
                // Modified" gives 304.
                a.status = lines.value(0).split(' ').value(1).toInt();
                for (const QByteArray &line : lines) {
                    // Header names are matched in lower case, while values come from the original
                    // line; 15 and 5 are the lengths of "content-length:" and "etag:".
                    const QByteArray lower = line.toLower();
                    if (lower.startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                    if (lower.startsWith("etag:"))
                        a.etag = line.mid(5).trimmed();
                }
            }
            if (data.size() >= headerEnd + 4 + length) {
                a.bodyBytes = length;
                return a;
            }
        }
    }

private:
    QTcpSocket m_socket;
};

// Runs fn on a worker thread while the main event loop keeps serving (and sleeps when idle).
template <typename Fn> void offLoop(Fn fn)
{
    // The bridge answers on this thread, so the main loop must keep running while fn blocks on the
    // worker; otherwise the worker's requests would never be served.
    QEventLoop loop;
    std::thread worker([&]() {
        fn();
        // A queued quit is delivered by the loop itself, so it is not lost even if fn finishes
        // before exec() starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

// Takes the element at size / 2: index 4 of 9 runs, index 1 of 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QCoro::Task<> startBridge()
{
    // With no start delay, the server starts as soon as it is asked.
    ConnectivityService::instance().setStartDelayForTesting(std::chrono::milliseconds(0));
    co_await ConnectivityService::instance().startServer();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path());
    AppPaths::setTempDir(dir.path());
    // init() must run before database() is used.
    DatabaseService::instance().init();
    MirelDatabase &db = DatabaseService::instance().database();
    {
        // Create the schema through the store, then fill the file directly.
        QFutureWatcher<QList<MemoRoom>> w;
        QEventLoop loop;
        QObject::connect(&w, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        // Waiting for one query makes sure the schema exists before fill writes rows.
        w.setFuture(db.getAllRooms());
        loop.exec();
    }
    // fill writes to the same file the store has open.
    fill(AppPaths::databasePath());

    // Port "0" lets the system choose a free port, which is read back after start.
    BuildSettings::setForTesting(BuildSettings::BridgePort, QStringLiteral("0"));
    // The returned task is not awaited; readiness is polled in the loop below instead.
    startBridge();
    while (!ConnectivityService::instance().isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const quint16 port = ConnectivityService::instance().port();
    // Every bridge request carries the pairing PIN in this header.
    const QByteArray pinHeader =
        "X-Pairing-PIN: " + ConnectivityService::instance().pin().toLatin1() + "\r\n";

    constexpr int kRuns = 9;
    std::vector<double> syncMs, staticMs, notModifiedMs;
    QByteArray etag;
    qint64 syncBytes = 0;
    offLoop([&]() {
        Client c(port);
        if (!c.ready())
            return;
        c.get("/api/sync", pinHeader); // warm-up: the file's pages in the OS cache
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            const Answer a = c.get("/api/sync", pinHeader);
            syncMs.push_back(t.nsecsElapsed() / 1e6);
            // The last run's ETag is reused for the 304 runs, and its size sets the static floor's
            // body.
            etag = a.etag;
            syncBytes = a.bodyBytes;
        }
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            // A matching If-None-Match is expected to return 304; any other status is reported,
            // but its time is still recorded.
            const Answer a = c.get("/api/sync", pinHeader + "If-None-Match: " + etag + "\r\n");
            notModifiedMs.push_back(t.nsecsElapsed() / 1e6);
            if (a.status != 304)
                std::fprintf(stderr, "unexpected %d for a matching ETag\n", a.status);
        }
    });

    // The floor: the same number of bytes handed out as a ready answer by a plain QHttpServer.
    QHttpServer plain;
    // The body is sized to the sync answer, so both routes move the same number of bytes.
    const QByteArray staticBody(syncBytes, 'x');
    plain.route(QStringLiteral("/static"), [&staticBody]() {
        return QHttpServerResponse(QByteArrayLiteral("application/json"), staticBody);
    });
    // tcp is parented to plain, so it is destroyed with it; port 0 picks a free one.
    auto *tcp = new QTcpServer(&plain);
    tcp->listen(QHostAddress::LocalHost, 0);
    plain.bind(tcp);
    offLoop([&]() {
        Client c(tcp->serverPort());
        if (!c.ready())
            return;
        // Untimed warm-up request, as for /api/sync.
        c.get("/static");
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            c.get("/static");
            staticMs.push_back(t.nsecsElapsed() / 1e6);
        }
    });

    // Where the time of a 200 goes: the store's read path, then the JSON writer.
    // Where a 200's time goes: the body written from the rows on the store's thread, beside the
    // way through records (read every room and item, then write them).
    std::vector<double> rowsMs, readMs, buildMs;
    // Three passes compare building the JSON from rows on the store's thread against reading
    // records and building it on this thread.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        {
            QFutureWatcher<QByteArray> w;
            QEventLoop loop;
            QObject::connect(&w, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            w.setFuture(db.getAllAsJson());
            loop.exec();
            QFuture<QByteArray> done = w.future();
            const QByteArray body = done.takeResult();
        }
        rowsMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        QList<MemoRoom> rooms;
        QList<MemoItem> items;
        {
            QFutureWatcher<QList<MemoItem>> w;
            QEventLoop loop;
            QObject::connect(&w, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            // Both reads are issued before the loop; the loop waits only for the items, and
            // r.result() then waits for the rooms if they are not ready yet.
            QFuture<QList<MemoRoom>> r = db.getAllRooms();
            w.setFuture(db.getAllItems());
            loop.exec();
            rooms = r.result();
            items = w.result();
        }
        readMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QByteArray body = BridgeSyncJson::build(rooms, items);
        buildMs.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf("bridge, %d items in %d rooms (median of %d)\n", kItems, kRooms, kRuns);
    std::printf("  /api/sync 200: %8.1f ms, %.2f MiB\n", median(syncMs), syncBytes / 1048576.0);
    std::printf("  same bytes served static: %8.1f ms   ratio %.2fx (goal <= 2x)\n", median(staticMs),
                median(syncMs) / median(staticMs));
    std::printf("  /api/sync 304 (ETag match): %8.2f ms, 0 bytes\n", median(notModifiedMs));
    std::printf("  of a 200: body written from the rows on the store's thread %8.1f ms (median of 3)\n",
                median(rowsMs));
    std::printf("  through records instead: store read %8.1f ms + JSON writer %8.1f ms\n", median(readMs),
                median(buildMs));

    // /api/status throughput with the event loop's responsiveness measured alongside.
    constexpr int kThreads = 2;
    // Two threads of 5000 requests each, 10,000 in total.
    constexpr int kPerThread = 5000;
    std::vector<double> lateness;
    QElapsedTimer since;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    // Each tick records how far it came past 5 ms after the previous one; a tick 7.3 ms later
    // counts as 2.3 ms late, and early ticks count as 0.
    QObject::connect(&probe, &QTimer::timeout, [&]() {
        lateness.push_back(qMax(0.0, since.nsecsElapsed() / 1e6 - 5.0));
        since.restart();
    });
    // ok is atomic because both client threads add to it.
    std::atomic<int> ok{0};
    QElapsedTimer wall;
    std::atomic<int> finished{0};
    QEventLoop loadLoop;
    std::vector<std::thread> clients;
    since.start();
    probe.start();
    wall.start();
    for (int t = 0; t < kThreads; ++t) {
        clients.emplace_back([&]() {
            Client c(port);
            if (c.ready()) {
                for (int i = 0; i < kPerThread; ++i)
                    ok += c.get("/api/status", pinHeader).status == 200;
            }
            // ++finished returns the new value, so exactly one thread sees kThreads and quits the
            // loop.
            if (++finished == kThreads)
                QMetaObject::invokeMethod(&loadLoop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    }
    loadLoop.exec();
    // Wall time is taken when the loop ends, before the threads are joined.
    const double seconds = wall.nsecsElapsed() / 1e9;
    probe.stop();
    for (auto &c : clients)
        c.join();
    std::sort(lateness.begin(), lateness.end());
    // Picks by rank from the sorted list: with 1000 ticks, p 0.99 reads index 989.
    const auto pct = [&](double p) {
        return lateness.empty() ? 0.0 : lateness[size_t(p * (lateness.size() - 1))];
    };
    std::printf("/api/status: %d of %d answered 200 in %.2f s = %.0f requests/s (%d keep-alive clients)\n",
                ok.load(), kThreads * kPerThread, seconds, ok / seconds, kThreads);
    std::printf(
        "  5 ms timer on the app's loop during the load: late by median %.2f ms, p99 %.2f ms, max %.2f ms "
        "(%zu ticks)\n",
        pct(0.5), pct(0.99), lateness.empty() ? 0.0 : lateness.back(), lateness.size());
    return 0;
}
