// What the records of a room of 100,000 items cost in memory, beside the UTF-16 size of their texts.
// Heap bytes in use are read from the allocator (mallinfo2) before and after, so the figure is what
// the records hold, not what the process happened to reserve. Printed, never asserted.
// Run: ./build/bench/bench_memory
#include "BenchWait.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "database/connection/SqliteWorker.h"
#include "services/ChatProvider.h"
#include "services/db/DatabaseService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>

namespace {

constexpr int RoomSize = 100000;

using BenchWait::wait;

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Memo texts as people write them: Korean and English sentences of varied length.
QString realisticText(int i)
{
    static const QStringList pieces = {
        QStringLiteral("오늘 회의에서 나온 아이디어 정리"),
        QStringLiteral("Buy oat milk and coffee beans"),
        QStringLiteral("다음 주 월요일까지 보고서 초안 보내기"),
        QStringLiteral("책에서 읽은 문장: 기록하지 않으면 기억도 없다."),
        QStringLiteral("https://example.com/articles/knowledge-gardens"),
        QStringLiteral("[ ] 세탁소\n[x] 우체국"),
        QStringLiteral("Idea: a calendar view that shows what I saved each day"),
        QStringLiteral("여행 준비물: 여권, 충전기, 우산"),
    };
    QString out = pieces.at(i % pieces.size());
    for (int k = 0; k < (i % 4); ++k)
        out += QLatin1Char(' ') + pieces.at((i / 7 + k) % pieces.size());
    return out;
}

QString shortText(int i)
{
    return QStringLiteral("memo item number %1").arg(i);
}

qint64 fillRoom(const QString &path, QString (*textOf)(int))
{
    qint64 room = 0;
    {
        MirelDatabase db(path, QFileInfo(path).absolutePath());
        MemoRoomsCompanion c = MemoRoomsCompanion::insert(QStringLiteral("bench"));
        c.updatedAt = Clock::now();
        room = wait(db.createRoom(c));
    }
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO memo_items (room_id, content, type, created_at) VALUES (?, ?, ?, ?);",
                       -1, &st, nullptr);
    for (int i = 0; i < RoomSize; ++i) {
        const QByteArray text = textOf(i).toUtf8();
        const char *type = text.startsWith("https://") ? "link" : "text";
        sqlite3_bind_int64(st, 1, room);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, type, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 4, 1700000000 + i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return room;
}

size_t utf16Bytes(const QList<MemoItem> &items)
{
    auto opt = [](const std::optional<QString> &s) { return s ? s->size() : 0; };
    size_t bytes = 0;
    for (const MemoItem &m : items) {
        bytes += size_t(m.content.size() + m.type.size() + opt(m.senderId) + opt(m.reactions) +
                        opt(m.thumbnailPath) + opt(m.cloudThumbnailUrl) + opt(m.metadata)) *
                 2;
    }
    return bytes;
}

void report(const char *what, size_t bytes, size_t texts)
{
    std::printf("  %-44s %8.1f MiB  %6.0f B/item  %5.2fx texts\n", what, double(bytes) / (1 << 20),
                double(bytes) / RoomSize, double(bytes) / double(texts));
}

void measure(const char *name, QString (*textOf)(int))
{
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.path());
    const qint64 room = fillRoom(AppPaths::databasePath(), textOf);
    DatabaseService::resetForTesting();
    DatabaseService::instance().init();
    MirelDatabase &db = DatabaseService::instance().database();
    wait(db.getAllRooms()); // the connection and its page cache exist before the first figure

    // The open room: the room's provider after the watch delivered, and the list the timeline holds.
    const size_t before = heapInUse();
    auto *chat = new ChatProvider(room);
    while (chat->isLoading() || chat->storedItems().size() < RoomSize)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const QList<MemoItem> shown = chat->messages();
    const size_t openRoom = heapInUse() - before;
    // Part of what the open room adds is SQLite's page cache, filled by reading the room.
    const int pageCache = wait(db.worker().run<int>([](SqliteWorker &w) {
        int used = 0;
        int highest = 0;
        sqlite3_db_status(w.db().getHandle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
        return used;
    }));
    delete chat;
    size_t texts = 0;
    size_t storeList = 0;
    {
        const size_t before = heapInUse();
        const QList<MemoItem> items = wait(db.getItemsForRoom(room));
        storeList = heapInUse() - before;
        texts = utf16Bytes(items);
    }
    std::printf("%s: %d items, texts %.1f MiB (UTF-16)\n", name, RoomSize, double(texts) / (1 << 20));
    report("one list from getItemsForRoom", storeList, texts);
    report("open room (provider + timeline's list)", openRoom, texts);
    report("  of it, SQLite's page cache", size_t(pageCache), texts);
    report("  the rest: the records", openRoom - size_t(pageCache), texts);

    DatabaseService::resetForTesting();
}

} // namespace

int main(int argc, char **argv)
{
    // One arena for every thread: records made on the store's worker are counted with the rest.
    mallopt(M_ARENA_MAX, 1);
    // Every block from the heap, none mapped on its own: the figure in use is then exact.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QCoreApplication app(argc, argv);
    measure("Short ASCII texts (\"memo item number N\")", shortText);
    measure("Mixed Korean/English memo texts", realisticText);
    return 0;
}
