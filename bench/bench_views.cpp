// The knowledge views on a large store: one galaxy frame with 50 and with 500 rooms, and opening
// the galaxy and the calendar on a store of 100,000 items (first frame, loaded view, and the longest
// time the UI thread did not get back to its event loop while loading).
// Prints figures; asserts nothing. "--frames N" times only the N-room galaxy frame. Run:
// QT_QPA_PLATFORM=offscreen ./build/bench/bench_views
#include "BenchWait.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "models/GalaxyNodeBuilder.h"
#include "models/GalaxyPainter.h"
#include "models/GalaxySpriteCache.h"
#include "screens/GalaxyViewScreen.h"
#include "screens/KnowledgeCalendarScreen.h"
#include "services/KnowledgeDayMap.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

namespace {
constexpr QSize kWindow(1280, 800);

using BenchWait::wait;

using BenchWait::spinUntil;

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Frames
{
    double mean = 0, p95 = 0, max = 0;
};

Frames measure(const std::function<void(int)> &frame, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        frame(i);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    double sum = 0;
    for (double v : times)
        sum += v;
    return {sum / count, percentile(times, 0.95), percentile(times, 1.0)};
}

// The nodes the screen makes for `rooms` rooms of ten items each.
QList<GalaxyNodePtr> galaxyOf(int rooms)
{
    QList<MemoRoom> list;
    QList<QList<MemoItem>> items;
    for (int r = 0; r < rooms; ++r) {
        MemoRoom room;
        room.id = r + 1;
        room.title = QStringLiteral("지식 보관소 %1").arg(r + 1);
        list << room;
        QList<MemoItem> own;
        for (int i = 0; i < 10; ++i) {
            MemoItem item;
            item.content = QStringLiteral("메모 내용 %1 번째 기록입니다").arg(i);
            own << item;
        }
        items << own;
    }
    QRandomGenerator random(7);
    return GalaxyNodeBuilder::build(list, items, [&random]() { return random.generateDouble(); });
}

Frames galaxyFrames(int rooms)
{
    const QList<GalaxyNodePtr> nodes = galaxyOf(rooms);
    QImage canvas(kWindow, QImage::Format_ARGB32_Premultiplied);
    // A warm-up frame makes the label sprites, as the first frame on screen would.
    auto frame = [&](int i) {
        canvas.fill(Qt::black);
        QPainter p(&canvas);
        GalaxyPainter painter;
        painter.nodes = nodes;
        painter.zoom = 200;
        painter.rotation = i * 0.002;
        painter.paint(p, kWindow);
    };
    frame(0);
    return measure(frame, 300);
}

Frames floorFrames()
{
    QImage canvas(kWindow, QImage::Format_ARGB32_Premultiplied);
    const QFont font = Fonts::outfit(18, 700);
    return measure(
        [&](int) {
            canvas.fill(Qt::black);
            QPainter p(&canvas);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QPointF(100, 100), QStringLiteral("KNOWLEDGE GALAXY"));
        },
        300);
}

// 100,000 text items over 50 rooms, spread over three years.
void fillStore(const QString &path, const QList<qint64> &rooms, int count)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO memo_items (room_id, content, type, created_at) VALUES (?, ?, 'text', ?);", -1, &st,
        nullptr);
    QRandomGenerator random(42);
    const qint64 newest = Clock::toUnixSeconds(Clock::now());
    const QByteArray words = "지식 memo note idea 생각 link reading list plan meeting summary ";
    for (int i = 0; i < count; ++i) {
        QByteArray text;
        const int length = 10 + random.bounded(160);
        while (text.size() < length)
            text += words.mid(random.bounded(int(words.size()) - 12), 12);
        sqlite3_bind_int64(st, 1, rooms[i % rooms.size()]);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, newest - qint64(random.bounded(3 * 365 * 24 * 3600)));
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The honest floor of reading every item: the plain SQL step with the text copies.
// Steps a SELECT to its end on a plain sqlite3 handle, handing each row to keep(); the time taken.
double plainStepMs(const QString &path, const char *sql, const std::function<void(sqlite3_stmt *)> &keep)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        keep(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

// The old calendar's floor: every item with its text.
double plainReadMs(const QString &path)
{
    QList<QPair<qint64, QString>> rows;
    return plainStepMs(
        path, "SELECT id, room_id, content, type, created_at FROM memo_items;", [&rows](sqlite3_stmt *st) {
            rows.append({sqlite3_column_int64(st, 0),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)),
                                           sqlite3_column_bytes(st, 2))});
        });
}

