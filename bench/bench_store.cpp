// The cost of the store beside the same SQL run directly through sqlite3 in this process.
// Figures are printed, never asserted. Run: ./build/bench/bench_store
#include "BenchWait.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/OptionalText.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>
#include <stdexcept>

namespace {

using BenchWait::wait;

// Creates a room titled "bench" through the store and waits for its new id.
qint64 makeRoom(MirelDatabase &db)
{
    MemoRoomsCompanion c = MemoRoomsCompanion::insert(QStringLiteral("bench"));
    c.updatedAt = Clock::now();
    return wait(db.createRoom(c));
}

// The same connection settings as the store, on a plain sqlite3 handle.
sqlite3 *openDirect(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("open failed");
    sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;",
                 nullptr, nullptr, nullptr);
    return db;
}

// All rows go in one transaction; created_at rises by one second from 1700000000, so ORDER BY
// created_at returns them in insertion order.
void fillRoom(const QString &path, qint64 roomId, int count)
{
    sqlite3 *db = openDirect(path);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO memo_items (room_id, content, type, created_at) VALUES (?, ?, 'text', ?);", -1, &st,
        nullptr);
    for (int i = 0; i < count; ++i) {
        const QByteArray text = QByteArray("memo item number ") + QByteArray::number(i);
        sqlite3_bind_int64(st, 1, roomId);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, 1700000000 + i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Each item is awaited before the next is issued, so this times n separate store writes; the store
// is opened and closed with the timer paused.
void BM_StoreInsertOneByOne(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = std::make_unique<MirelDatabase>(dir.filePath("b.sqlite"), dir.path());
        const qint64 room = makeRoom(*db);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            wait(db->addItemCompanion(MemoItemsCompanion::insert(room, QStringLiteral("memo %1").arg(i))));
        state.PauseTiming();
        // Closing the store happens with the timer paused, so only the n writes are counted.
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The room is made through the store in an inner scope that closes it before the direct handle
// opens; the one prepared insert is then stepped n times with no explicit transaction, so each row
// commits on its own.
void BM_DirectInsertOneByOne(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        qint64 room = 0;
        {
            MirelDatabase db(dir.filePath("b.sqlite"), dir.path());
            room = makeRoom(db);
        }
        sqlite3 *db = openDirect(dir.filePath("b.sqlite"));
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO memo_items (room_id, content) VALUES (?, ?);", -1, &st, nullptr);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            const QByteArray text = QStringLiteral("memo %1").arg(i).toUtf8();
            sqlite3_bind_int64(st, 1, room);
            sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            // A failed step marks the run as errored, but the loop still goes on through all n
            // rows.
            if (sqlite3_step(st) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(st);
        }
        state.PauseTiming();
        sqlite3_finalize(st);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A room of 100,000 rows in its own temporary directory, shared by the two read benchmarks.
struct BigRoom
{
    QTemporaryDir dir;
    qint64 room = 0;
    QString path;
    BigRoom()
    {
        path = dir.filePath("big.sqlite");
        MirelDatabase db(path, dir.path());
        room = makeRoom(db);
        fillRoom(path, room, 100000);
    }
};

// A function-local static, built on first use by whichever benchmark calls it first, outside its
// timing loop, and never rebuilt.
BigRoom &bigRoom()
{
    static BigRoom big;
    return big;
}

void BM_StoreGetItemsForRoom100k(benchmark::State &state)
{
    BigRoom &big = bigRoom();
    // Each run opens its own store on the shared file.
    MirelDatabase db(big.path, big.dir.path());
    wait(db.getAllRooms()); // open outside the timing
    for (auto _ : state) {
        auto items = wait(db.getItemsForRoom(big.room));
        benchmark::DoNotOptimize(items);
        // A short list marks the run as errored rather than reporting a fast but wrong time.
        if (items.size() != 100000)
            state.SkipWithError("wrong row count");
    }
}

// The floor: the same SELECT stepped on a plain sqlite3 handle, every text copied into a QString and
// every row kept as a plain struct of the record's own compact shape (so that the floor is not
// slowed by a larger record than the store's). No conversion beyond that (the seconds stay an integer).
struct PlainItem
{
    // Fields in the record's order; the column order of the SELECT differs, so the constructor
    // below maps them by index.
    qint64 id;
    qint64 roomId;
    QString content;
    QString type;
    OptionalText senderId;
    OptionalText reactions;
    qint64 createdAt;
    OptionalText thumbnailPath;
    OptionalText cloudThumbnailUrl;
    OptionalText metadata;
    bool isAnnotation;
    bool isLocked;
};

void BM_FloorGetItemsForRoom100k(benchmark::State &state)
{
    BigRoom &big = bigRoom();
    sqlite3 *db = openDirect(big.path);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT id, room_id, content, type, sender_id, is_annotation, reactions, created_at, "
        "is_locked, thumbnail_path, cloud_thumbnail_url, metadata FROM memo_items WHERE room_id = ? "
        "ORDER BY created_at ASC;",
        -1, &st, nullptr);
    auto text = [](sqlite3_stmt *s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                 sqlite3_column_bytes(s, i));
    };
    auto optText = [&text](sqlite3_stmt *s, int i) -> OptionalText {
        // A NULL column becomes nullopt, keeping NULL apart from empty text.
        if (sqlite3_column_type(s, i) == SQLITE_NULL)
            return std::nullopt;
        return text(s, i);
    };
    for (auto _ : state) {
        QList<PlainItem> items;
        // Bound on each iteration, after the reset that ended the one before.
        sqlite3_bind_int64(st, 1, big.room);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Indices follow the SELECT list: 5 and 8 are is_annotation and is_locked, read as
            // integers and turned into bool; 4, 6, 9, 10 and 11 may be NULL.
            items.append(PlainItem{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), text(st, 2),
                                   text(st, 3), optText(st, 4), optText(st, 6), sqlite3_column_int64(st, 7),
                                   optText(st, 9), optText(st, 10), optText(st, 11),
                                   sqlite3_column_int64(st, 5) != 0, sqlite3_column_int64(st, 8) != 0});
        }
        // Reset so the same statement can be stepped again in the next iteration.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(items);
        if (items.size() != 100000)
            state.SkipWithError("wrong row count");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// From the moment a write is issued until a room watcher holds the new list.
void BM_StoreWriteToWatcherDelivery(benchmark::State &state)
{
    QTemporaryDir dir;
    MirelDatabase db(dir.filePath("w.sqlite"), dir.path());
    const qint64 room = makeRoom(db);
    fillRoom(dir.filePath("w.sqlite"), room, int(state.range(0)));
    qsizetype lastSize = -1;
    QEventLoop *loop = nullptr;
    // The callback records the delivered size and quits the loop only if one is running; loop is
    // null outside the timed wait, so other deliveries just record.
    auto watch = db.watchItemsForRoom(room, [&](const QList<MemoItem> &items) {
        lastSize = items.size();
        if (loop)
            loop->quit();
    });
    // Waits for the first delivery, so lastSize holds the prefilled count before timing starts.
    while (lastSize < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        // One new row per iteration, so the target is one more than the last size seen.
        const qsizetype expected = lastSize + 1;
        QEventLoop l;
        loop = &l;
        db.addItem(room, QStringLiteral("new"));
        // exec is re-entered while the size is wrong, so a delivery that still lacks the new row
        // does not end the iteration.
        while (lastSize != expected)
            l.exec();
        // Cleared before the local loop is destroyed, so a later delivery never quits a dead loop.
        loop = nullptr;
    }
}

// The same work done directly: insert, then re-run the room's select and read the rows.
void BM_DirectWriteThenReselect(benchmark::State &state)
{
    // The room is made through the store, which is closed before the direct handle opens the same
    // file.
    QTemporaryDir dir;
    qint64 room = 0;
    {
        MirelDatabase db(dir.filePath("w.sqlite"), dir.path());
        room = makeRoom(db);
    }
    fillRoom(dir.filePath("w.sqlite"), room, int(state.range(0)));
    sqlite3 *db = openDirect(dir.filePath("w.sqlite"));
    sqlite3_stmt *ins = nullptr;
    sqlite3_stmt *sel = nullptr;
    // Only room_id, content and created_at are given; type takes the table's default.
    sqlite3_prepare_v2(db, "INSERT INTO memo_items (room_id, content, created_at) VALUES (?, 'new', ?);", -1,
                       &ins, nullptr);
    sqlite3_prepare_v2(
        db,
        "SELECT id, room_id, content, type, sender_id, is_annotation, reactions, created_at, "
        "is_locked, thumbnail_path, cloud_thumbnail_url, metadata FROM memo_items WHERE room_id = ? "
        "ORDER BY created_at ASC;",
        -1, &sel, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int64(ins, 1, room);
        // created_at is now, later than every prefilled value from 1700000000, so the new row
        // sorts last in the reselect.
        sqlite3_bind_int64(ins, 2, Clock::toUnixSeconds(Clock::now()));
        sqlite3_step(ins);
        sqlite3_reset(ins);
        sqlite3_bind_int64(sel, 1, room);
        QList<MemoItem> items;
        while (sqlite3_step(sel) == SQLITE_ROW) {
            MemoItem m;
            m.id = sqlite3_column_int64(sel, 0);
            // Only id and content are read, from the text pointer alone with no byte length.
            m.content = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sel, 2)));
            items.append(std::move(m));
        }
        sqlite3_reset(sel);
        benchmark::DoNotOptimize(items);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_close(db);
}

} // namespace

