// Backup export and import of a store of 100,000 items, beside the honest floor: the same rows
// read (with their text copies) and written through plain sqlite3 in this process. Prints time and
// peak memory; nothing is asserted. Run: ./build/bench/bench_backup [items]
#include "core/AppPaths.h"
#include "database/MirelDatabase.h"
#include "services/BackupService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
// Drives a QCoro task to its result from plain code: a driver coroutine awaits the task, stores
// the value in out and quits a local event loop, and the loop runs only while the result is still
// missing.
template <typename T> T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    // out stays empty until the driver's co_await returns, and std::optional lets T lack a default
    // constructor.
    std::optional<T> out;
    auto driver = [](QCoro::Task<T> t, std::optional<T> *o, QEventLoop *l) -> QCoro::Task<> {
        *o = co_await t;
        l->quit();
    }(std::move(task), &out, &loop);
    // If the task finished before its first suspension, quit() has already run with no loop
    // running, and QEventLoop::exec() would then wait forever; checking out first skips the loop
    // in that case.
    if (!out)
        loop.exec();
    return *out;
}

// Peak resident memory since the last reset, in MiB (Linux: VmHWM, reset through clear_refs).
void resetPeak()
{
    // On Linux, writing "5" here sets the peak resident size (VmHWM) back to the current one; if
    // the file cannot be opened, the old peak stays.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double peakMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   123456 kB" gives "123456" after the label and padding are dropped,
    // and 123456 / 1024 = 120.6 MiB; an unreadable file or a missing line yields 0.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Every direct connection for the floor uses foreign keys, WAL and synchronous FULL, so the
// floor's commits wait for a full sync.
sqlite3 *openDirect(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;",
                 nullptr, nullptr, nullptr);
    return db;
}

// Needs the schema to exist, which main creates through MirelDatabase first; all rows go in one
// transaction, and item i goes to room 1 + i % rooms, so with 50 rooms item 123 lands in room 24.
void fill(const QString &path, int rooms, int items)
{
    sqlite3 *db = openDirect(path);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *r = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO memo_rooms (id, title, created_at, updated_at) VALUES (?, ?, ?, ?);",
                       -1, &r, nullptr);
    for (int i = 1; i <= rooms; ++i) {
        // SQLITE_TRANSIENT makes sqlite3 copy the title, because the QByteArray is destroyed at
        // the end of each iteration.
        const QByteArray title = "room " + QByteArray::number(i);
        sqlite3_bind_int64(r, 1, i);
        sqlite3_bind_text(r, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(r, 3, 1700000000);
        sqlite3_bind_int64(r, 4, 1700000000 + i);
        sqlite3_step(r);
        // Reset lets the one prepared statement be stepped again with the next row's bindings.
        sqlite3_reset(r);
    }
    sqlite3_finalize(r);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO memo_items (room_id, content, type, created_at, reactions) VALUES (?, ?, ?, ?, ?);",
        -1, &st, nullptr);
    for (int i = 0; i < items; ++i) {
        // Every fifth item (i = 0, 5, 10, …) is a link, and the rest are text; the type column
        // below follows the same test.
        const QByteArray text =
            (i % 5 == 0) ? "https://example.test/article/" + QByteArray::number(i)
                         : "memo item number " + QByteArray::number(i) + " with a few words of text";
        sqlite3_bind_int64(st, 1, 1 + i % rooms);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, i % 5 == 0 ? "link" : "text", -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 4, 1700000000 + i);
        // Bindings survive sqlite3_reset, so rows without a reaction must bind NULL explicitly;
        // otherwise they would keep the previous row's value.
        if (i % 7 == 0)
            sqlite3_bind_text(st, 5, "👍", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 5);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // One COMMIT for all inserts, so the fill pays for a single sync.
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// One memo_items row held in memory between the floor read and the floor write; an empty reactions
// string stands for NULL, and id is kept so writeDirect can upsert by key.
struct Row
{
    sqlite3_int64 id, room, created;
    std::string content, type, reactions;
    int annotation;
};

