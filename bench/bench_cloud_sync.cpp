// What the cloud mirror costs against the backend stand-in on loopback, with a store of N items
// (100,000 by default): the catch-up pass's throughput, then the requests and time that one new
// text item costs once everything is mirrored. Printed, never asserted.
// Run: ./build/bench/bench_cloud_sync [items]
#include "core/AppPaths.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "services/CloudSyncService.h"
#include "services/cloud/CloudRest.h"
#include "services/cloud/SupabaseClient.h"
#include "services/db/DatabaseService.h"
#include "services/db/MessageDbService.h"
#include "support/Await.h"
#include "support/BackendStandIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <cstdio>
#include <sqlite3.h>

namespace {
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Idle twice in a row, a moment apart (a store delivery may still be on its way).
void waitIdle()
{
    for (int calm = 0; calm < 2;) {
        while (!CloudSyncService::instance().isIdle())
            wait(20);
        wait(200);
        calm = CloudSyncService::instance().isIdle() ? calm + 1 : 0;
    }
}

// The rows go in as plain SQL in one transaction on the store's own connection (it keeps the file
// to itself): seeding is not what is measured.
void seed(int items)
{
    await(DatabaseService::instance().database().worker().run<int>([items](SqliteWorker &w) {
        sqlite3 *db = w.db().getHandle();
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_exec(
            db,
            "INSERT INTO memo_rooms (id, title, created_at, updated_at) VALUES (1, 'bench', 1765000000, "
            "1765000000);",
            nullptr, nullptr, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO memo_items (room_id, content, type, created_at) VALUES (1, ?, 'text', ?);", -1,
            &s, nullptr);
        for (int i = 0; i < items; ++i) {
            const std::string text = "memo number " + std::to_string(i) + " with a few words of text";
            sqlite3_bind_text(s, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 2, 1765000000 + i);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        return items;
    }));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path());
    AppPaths::setTempDir(dir.path());
    DatabaseService::instance().init();
    seed(items);

    BackendStandIn backend;
    if (!backend.start()) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(backend.error()));
        return 1;
    }
    SupabaseClient::initialize(backend.base(), backend.key());
    QElapsedTimer timer;
    timer.start();
    double catchUp = 0;
    QObject::connect(&CloudSyncService::instance(), &CloudSyncService::catchUpDone, &app,
                     [&]() { catchUp = timer.elapsed() / 1000.0; });
    CloudSyncService::instance().init();
    while (catchUp == 0)
        wait(100);
    waitIdle();
    const int catchUpRequests = backend.totalRequests();

    backend.resetCounts();
    qint64 mirroredMs = -1;
    QObject::connect(&CloudSyncService::instance(), &CloudSyncService::itemsPassDone, &app, [&]() {
        if (mirroredMs < 0)
            mirroredMs = timer.elapsed();
    });
    timer.restart();
    const qint64 id = await(DatabaseService::instance().message().addItem(1, QStringLiteral("one new memo"),
                                                                          QStringLiteral("text")));
    while (mirroredMs < 0)
        wait(5);
    waitIdle();
    const QVariantMap counts = backend.counts();
    const bool present = await(CloudRest::selectMaybeOne(QStringLiteral("memo_items"), QStringLiteral("id"),
                                                         {QStringLiteral("mobile_id"), id}))
                             .has_value();

    std::FILE *out = stderr; // standard output carries the mirror's own lines
    std::fprintf(out, "items mirrored: %d\n", items);
    std::fprintf(out, "catch-up pass: %.1f s, %.0f items/s (start-up requests in all: %d)\n", catchUp,
                 items / catchUp, catchUpRequests);
    std::fprintf(out, "one new text item: pass over the delivery done after %lld ms (row in the cloud: %s)\n",
                 static_cast<long long>(mirroredMs), present ? "yes" : "NO");
    int total = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        std::fprintf(out, "  %-40s %d\n", qPrintable(it.key()), it.value().toInt());
        total += it.value().toInt();
    }
    std::fprintf(out, "one new text item: %d requests (re-sending every record: %d)\n", total,
                 2 * (items + 1) + 2);
    return 0;
}