// The store's work runs on its worker thread: CPU time is that of the whole process, so the figures
// stay comparable on a machine that is busy with other work; real time is printed beside it.
BENCHMARK(BM_StoreInsertOneByOne)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectInsertOneByOne)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreGetItemsForRoom100k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FloorGetItemsForRoom100k)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// The watcher case also runs at 100,000 rows; the direct reselect runs only at 100 and 1,000.
BENCHMARK(BM_StoreWriteToWatcherDelivery)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_DirectWriteThenReselect)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

namespace {
// Prints, after the table, the store's time over the floor's for the pairs measured in this run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Stores each run's adjusted CPU and real time under its full name before the console prints
    // the table; a later run with the same name overwrites the earlier one.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            m_cpu[r.benchmark_name()] = {r.GetAdjustedCPUTime(), r.GetAdjustedRealTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    // The ratio line needs both runs; the names carry the process_time and real_time suffixes
    // those options add, and if either run is missing, filtered out or differently named, no line
    // is printed.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto store = m_cpu.find("BM_StoreGetItemsForRoom100k/process_time/real_time");
        const auto floor = m_cpu.find("BM_FloorGetItemsForRoom100k/process_time/real_time");
        if (store != m_cpu.end() && floor != m_cpu.end())
            std::printf("getItemsForRoom(100k) / floor: %.2fx CPU, %.2fx real time\n",
                        store->second.first / floor->second.first,
                        store->second.second / floor->second.second);
    }

private:
    // Benchmark name to (CPU time, real time), in the unit each run reports.
    std::map<std::string, std::pair<double, double>> m_cpu;
};
} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before any benchmark runs, since the store's waits and the
    // watcher spin its event loop.
    QCoreApplication app(argc, argv);
    // Initialize takes the library's own command-line flags, such as a filter, before the runs
    // start.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
