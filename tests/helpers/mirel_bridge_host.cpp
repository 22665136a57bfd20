// Runs the real PC bridge for the page's end-to-end tests: a fresh data directory (or the one given
// as the first argument) with a few rooms and items, the bridge on a free port, and a JSON line
// on standard output with its address, PIN, database file and the seeded ids. Reads commands on
// standard input: "stop" and "start" (each answered with a JSON line); it quits at end of input.
#include "core/AppPaths.h"
#include "core/BuildSettings.h"
#include "core/Clock.h"
#include "database/MirelDatabase.h"
#include "services/CloudSyncService.h"
#include "services/ConnectivityService.h"
#include "services/bridge/BridgePage.h"
#include "services/cloud/SupabaseClient.h"
#include "services/db/DatabaseService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <unistd.h>

namespace {
// Filled once by seedAndStart with the seeded room ids, the picture item id and the cloud flag;
// state() copies it into every status line, so each answer repeats these ids next to the bridge's
// current state.
QJsonObject g_seed;

// Writes one compact JSON object per line and flushes at once, because standard output into a pipe
// is block-buffered and a reader waiting for the line would otherwise stall.
void emitLine(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Builds the status line: the seed fields plus whether the bridge runs, its loopback URL from the
// port the bridge reports (the port setting is 0), its PIN and the database file path.
QJsonObject state()
{
    const ConnectivityService &bridge = ConnectivityService::instance();
    QJsonObject out = g_seed;
    out.insert(QStringLiteral("running"), bridge.isRunning());
    out.insert(QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1").arg(bridge.port()));
    out.insert(QStringLiteral("pin"), bridge.pin());
    out.insert(QStringLiteral("db"), AppPaths::databasePath());
    return out;
}

// Inserts one room with the given favourite flag, optional notice and updatedAt taken as seconds
// since the epoch, and resolves to the new room's id.
QCoro::Task<qint64> room(QString title, bool favorite, qint64 updatedSeconds, std::optional<QString> notice)
{
    MemoRoomsCompanion c = MemoRoomsCompanion::insert(title);
    c.isFavorite = favorite;
    c.notice = notice;
    c.updatedAt = QDateTime::fromSecsSinceEpoch(updatedSeconds);
    co_return co_await DatabaseService::instance().database().createRoom(c);
}

// Inserts one item of the given type into a room, with an optional thumbnail path, and resolves to
// the new item's id.
QCoro::Task<qint64> item(qint64 roomId, QString content, QString type, std::optional<QString> thumbnail)
{
    MemoItemsCompanion c = MemoItemsCompanion::insert(roomId, content);
    c.type = type;
    c.thumbnailPath = thumbnail;
    co_return co_await DatabaseService::instance().database().addItemCompanion(c);
}

// Seeds first and starts the bridge after, so the data exists before any request can arrive; the
// status line is emitted only once startServer has finished.
QCoro::Task<> seedAndStart()
{
    // The rooms' update times sit 500 seconds apart around this base: "Beta favourite" at base −
    // 500, "Alpha notes" at base, "Gamma recent" at base + 500.
    const qint64 base = 1'765'000'000;
    const qint64 older =
        co_await room(QStringLiteral("Alpha notes"), false, base, QStringLiteral("first notice"));
    const qint64 fav = co_await room(QStringLiteral("Beta favourite"), true, base - 500, std::nullopt);
    const qint64 newest = co_await room(QStringLiteral("Gamma recent"), false, base + 500, std::nullopt);
    co_await item(older, QStringLiteral("plain memo from the phone"), QStringLiteral("text"), std::nullopt);
    // Markup with an onerror handler that sets window.__injected if the content is ever run as
    // HTML rather than shown as text.
    co_await item(older, QStringLiteral("<b>bold?</b><img src=x onerror=\"window.__injected=1\">"),
                  QStringLiteral("text"), std::nullopt);
    co_await item(older, QStringLiteral("short id https://www.youtube.com/watch?v=abcdefghij end"),
                  QStringLiteral("link"), std::nullopt);
    // The folder is created first because QImage::save does not create missing directories; the
    // picture is a solid 320 × 200 PNG.
    const QString picture = QDir(AppPaths::dataDir()).filePath(QStringLiteral("media/sunset.png"));
    QDir().mkpath(QFileInfo(picture).absolutePath());
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x8A, 0x00));
    image.save(picture, "PNG");
    // Both the content and the thumbnail path of the image item point at the same written file.
    const qint64 pictureItem = co_await item(older, picture, QStringLiteral("image"), picture);
    co_await item(fav, QStringLiteral("favourite memo"), QStringLiteral("text"), std::nullopt);

    g_seed.insert(QStringLiteral("olderRoom"), older);
    g_seed.insert(QStringLiteral("favoriteRoom"), fav);
    g_seed.insert(QStringLiteral("newestRoom"), newest);
    g_seed.insert(QStringLiteral("olderRoomPicture"), pictureItem);

    // The cloud client is set up only when the build supplies a URL; the "cloud" field reports
    // whether a client instance exists afterwards.
    const QString cloudUrl = BuildSettings::value(BuildSettings::SupabaseUrl);
    if (!cloudUrl.isEmpty()) {
        SupabaseClient::initialize(cloudUrl, BuildSettings::value(BuildSettings::SupabaseKey));
        CloudSyncService::instance().init();
    }
    g_seed.insert(QStringLiteral("cloud"), SupabaseClient::instance() != nullptr);

    // Port 0 and no start delay, so the bridge binds at once to whatever port is free.
    BuildSettings::setForTesting(BuildSettings::BridgePort, QStringLiteral("0"));
    ConnectivityService &bridge = ConnectivityService::instance();
    bridge.setStartDelayForTesting(std::chrono::milliseconds(0));
    co_await bridge.startServer();
    emitLine(state());
}

// Any line other than "stop" or "start" still gets the current state, so every input line is
// answered with exactly one JSON line.
QCoro::Task<> command(QByteArray line)
{
    ConnectivityService &bridge = ConnectivityService::instance();
    if (line == "stop")
        co_await bridge.stopServer();
    else if (line == "start")
        co_await bridge.startServer();
    emitLine(state());
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Created even when a directory is passed as argument; then it stays unused and is removed
    // when main returns.
    QTemporaryDir temp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    AppPaths::setDataDir(dir);
    AppPaths::setTempDir(dir);
    // The page must not reach for anything off this machine.
    BuildSettings::setForTesting(BridgePage::WebFontsUrlSetting, QString());
    if (qEnvironmentVariableIsEmpty("MIREL_SUPABASE_JS_URL"))
        BuildSettings::setForTesting(BridgePage::SupabaseJsUrlSetting, QString());
    // The store must be ready before seedAndStart writes into it.
    DatabaseService::instance().init();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&]() {
        char buffer[256];
        // A result of zero or less is end of input or a read error: the notifier is disabled so it
        // stops firing on the closed descriptor, and the loop quits.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        // Bytes accumulate until a newline arrives; for "stop\nsta" the command "stop" runs and
        // "sta" waits for the rest of its line.
        pending.append(buffer, n);
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline).trimmed();
            pending.remove(0, newline + 1);
            // The task is started and not awaited here, so its answer line is printed when its
            // server call completes.
            command(line);
        }
    });
    // Deferred to the first turn of the event loop, so the coroutine's awaits resume inside
    // app.exec().
    QTimer::singleShot(0, []() { seedAndStart(); });
    return app.exec();
}