// The calendar's own floor: every item's creation time into a plain array.
double plainTimesMs(const QString &path)
{
    std::vector<qint64> times;
    return plainStepMs(path, "SELECT created_at FROM memo_items;",
                       [&times](sqlite3_stmt *st) { times.push_back(sqlite3_column_int64(st, 0)); });
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Watches the UI thread: a zero timer fires on every turn of the event loop, so the longest gap
// between two firings is the longest time the window could not react. The gap is also taken in
// the UI thread's own CPU time, which leaves out time the thread was only waiting for a core
// (on a loaded two-core machine the pool threads that do the loading take both).
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            const double now = m_clock.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_lastCpu = threadCpuMs();
        m_longestCpu = 0;
        m_timer.start();
    }
    double longestMs() const { return m_longest; }
    double longestCpuMs() const { return m_longestCpu; }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
    double m_lastCpu = 0;
    double m_longestCpu = 0;
};

struct OpenFigures
{
    double firstFrameMs = 0, loadedMs = 0, stallMs = 0, stallCpuMs = 0, loadedFrameMs = 0;
};

class FirstPaint : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

template <typename Screen, typename Loaded>
OpenFigures openScreen(const std::function<Screen *()> &make, Loaded loaded)
{
    OpenFigures f;
    StallWatch stalls;
    FirstPaint first;
    bool done = false;
    QElapsedTimer timer;
    timer.start();
    stalls.start();
    Screen *screen = make();
    QObject::connect(screen, loaded, [&done]() { done = true; });
    screen->installEventFilter(&first);
    screen->resize(kWindow);
    screen->show();
    spinUntil([&]() { return first.painted; });
    f.firstFrameMs = timer.nsecsElapsed() / 1e6;
    // From the first frame on, the window must keep reacting while the view loads.
    stalls.start();
    spinUntil([&]() { return done; });
    f.loadedMs = timer.nsecsElapsed() / 1e6;
    f.stallMs = stalls.longestMs();
    f.stallCpuMs = stalls.longestCpuMs();
    // The first frame after loading, timed on its own.
    QElapsedTimer paint;
    paint.start();
    screen->repaint();
    f.loadedFrameMs = paint.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    stalls.stop();
    delete screen;
    QCoreApplication::processEvents();
    return f;
}
struct DaySelect
{
    double medianMs = 0, maxMs = 0, stallMs = 0;
};

