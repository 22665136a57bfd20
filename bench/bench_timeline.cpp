// Opening a room and scrolling its timeline: a room of 100,000 items beside one of 100.
// Prints figures; asserts nothing. Run: QT_QPA_PLATFORM=offscreen ./build/bench/bench_timeline
#include "BenchWait.h"
#include "components/chat/TimelineView.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "screens/ChatRoomScreen.h"
#include "services/ChatProvider.h"
#include "services/RoomProvider.h"
#include "services/db/DatabaseService.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using BenchWait::wait;

double rssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Text items of mixed length, one in ten a checklist, spread over days.
void fillRoom(const QString &path, qint64 roomId, int count)
{
    // Opens a second handle on the database file, beside the one the app's service holds, and
    // writes the rows with plain SQL so the app's own insert paths take no part in the fill.
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // All inserts run in the one transaction opened here and committed at the end, so 100,000 rows
    // are committed once rather than 100,000 times.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO memo_items (room_id, content, type, created_at) VALUES (?, ?, 'text', ?);", -1, &st,
        nullptr);
    // Fixed seed, so every run builds the same texts and lengths.
    QRandomGenerator random(42);
    const qint64 newest = Clock::toUnixSeconds(Clock::now());
    const QByteArray words = "지식 memo note idea 생각 link reading list plan meeting summary ";
    for (int i = 0; i < count; ++i) {
        QByteArray text;
        if (i % 10 == 0) {
            text = "[ ] first task\n[x] done task\n[ ] another one " + QByteArray::number(i);
        } else {
            // bounded(n) gives 0 to n−1, so every seventh item is 10 to 609 bytes long and the
            // others are 10 to 129.
            const int length = 10 + random.bounded(i % 7 == 0 ? 600 : 120);
            // Appends 12-byte slices until the length is reached, so the text can pass it by up to
            // 11 bytes: a length of 50 takes five slices, 60 bytes.
            while (text.size() < length)
                text += words.mid(random.bounded(int(words.size()) - 12), 12);
            if (i % 13 == 0)
                text += "\nsecond line\nthird line";
        }
        sqlite3_bind_int64(st, 1, roomId);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        // Items are ten minutes apart, oldest first, and the last one is ten minutes before now.
        // With a count of 100, item 0 is 60,000 s (about 16.7 hours) back and item 99 is 600 s
        // back.
        sqlite3_bind_int64(st, 3, newest - qint64(count - i) * 600);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Longest stretch the UI thread went without returning to its event loop, while a timer that fires
// on every pass of the loop is running.
class StallMeter : public QObject
{
public:
    // The zero-interval timer fires on each pass of the event loop. The first firing only records
    // its time (m_last starts at −1), and each later one keeps the largest gap, in milliseconds.
    StallMeter()
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                longestMs = std::max(longestMs, (now - m_last) / 1e6);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMs = 0;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
};

struct SendFigures
{
    std::vector<double> callMs;
    double setItemsMs = 0;
    std::vector<double> firstShownMs;
    std::vector<double> visibleMs;
    std::vector<double> stallMs;
};

struct OpenFigures
{
    double firstFrameMs = 0;
    double wholeListMs = 0;
    double addedMiB = 0;
};

// Waits for the first paint of the timeline's viewport that shows rows.
class FirstFrame : public QObject
{
public:
    // The filter sits on the viewport, where the rows are painted, not on the view itself.
    explicit FirstFrame(TimelineView *view) : m_view(view) { view->viewport()->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint while no rows are live does not count, so an empty first paint is not taken as
        // the first frame.
        if (event->type() == QEvent::Paint && m_view->liveRowCount() > 0)
            painted = true;
        // The base filter returns false, so the paint goes on as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    TimelineView *m_view;
};

// Passes the predicate on with a default limit of 60,000 ms.
void spinUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    BenchWait::spinUntil(done, timeoutMs);
}

OpenFigures openRoom(int count, std::vector<double> *scrollFrames, SendFigures *sends = nullptr)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    // Resetting before the paths are set and init runs gives each call a new database inside its
    // own temporary directory, which is removed when dir goes out of scope.
    DatabaseService::resetForTesting();
    AppPaths::setDataDir(dir.path() + QStringLiteral("/data"));
    AppPaths::setTempDir(dir.path());
    DatabaseService::instance().init();
    MirelDatabase &db = DatabaseService::instance().database();
    MemoRoomsCompanion c = MemoRoomsCompanion::insert(QStringLiteral("bench"));
    c.updatedAt = Clock::now();
    // The room is created through the app's database, so its tables exist before fillRoom writes
    // to the same file.
    const qint64 roomId = wait(db.createRoom(c));
    fillRoom(AppPaths::databasePath(), roomId, count);
    MemoRoom room;
    for (const MemoRoom &r : wait(db.getAllRooms()))
        if (r.id == roomId)
            room = r;

    OpenFigures figures;
    // The baseline is read after the fill, so addedMiB counts what opening the screen added.
    const double before = rssMiB();
    QElapsedTimer timer;
    timer.start();
    auto *screen = new ChatRoomScreen(room, nullptr);
    screen->resize(420, 860);
    FirstFrame frame(screen->timeline());
    screen->show();
    spinUntil([&]() { return frame.painted; });
    figures.firstFrameMs = timer.nsecsElapsed() / 1e6;
    // Done only once every stored item has reached the chat's list.
    spinUntil([&]() { return screen->chat()->storedItems().size() == count; });
    figures.wholeListMs = timer.nsecsElapsed() / 1e6;
    // The predicate is never true, so this just runs the event loop for 300 ms and lets pending
    // work settle before memory is read.
    spinUntil([] { return false; }, 300);
    figures.addedMiB = rssMiB() - before;

    if (sends) {
        // A text sent into the open room: from the send until the timeline holds the stored item.
        for (int i = 0; i < 10; ++i) {
            spinUntil([] { return false; }, 200);
            const QString text = QStringLiteral("sent text %1").arg(i);
            // A new meter for each send, so each stall figure covers only that send.
            StallMeter meter;
            QElapsedTimer sendTimer;
            sendTimer.start();
            screen->chat()->sendMessage(text, nullptr);
            // The call itself runs on the UI thread up to its first wait: the pending bubble is
            // put into the timeline inside it.
            sends->callMs.push_back(sendTimer.nsecsElapsed() / 1e6);
            // First on screen as the pending bubble, then replaced by the stored item.
            spinUntil([&]() {
                const TimelineView *shown = screen->timeline();
                // Row 0 holds the newest item, so the sent text shows there first.
                return shown->count() > 0 && shown->itemAt(0).content == text;
            });
            sends->firstShownMs.push_back(sendTimer.nsecsElapsed() / 1e6);
            spinUntil([&]() {
                const TimelineView *shown = screen->timeline();
                // An empty pending list tells the stored item apart from the pending bubble that
                // carries the same text.
                return screen->chat()->pendingItems().isEmpty() && shown->count() > 0 &&
                       shown->itemAt(0).content == text;
            });
            sends->visibleMs.push_back(sendTimer.nsecsElapsed() / 1e6);
            sends->stallMs.push_back(meter.longestMs);
        }
    }
    if (sends) {
        // Where the send call's time goes: the timeline taking the pending and stored lists.
        QElapsedTimer t;
        t.start();
        // Runs after the ten sends, so the stored list holds count + 10 items.
        screen->timeline()->setItems(screen->chat()->pendingItems(), screen->chat()->storedItems());
        sends->setItemsMs = t.nsecsElapsed() / 1e6;
    }
    if (scrollFrames) {
        TimelineView *view = screen->timeline();
        // Through the first 1,000 rows, 40 px a frame, painting each frame as the screen would.
        int rowsPassed = 0;
        while (rowsPassed < 1000) {
            QElapsedTimer frameTimer;
            frameTimer.start();
            view->setDistanceFromNewest(view->distanceFromNewest() + 40);
            // repaint paints at once, so the frame time includes the paint and not only the
            // scroll.
            screen->repaint();
            scrollFrames->push_back(frameTimer.nsecsElapsed() / 1e6);
            // rowsPassed becomes the index of the first row that has a widget. The loop ends once
            // that index reaches 1,000.
            rowsPassed = 0;
            for (int row = 0; row < view->count(); ++row) {
                if (view->rowWidget(row)) {
                    rowsPassed = row;
                    break;
                }
            }
            // Events are handled between frames, outside the timed part.
            QCoreApplication::processEvents();
        }
    }
    delete screen;
    QCoreApplication::processEvents();
    // The service is reset after the screen is deleted and its events are handled.
    DatabaseService::resetForTesting();
    return figures;
}

