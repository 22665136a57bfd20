#include "app/FirstFrameProbe.h"
#include "app/MirelMemoApp.h"
#include "app/StartupSequence.h"
#include "core/AppOptions.h"
#include "core/ConsoleLog.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {
QCoro::Task<> start()
{
    try {
        co_await StartupSequence::initServices();
        if (FirstFrameProbe *probe = FirstFrameProbe::current())
            probe->mark("services");
        StartupSequence::showApp();
        if (FirstFrameProbe *probe = FirstFrameProbe::current())
            probe->mark("window-shown");
    } catch (const std::exception &e) {
        ConsoleLog::debug(QStringLiteral("Start-up failed: ") + QString::fromUtf8(e.what()));
        QCoreApplication::exit(1);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    const qint64 mainNs = FirstFrameProbe::monotonicNs();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelmemo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIREL_VERSION_NAME));

    AppOptions options = AppOptions::parse(QCoreApplication::arguments());
    if (!options.error.isEmpty() || !options.apply()) {
        std::fprintf(stderr, "mirelmemo: %s\n", qPrintable(options.error));
        return 2;
    }
    if (options.exitAfterFirstFrame)
        FirstFrameProbe::install(mainNs);
    StartupSequence::installLocale();
    QTimer::singleShot(0, &app, []() { start(); });
    return app.exec();
}