// Selects ten days that have items, one after another, on an open calendar: the time until each
// day's cards are shown, and the longest stall of the UI thread over all of them.
DaySelect selectDays(const KnowledgeDayMap::Counts &days)
{
    auto *screen = new KnowledgeCalendarScreen;
    bool loaded = false;
    QObject::connect(screen, &KnowledgeCalendarScreen::loaded, [&loaded]() { loaded = true; });
    screen->resize(kWindow);
    screen->show();
    spinUntil([&]() { return loaded; });
    QList<QDate> keys = days.keys();
    std::sort(keys.begin(), keys.end());
    std::vector<double> times;
    StallWatch stalls;
    stalls.start();
    for (int i = 0; i < 10 && i < keys.size(); ++i) {
        const QDate day = keys[i * keys.size() / 10];
        bool shown = false;
        const auto c = QObject::connect(screen, &KnowledgeCalendarScreen::dayShown,
                                        [&shown, day](QDate d) { shown = shown || d == day; });
        QElapsedTimer t;
        t.start();
        screen->selectDay(day, day);
        spinUntil([&]() { return shown; });
        times.push_back(t.nsecsElapsed() / 1e6);
        QObject::disconnect(c);
    }
    stalls.stop();
    delete screen;
    QCoreApplication::processEvents();
    return {percentile(times, 0.5), percentile(times, 1.0), stalls.longestMs()};
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::ensureLoaded();
    GalaxySpriteCache::shared().setFontFactory(&Fonts::outfit);

    // "--frames 50" times only the 50-room frame (for a profiler).
    if (argc == 3 && QByteArray(argv[1]) == "--frames") {
        const Frames only = galaxyFrames(QByteArray(argv[2]).toInt());
        std::printf("%s rooms: mean %.2f ms  p95 %.2f ms\n", argv[2], only.mean, only.p95);
        return 0;
    }
    const Frames floor = floorFrames();
    const Frames g50 = galaxyFrames(50);
    const Frames g500 = galaxyFrames(500);
    std::printf("Galaxy frame, %dx%d (budget 16.7 ms at 60 fps):\n", kWindow.width(), kWindow.height());
    std::printf("  floor: one label on the cleared canvas  mean %7.2f ms  p95 %7.2f ms\n", floor.mean,
                floor.p95);
    std::printf("  50 rooms (700 nodes)                     mean %7.2f ms  p95 %7.2f ms  max %7.2f ms  "
                "(%.1fx floor)\n",
                g50.mean, g50.p95, g50.max, g50.mean / std::max(0.001, floor.mean));
    std::printf("  500 rooms (5,650 nodes)                  mean %7.2f ms  p95 %7.2f ms  max %7.2f ms  "
                "(%.1fx floor)\n",
                g500.mean, g500.p95, g500.max, g500.mean / std::max(0.001, floor.mean));

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    DatabaseService::resetForTesting();
    AppPaths::setDataDir(dir.path() + QStringLiteral("/data"));
    AppPaths::setTempDir(dir.path());
    DatabaseService::instance().init();
    MirelDatabase &db = DatabaseService::instance().database();
    QList<qint64> rooms;
    for (int i = 0; i < 50; ++i) {
        MemoRoomsCompanion c = MemoRoomsCompanion::insert(QStringLiteral("방 %1").arg(i + 1));
        c.updatedAt = Clock::now();
        rooms << wait(db.createRoom(c));
    }
    constexpr int kItems = 100000;
    fillStore(AppPaths::databasePath(), rooms, kItems);
    RoomProvider provider;
    spinUntil([&]() { return provider.isReady(); });

    QList<qint64> times = wait(db.getItemCreationTimes());
    QElapsedTimer countTimer;
    countTimer.start();
    const KnowledgeDayMap::Counts days = KnowledgeDayMap::count(std::move(times));
    const double countMs = countTimer.nsecsElapsed() / 1e6;
    const double floorRead = plainReadMs(AppPaths::databasePath());
    const double floorTimes = plainTimesMs(AppPaths::databasePath());

    // A warm-up of each so both meet loaded fonts and a warm page cache.
    openScreen<GalaxyViewScreen>([&]() { return new GalaxyViewScreen(&provider); },
                                 &GalaxyViewScreen::nodesLoaded);
    const OpenFigures galaxy = openScreen<GalaxyViewScreen>([&]() { return new GalaxyViewScreen(&provider); },
                                                            &GalaxyViewScreen::nodesLoaded);
    openScreen<KnowledgeCalendarScreen>([]() { return new KnowledgeCalendarScreen; },
                                        &KnowledgeCalendarScreen::loaded);
    const OpenFigures calendar = openScreen<KnowledgeCalendarScreen>(
        []() { return new KnowledgeCalendarScreen; }, &KnowledgeCalendarScreen::loaded);

    const DaySelect daySelect = selectDays(days);

    std::printf("Store of %d items in %d rooms (%lld days with items):\n", kItems, int(rooms.size()),
                qlonglong(days.size()));
    std::printf("  galaxy:   first frame %7.1f ms, loaded %7.1f ms, longest UI stall while loading %6.1f ms "
                "(%.1f ms of UI-thread work), first loaded frame %6.1f ms\n",
                galaxy.firstFrameMs, galaxy.loadedMs, galaxy.stallMs, galaxy.stallCpuMs,
                galaxy.loadedFrameMs);
    std::printf("  calendar: first frame %7.1f ms, loaded %7.1f ms, longest UI stall while loading %6.1f ms "
                "(%.1f ms of UI-thread work), first loaded frame %6.1f ms\n",
                calendar.firstFrameMs, calendar.loadedMs, calendar.stallMs, calendar.stallCpuMs,
                calendar.loadedFrameMs);
    std::printf("  floor: plain SQL read of every item with its text %7.1f ms (calendar loaded = %.1fx)\n",
                floorRead, calendar.loadedMs / std::max(0.01, floorRead));
    std::printf("  floor: plain SQL step of every creation time %7.1f ms (calendar loaded = %.1fx)\n",
                floorTimes, calendar.loadedMs / std::max(0.01, floorTimes));
    std::printf("  calendar: selecting another day, cards shown after median %6.1f ms (max %.1f), longest UI "
                "stall %6.1f ms\n",
                daySelect.medianMs, daySelect.maxMs, daySelect.stallMs);
    std::printf("  counting the items by local day (on a pool thread) %6.1f ms\n", countMs);
    std::fflush(stdout);
    DatabaseService::resetForTesting();
    return 0;
}
