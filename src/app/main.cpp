/*
 * Starts the application. It parses options, exits with status 2 on a bad option, and installs the
 * Korean locale. Start-up then runs as a coroutine from the first event-loop turn. initServices()
 * is awaited before the window is built, and any exception from it or showApp() is logged and ends
 * the loop with status 1. With --bridge, the PC bridge starts after the window and prints its
 * address each time it begins listening.
 */
#include "app/MirelMemoApp.h"
#include "app/StartupSequence.h"
#include "core/AppOptions.h"
#include "core/ConsoleLog.h"
#include "services/ConnectivityService.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {
// --bridge: as if the user had pressed start; the address and PIN go to standard output each time
// the bridge starts listening, so it can be used and checked from a terminal.
void startBridgeFromCommandLine()
{
    ConnectivityService &bridge = ConnectivityService::instance();
    // wasRunning lives in this one connection and is mutable, so only a change from stopped to
    // running prints. Further changed signals while it keeps running print nothing.
    QObject::connect(&bridge, &ConnectivityService::changed, &bridge, [wasRunning = false]() mutable {
        const ConnectivityService &b = ConnectivityService::instance();
        if (b.isRunning() && !wasRunning) {
            const QString address = b.serverIp().value_or(QStringLiteral("127.0.0.1"));
            std::printf("Bridge: http://%s:%u PIN %s\n", qPrintable(address), unsigned(b.port()),
                        qPrintable(b.pin()));
            std::fflush(stdout);
        }
        wasRunning = b.isRunning();
    });
    QObject::connect(&bridge, &ConnectivityService::startFailed, &bridge,
                     [](quint16 port, const QString &reason) {
                         std::fprintf(stderr, "Bridge: cannot listen on port %u: %s\n", unsigned(port),
                                      qPrintable(reason));
                     });
    bridge.startServer();
}

QCoro::Task<> start(bool startBridge)
{
    try {
        co_await StartupSequence::initServices();
        StartupSequence::showApp();
        if (startBridge)
            startBridgeFromCommandLine();
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Start-up failed: ") + QString::fromUtf8(e.what()));
        QCoreApplication::exit(1);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelmemo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIREL_VERSION_NAME));

    AppOptions options = AppOptions::parse(QCoreApplication::arguments());
    if (!options.error.isEmpty() || !options.apply()) {
        std::fprintf(stderr, "mirelmemo: %s\n", qPrintable(options.error));
        return 2;
    }
    StartupSequence::installLocale();
    const bool startBridge = options.startBridge;
    // A zero timer defers start-up until app.exec() is running, so an exit(1) from the coroutine
    // has a loop to end.
    QTimer::singleShot(0, &app, [startBridge]() { start(startBridge); });
    return app.exec();
}