// Nearest rank: the index is floor(p × n), capped at the last element, and an empty list gives 0.
// With ten values, p = 0.5 picks the sixth smallest and p = 1.0 picks the largest. The vector is
// taken by value, so the caller's order is kept.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is used only when no platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::ensureLoaded();
    // A warm-up open so both measured rooms meet loaded fonts and caches alike.
    openRoom(100, nullptr);

    // The small room is measured without the scroll and send figures.
    const OpenFigures small = openRoom(100, nullptr);
    std::vector<double> frames;
    SendFigures sends;
    const OpenFigures large = openRoom(100000, &frames, &sends);
    std::printf("Room of 100 items:     first frame %8.1f ms, whole list %8.1f ms, memory +%6.1f MiB\n",
                small.firstFrameMs, small.wholeListMs, small.addedMiB);
    std::printf("Room of 100,000 items: first frame %8.1f ms, whole list %8.1f ms, memory +%6.1f MiB\n",
                large.firstFrameMs, large.wholeListMs, large.addedMiB);
    std::printf("First frame ratio (100,000 / 100): %.2fx\n",
                large.firstFrameMs / std::max(0.01, small.firstFrameMs));
    double sum = 0;
    for (double f : frames)
        sum += f;
    std::printf(
        "Scrolling through 1,000 rows (%zu frames of 40 px): mean %.2f ms, p95 %.2f ms, max %.2f ms\n",
        frames.size(), frames.empty() ? 0 : sum / double(frames.size()), percentile(frames, 0.95),
        percentile(frames, 1.0));
    std::printf("Sending a text into the room of 100,000 items: text on screen (pending bubble) after median "
                "%.1f ms, max %.1f ms; the send call itself held the UI thread median %.1f ms\n",
                percentile(sends.firstShownMs, 0.5), percentile(sends.firstShownMs, 1.0),
                percentile(sends.callMs, 0.5));
    std::printf("  the timeline taking a room of 100,000 items: %.1f ms\n", sends.setItemsMs);
    std::printf("Sending a text into the room of 100,000 items (%zu sends): stored item shown after median "
                "%.1f ms, max %.1f ms; longest UI-thread stall median %.1f ms, max %.1f ms\n",
                sends.visibleMs.size(), percentile(sends.visibleMs, 0.5), percentile(sends.visibleMs, 1.0),
                percentile(sends.stallMs, 0.5), percentile(sends.stallMs, 1.0));
    // The first sends after opening find no earlier list whose storage the next one can be built in.
    if (sends.visibleMs.size() >= 3)
        std::printf("  stored item shown, per send in order: %.1f, %.1f, then median %.1f ms of the rest\n",
                    sends.visibleMs[0], sends.visibleMs[1],
                    percentile(std::vector<double>(sends.visibleMs.begin() + 2, sends.visibleMs.end()), 0.5));
    std::fflush(stdout);
    return 0;
}
