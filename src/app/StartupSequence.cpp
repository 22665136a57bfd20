#include "app/StartupSequence.h"

#include "app/MirelMemoApp.h"
#include "app/ShareRouter.h"
#include "core/BuildSettings.h"
#include "core/ConsoleLog.h"
#include "core/GlobalConfig.h"
#include "services/CloudSyncService.h"
#include "services/ConnectivityService.h"
#include "services/IntelligenceService.h"
#include "services/SharingService.h"
#include "services/cloud/SupabaseClient.h"
#include "services/db/DatabaseService.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
const QString kMain = QStringLiteral("MAIN");
}

QCoro::Task<> StartupSequence::initServices()
{
    // 1. Platform bindings: the application object exists; nothing else needs registering on desktop.
    // 2. Version information (unguarded).
    co_await GlobalConfig::init();

    // 3. The cloud backend client; without it the mirror stays off.
    try {
        SupabaseClient::initialize(BuildSettings::value(BuildSettings::SupabaseUrl),
                                   BuildSettings::value(BuildSettings::SupabaseKey));
        ConsoleLog::line(kMain, QStringLiteral("Supabase Initialized Successfully"));
    } catch (const std::exception &e) {
        ConsoleLog::line(kMain,
                         QStringLiteral("Supabase Initialization Failed: ") + QString::fromUtf8(e.what()));
    }

    // 4. The store (no I/O: the file opens at the first query). Unguarded.
    DatabaseService::instance().init();

    // 5. Intelligence.
    co_await IntelligenceService::instance().initializeAI();

    // 6. The cloud mirror; off without a backend client.
    try {
        CloudSyncService::instance().init();
    } catch (const std::exception &e) {
        ConsoleLog::line(kMain,
                         QStringLiteral("CloudSyncService Init Failed: ") + QString::fromUtf8(e.what()));
    }

    // 7. Shares from other apps (unguarded); the launch share waits for the window's navigator.
    SharingService::instance().init();

    // 8. The PC bridge's service: it watches the network; the server starts only on request.
    try {
        ConnectivityService::instance();
    } catch (const std::exception &e) {
        ConsoleLog::line(kMain, QStringLiteral("ConnectivityService Instantiation Failed: ") +
                                    QString::fromUtf8(e.what()));
    }
}

MirelMemoApp *StartupSequence::showApp()
{
    auto *app = new MirelMemoApp;
    app->show();
    ShareRouter::installNavigator();
    return app;
}

void StartupSequence::installLocale()
{
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