// The floor of an export: every column the file carries read through sqlite3, with text copies.
std::vector<Row> readDirect(const QString &path)
{
    sqlite3 *db = openDirect(path);
    std::vector<Row> rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT id, room_id, content, type, created_at, is_annotation, reactions FROM memo_items;", -1,
        &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(st, 0);
        row.room = sqlite3_column_int64(st, 1);
        row.content = reinterpret_cast<const char *>(sqlite3_column_text(st, 2));
        row.type = reinterpret_cast<const char *>(sqlite3_column_text(st, 3));
        row.created = sqlite3_column_int64(st, 4);
        row.annotation = sqlite3_column_int(st, 5);
        // sqlite3_column_text returns a null pointer for a NULL column, and a null pointer cannot
        // be assigned to std::string, so reactions is copied only when present.
        if (const unsigned char *r = sqlite3_column_text(st, 6))
            row.reactions = reinterpret_cast<const char *>(r);
        // Moving the row avoids copying its three strings a second time.
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The floor of an import: the same rows written with plain prepared statements in one transaction.
void writeDirect(const QString &path, const std::vector<Row> &rows, int rooms)
{
    sqlite3 *db = openDirect(path);
    // BEGIN IMMEDIATE takes the write lock at the start, so the timed inserts never wait to
    // upgrade a read lock.
    sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    sqlite3_stmt *r = nullptr;
    // Rooms are upserted with a placeholder title, so the items' room_id references resolve in an
    // empty file and existing rooms are rewritten in a filled one.
    sqlite3_prepare_v2(db,
                       "INSERT INTO memo_rooms (id, title, created_at, updated_at) VALUES (?, 'room', 0, 0) "
                       "ON CONFLICT(id) DO UPDATE SET title = excluded.title;",
                       -1, &r, nullptr);
    for (int i = 1; i <= rooms; ++i) {
        sqlite3_bind_int64(r, 1, i);
        sqlite3_step(r);
        sqlite3_reset(r);
    }
    sqlite3_finalize(r);
    sqlite3_stmt *st = nullptr;
    // Items are upserted by id: into an empty file each row is inserted, and into a file that
    // already holds the id the row's content is rewritten.
    sqlite3_prepare_v2(
        db,
        "INSERT INTO memo_items (id, room_id, content, type, created_at, is_annotation, reactions) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET content = excluded.content;",
        -1, &st, nullptr);
    for (const Row &row : rows) {
        sqlite3_bind_int64(st, 1, row.id);
        sqlite3_bind_int64(st, 2, row.room);
        // SQLITE_STATIC is sufficient because rows outlives every step of this statement.
        sqlite3_bind_text(st, 3, row.content.data(), int(row.content.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, row.type.data(), int(row.type.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 5, row.created);
        sqlite3_bind_int(st, 6, row.annotation);
        // An empty reactions string goes back as NULL, which reverses what readDirect did.
        if (row.reactions.empty())
            sqlite3_bind_null(st, 7);
        else
            sqlite3_bind_text(st, 7, row.reactions.data(), int(row.reactions.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 from atoi, and so an empty store.
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rooms = 50;
    // Every file of the run lives under this temporary directory and is removed when it goes out
    // of scope at exit.
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.filePath(QStringLiteral("data")));
    AppPaths::setTempDir(dir.filePath(QStringLiteral("tmp")));
    QDir().mkpath(AppPaths::dataDir());
    QDir().mkpath(AppPaths::tempDir());
    const QString source = dir.filePath(QStringLiteral("data/source.sqlite"));
    {
        // Creates the schema.
        MirelDatabase schema(source, AppPaths::tempDir());
        // Any query makes the store open the file and create its schema; the scope then closes the
        // store before fill writes to the file directly.
        run([](MirelDatabase *d) -> QCoro::Task<int> {
            co_await d->getAllRooms();
            co_return 0;
        }(&schema));
    }
    fill(source, rooms, items);
    std::printf("store: %d rooms, %d items\n", rooms, items);

    QElapsedTimer t;
    // base is the resident size before the floor read, printed beside the export peak for
    // comparison.
    resetPeak();
    const double base = peakMiB();
    t.start();
    // The rows read here are kept and written again later as the import floor.
    const std::vector<Row> floorRows = readDirect(source);
    const qint64 floorRead = t.elapsed();

    QString file;
    double exportMs = 0, exportPeak = 0;
    {
        MirelDatabase db(source, AppPaths::tempDir());
        run([](MirelDatabase *d) -> QCoro::Task<int> {
            co_await d->getAllRooms(); // opens the file outside the timing
            co_return 0;
        }(&db));
        resetPeak();
        t.restart();
        // exportData yields the path of the backup file, which stays on disk after db closes and
        // is imported below.
        file = run(BackupService(db).exportData());
        exportMs = t.elapsed();
        exportPeak = peakMiB();
    }
    const qint64 size = QFileInfo(file).size();
    // qMax(1, …) keeps the ratio finite when the floor read takes under 1 ms.
    std::printf("export: %.0f ms (floor: sqlite3 read with text copies %lld ms, ratio %.1f), file %.1f MiB, "
                "peak RSS %.0f MiB (before %.0f MiB)\n",
                exportMs, floorRead, exportMs / qMax<qint64>(1, floorRead), size / 1048576.0, exportPeak,
                base);

    // The first pass imports into an empty store; the second imports into the source itself, where
    // every exported row already exists.
    for (const bool sameStore : {false, true}) {
        const QString target = dir.filePath(sameStore ? QStringLiteral("data/source.sqlite")
                                                      : QStringLiteral("data/empty.sqlite"));
        const QString floorTarget = dir.filePath(QStringLiteral("data/floor.sqlite"));
        // The floor file is removed first so each pass starts from a fresh schema.
        QFile::remove(floorTarget);
        {
            MirelDatabase floorDb(floorTarget, AppPaths::tempDir());
            run([](MirelDatabase *d) -> QCoro::Task<int> {
                co_await d->getAllRooms();
                co_return 0;
            }(&floorDb));
        }
        // For the same-store pass the floor file is filled with the same generated rows, so
        // writeDirect meets existing ids, as the import does.
        if (sameStore)
            fill(floorTarget, rooms, items);
        t.restart();
        writeDirect(floorTarget, floorRows, rooms);
        const qint64 floorWrite = t.elapsed();

        // In the second pass target is the very file the backup was exported from.
        MirelDatabase db(target, AppPaths::tempDir());
        run([](MirelDatabase *d) -> QCoro::Task<int> {
            co_await d->getAllRooms();
            co_return 0;
        }(&db));
        resetPeak();
        t.restart();
        // The printed line counts this time as including the safety copy.
        const bool ok = run(BackupService(db).importFile(file));
        const qint64 importMs = t.elapsed();
        std::printf(
            "import into %s store: %s %lld ms incl. safety copy (floor: sqlite3 prepared inserts in one "
            "transaction %lld ms, ratio %.1f), peak RSS %.0f MiB\n",
            sameStore ? "the same (every row updated)" : "an empty", ok ? "ok" : "FAILED", importMs,
            floorWrite, double(importMs) / qMax<qint64>(1, floorWrite), peakMiB());
    }
    // Nothing is checked; a failed import is only printed as FAILED.
    return 0;
}
