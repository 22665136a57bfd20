// Long content: the full-text view of a 5,000-line memo, the selection dialog, one 20 MB single-line
// item in a bubble, and a search keystroke in a room of 100,000 items. Each beside an honest floor
// printed in the same run. Prints figures; asserts nothing.
// Run: QT_QPA_PLATFORM=offscreen ./build/bench/bench_longtext
#include "BenchWait.h"
#include "components/chat/ChatBubble.h"
#include "components/chat/FullTextDialog.h"
#include "components/chat/MessageActionSheet.h"
#include "components/chat/TimelineView.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "screens/ChatSearchScreen.h"
#include "services/ChatProvider.h"
#include "services/db/DatabaseService.h"
#include "ui/Fonts.h"
#include "ui/MirelDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {
using BenchWait::wait;

// Forwards to the shared helper with this file's fixed third argument: runs the event loop until
// done returns true or timeoutMs passes, two minutes by default.
void spinUntil(const std::function<bool()> &done, int timeoutMs = 120000)
{
    BenchWait::spinUntil(done, timeoutMs, 2);
}

// Notes the first paint of a widget.
class PaintSeen : public QObject
{
public:
    // Set by the first Paint event that reaches any object this filter watches. Nothing here
    // clears it, so a caller reuses an instance only after resetting it, as the search loop does.
    bool seen = false;

protected:
    // Only observes: every event is passed on to the base filter, which does not swallow it, so
    // the watched widget still paints normally.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

// Takes the samples by value so sorting leaves the caller's vector in order. With an even count it
// picks the upper middle value (four samples give index 2), and it returns 0 for no samples.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Lines are joined by newlines with no trailing one. Each line carries its 1-based number twice
// through the %1 placeholder, so no two lines are the same.
QString memoOfLines(int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out << QStringLiteral("%1번째 줄: 오늘 읽은 책에서 건진 생각 하나, and a note in English %1")
                   .arg(i + 1);
    return out.join(QLatin1Char('\n'));
}

// Opens a dialog over the page and waits for its text to be painted; milliseconds.
double timeOpen(QWidget *page, const std::function<void()> &open, const char *textName)
{
    // The timer starts before open(), so the figure covers building the dialog, its layout and the
    // first paint of its text widget.
    QElapsedTimer timer;
    timer.start();
    open();
    // The text widget is looked up by object name on each spin until it is found, so one that
    // appears only after open() returns is still caught.
    QWidget *text = nullptr;
    PaintSeen seen;
    spinUntil([&]() {
        if (!text) {
            text = page->findChild<QWidget *>(QString::fromLatin1(textName));
            if (text) {
                // A scroll area paints through its viewport, not itself; a filter on the area
                // alone would never see the Paint event and the spin would run to its timeout.
                if (auto *area = qobject_cast<QAbstractScrollArea *>(text))
                    area->viewport()->installEventFilter(&seen);
                else
                    text->installEventFilter(&seen);
            }
        }
        return seen.seen;
    });
    // nsecsElapsed gives sub-millisecond resolution, which elapsed() would round away.
    const double ms = timer.nsecsElapsed() / 1e6;
    // Every MirelDialog under the page is deleted so the next round opens onto an empty page, and
    // findChild cannot return a text widget left over from an earlier dialog.
    for (MirelDialog *d : page->findChildren<MirelDialog *>())
        delete d;
    // Lets events still pending from the deleted dialogs run before the next measurement starts.
    QCoreApplication::processEvents();
    return ms;
}

// The floor: a bare plain-text edit showing the same text in the same page.
double timePlainEdit(QWidget *page, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    auto *edit = new QPlainTextEdit(page);
    // The inset is 40 px on each side and 100 px at top and bottom of the 430 by 860 page, giving
    // a 350 by 660 editor.
    edit->setGeometry(page->rect().adjusted(40, 100, -40, -100));
    PaintSeen seen;
    // The filter goes on before the text is set and the edit is shown, so the first paint cannot
    // slip past it.
    edit->viewport()->installEventFilter(&seen);
    edit->setPlainText(text);
    edit->show();
    spinUntil([&]() { return seen.seen; });
    const double ms = timer.nsecsElapsed() / 1e6;
    delete edit;
    return ms;
}

// Writes straight to the store's file on its own sqlite3 handle, all rows in one transaction,
// bypassing the store. The fixed seed 7 gives the same texts on every run.
void fillRoom(const QString &path, qint64 roomId, int count)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO memo_items (room_id, content, type, created_at) VALUES (?, ?, 'text', ?);", -1, &st,
        nullptr);
    QRandomGenerator random(7);
    const qint64 newest = Clock::toUnixSeconds(Clock::now());
    const QByteArray words = "지식 Memo note Idea 생각 link Reading list plan meeting summary 메모 ";
    for (int i = 0; i < count; ++i) {
        QByteArray text;
        // Every seventh item (i % 7 == 0) is 20 to 619 bytes long, the rest 20 to 179; the length
        // counts bytes, and the last 12-byte piece may run up to 11 bytes past it.
        const int length = 20 + random.bounded(i % 7 == 0 ? 600 : 160);
        while (text.size() < length)
            text += words.mid(random.bounded(int(words.size()) - 12), 12);
        sqlite3_bind_int64(st, 1, roomId);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        // Items are one minute apart and end one minute before now: with 100,000 items the oldest
        // is 6,000,000 s, about 69 days, back.
        sqlite3_bind_int64(st, 3, newest - qint64(count - i) * 60);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, since the platform plugin is chosen at construction; a
    // value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fonts are loaded before any timing, so loading them is not charged to the first round.
    Fonts::ensureLoaded();
    QTemporaryDir dir;
    // The data directory is a subdirectory that must exist first; temporary files go to the
    // temporary root itself.
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    AppPaths::setDataDir(dir.path() + QStringLiteral("/data"));
    AppPaths::setTempDir(dir.path());

    QWidget page;
    page.resize(430, 860);
    page.show();
    // A predicate that is never true turns this into a 100 ms run of the event loop, so the page
    // is shown and painted before the first timing.
    spinUntil([] { return false; }, 100);

    // 1. The full text and the selection dialog of a 5,000-line memo.
    const QString memo = memoOfLines(5000);
    std::vector<double> full, selection, floor;
    // Each of the five rounds takes all three figures in turn, so a slow stretch of the machine
    // weighs on all three alike.
    for (int round = 0; round < 5; ++round) {
        full.push_back(timeOpen(
            &page, [&]() { FullTextDialog::show(&page, memo); }, "fullText"));
        selection.push_back(timeOpen(
            &page, [&]() { MessageActionSheet::showSelectionDialog(&page, memo); }, "selectionText"));
        floor.push_back(timePlainEdit(&page, memo));
    }
    std::printf("5,000-line memo (%lld chars), median of 5:\n", qlonglong(memo.size()));
    std::printf("  full-text view open      %8.1f ms\n", median(full));
    std::printf("  selection dialog open    %8.1f ms\n", median(selection));
    // The floor is clamped to 0.001 ms so a zero median cannot divide by zero.
    std::printf("  floor: bare QPlainTextEdit %6.1f ms   (ratio full/floor %.2f)\n", median(floor),
                median(full) / qMax(0.001, median(floor)));

    // 2. One 20 MB single-line item: its bubble, and its full text.
    {
        QString huge;
        // 20 Mi UTF-16 units (40 MiB) are reserved up front so the append loop never reallocates;
        // it stops at the first size of at least 20,971,520, and the chunk has no newline, so the
        // text stays one line.
        huge.reserve(20 * 1024 * 1024);
        const QString chunk = QStringLiteral("abcdefghij klmnopqrst 지식메모 ");
        while (huge.size() < 20 * 1024 * 1024)
            huge += chunk;
        MemoItem item;
        item.id = 1;
        item.roomId = 1;
        item.type = QStringLiteral("text");
        item.content = huge;
        item.createdAt = Clock::now();
        QElapsedTimer timer;
        timer.start();
        // The timer covers construction, the heightForWidth(400) measurement and the first paint
        // of the bubble.
        auto *bubble = new ChatBubble(item, QString(), nullptr, &page);
        const int h = bubble->heightForWidth(400);
        bubble->setGeometry(0, 0, 400, h);
        bubble->show();
        PaintSeen seen;
        // The paint is delivered from the event loop after show(), so a filter installed here
        // still catches it.
        bubble->installEventFilter(&seen);
        spinUntil([&]() { return seen.seen; });
        std::printf("20 MB single-line item: bubble measured and painted %8.1f ms (height %d)\n",
                    timer.nsecsElapsed() / 1e6, h);
        // The bubble is gone before the full-text view is timed, so the two do not share the page.
        delete bubble;
        const double open = timeOpen(
            &page, [&]() { FullTextDialog::show(&page, huge); }, "fullText");
        std::printf("20 MB single-line item: full-text view open         %8.1f ms\n", open);
    }

    // 3. A search keystroke in a room of 100,000 items.
    DatabaseService::resetForTesting();
    DatabaseService::instance().init();
    MirelDatabase &db = DatabaseService::instance().database();
    MemoRoomsCompanion c = MemoRoomsCompanion::insert(QStringLiteral("bench"));
    c.updatedAt = Clock::now();
    const qint64 roomId = wait(db.createRoom(c));
    constexpr int kItems = 100000;
    // The rows go in through a separate connection after the room exists; the provider is made
    // only afterwards and the spin waits until its stored list holds exactly kItems rows, or times
    // out after the default two minutes.
    fillRoom(AppPaths::databasePath(), roomId, kItems);
    ChatProvider chat(roomId);
    spinUntil([&]() { return chat.storedItems().size() == kItems; });

    ChatSearchScreen screen(&chat);
    screen.resize(430, 860);
    screen.show();
    spinUntil([] { return false; }, 100);
    PaintSeen seen;
    // Watching the result list's viewport makes seen mark the first paint of search results.
    screen.resultList()->viewport()->installEventFilter(&seen);
    const QStringList queries = {QStringLiteral("memo"), QStringLiteral("생각"), QStringLiteral("Zebra"),
                                 QStringLiteral("reading list"), QStringLiteral("n")};
    std::vector<double> keystrokeUi, firstShown, wholeResult, plainFloor;
    for (int round = 0; round < 3; ++round) {
        for (const QString &query : queries) {
            // Each query starts from an empty field with pending events processed, and seen is
            // reset, so only paints caused by this keystroke count.
            screen.searchField()->clear();
            QCoreApplication::processEvents();
            seen.seen = false;
            QElapsedTimer timer;
            timer.start();
            screen.searchField()->setText(query);
            // Only the time spent inside setText itself: the synchronous share of the keystroke on
            // the UI thread.
            keystrokeUi.push_back(timer.nsecsElapsed() / 1e6);
            // The wait also ends once the search is over, so a query whose results never paint
            // cannot hang the run.
            spinUntil([&]() { return (screen.showsResults() && seen.seen) || !screen.isSearching(); });
            firstShown.push_back(timer.nsecsElapsed() / 1e6);
            spinUntil([&]() { return !screen.isSearching(); });
            // Taken from the same start as firstShown, so it includes it.
            wholeResult.push_back(timer.nsecsElapsed() / 1e6);

            // The floor: one case-insensitive look at every content on this thread, nothing copied.
            QElapsedTimer plain;
            plain.start();
            int hits = 0;
            // Every item is scanned in place on this thread with no copy and no result list, as
            // the bar the search is set against.
            for (const MemoItem &i : chat.storedItems())
                hits += i.content.contains(query, Qt::CaseInsensitive) ? 1 : 0;
            plainFloor.push_back(plain.nsecsElapsed() / 1e6);
            // Match counts are printed once, from the first round only.
            if (round == 0)
                std::printf("  query %-14s %6d matches\n", qPrintable(QStringLiteral("\"%1\"").arg(query)),
                            hits);
        }
    }
    // Three keystrokes in a row: only the last query's results may arrive.
    screen.searchField()->clear();
    QCoreApplication::processEvents();
    QElapsedTimer typing;
    typing.start();
    // Three setText calls with no event processing between them.
    screen.searchField()->setText(QStringLiteral("m"));
    screen.searchField()->setText(QStringLiteral("me"));
    screen.searchField()->setText(QStringLiteral("mem"));
    // Covers just the three synchronous setText calls, not the search they start.
    const double typedMs = typing.nsecsElapsed() / 1e6;
    spinUntil([&]() { return !screen.isSearching(); });
    // The sample count is 3 rounds times 5 queries, i.e. 15.
    std::printf("Search in a room of %d items, median of %zu keystrokes:\n", kItems, keystrokeUi.size());
    std::printf("  UI thread per keystroke  %8.1f ms\n", median(keystrokeUi));
    std::printf("  first results shown      %8.1f ms\n", median(firstShown));
    std::printf("  whole result             %8.1f ms\n", median(wholeResult));
    std::printf("  floor: one contains() per item on the UI thread %6.1f ms (ratio first/floor %.2f)\n",
                median(plainFloor), median(firstShown) / qMax(0.001, median(plainFloor)));
    // The field's final text and the result count show which query the delivered results belong
    // to.
    std::printf(
        "  three keystrokes typed at once: %.1f ms on the UI thread, final results for \"%s\": %lld\n",
        typedMs, qPrintable(screen.searchField()->text()), qlonglong(screen.results().size()));
    return 0;
}
