#include "app/MirelMemoApp.h"
#include "app/ShareRouter.h"
#include "app/StartupSequence.h"
#include "core/AppOptions.h"
#include "core/AppPaths.h"
#include "core/ConsoleLog.h"
#include "platform/SingleInstance.h"
#include "services/SharingService.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {
QCoro::Task<> start()
{
    try {
        co_await StartupSequence::initServices();
        StartupSequence::showApp();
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
    // One app per data directory: a second start hands its wish to the running app and ends.
    SingleInstance instance(AppPaths::dataDir());
    if (!instance.acquire()) {
        if (instance.handOver(options.share))
            return 0;
        std::fprintf(stderr, "mirelmemo: another instance holds %s but does not answer\n",
                     qPrintable(AppPaths::dataDir()));
        return 1;
    }
    SharingService::instance().setLaunchShare(options.share);
    ShareRouter::connectInstance(&instance);
    StartupSequence::installLocale();
    QTimer::singleShot(0, &app, []() { start(); });
    return app.exec();
}
