// The start-up sequence, version information, theme setting and the app root.
#include "app/MirelMemoApp.h"
#include "app/StartupSequence.h"
#include "core/BuildSettings.h"
#include "core/ConsoleLog.h"
#include "core/GlobalConfig.h"
#include "platform/Preferences.h"
#include "services/CloudSyncService.h"
#include "services/ConnectivityService.h"
#include "services/ThemeProvider.h"
#include "services/cloud/SupabaseClient.h"
#include "services/db/DatabaseService.h"
#include "support/Await.h"
#include "support/TestProfile.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProfile> m_profile;

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>(false);
        SupabaseClient::resetForTesting();
    }
    void cleanup()
    {
        CloudSyncService::instance().resetForTesting();
        SupabaseClient::resetForTesting();
        m_profile.reset();
    }

    void cloudClientOutcomeIsLoggedAndStartupGoesOn_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("client");
        QTest::newRow("empty settings") << ""
                                        << ""
                                        << "--- [MAIN] Supabase Initialization Failed: the cloud project "
                                           "address (SUPABASE_URL) is not set ---"
                                        << false;
        QTest::newRow("no key")
            << "https://abc.supabase.co"
            << ""
            << "--- [MAIN] Supabase Initialization Failed: the cloud project key (SUPABASE_KEY) is "
               "not set ---"
            << false;
        QTest::newRow("malformed address") << "not an address"
                                           << "sb_publishable_secret"
                                           << "--- [MAIN] Supabase Initialization Failed: the cloud project "
                                              "address is not a valid http(s) address: "
                                              "not an address ---"
                                           << false;
        QTest::newRow("ftp address")
            << "ftp://abc.supabase.co"
            << "sb_publishable_secret"
            << "--- [MAIN] Supabase Initialization Failed: the cloud project address is not a "
               "valid http(s) address: ftp://abc.supabase.co ---"
            << false;
        // A pasted address may carry a password or a key; neither reaches the console.
        QTest::newRow("address with a password and a key in its query")
            << "https://admin:secretpass@abc.supabase.co/?apikey=secretkey#secretfragment"
            << "sb_publishable_secret"
            << "--- [MAIN] Supabase Initialization Failed: the cloud project address is not a "
               "valid http(s) address: https://abc.supabase.co/ ---"
            << false;
        QTest::newRow("valid") << "https://abc.supabase.co/"
                               << "sb_publishable_secret"
                               << "--- [MAIN] Supabase Initialized Successfully ---" << true;
    }
    void cloudClientOutcomeIsLoggedAndStartupGoesOn()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(QString, line);
        QFETCH(bool, client);
        BuildSettings::setForTesting(BuildSettings::SupabaseUrl, url);
        BuildSettings::setForTesting(BuildSettings::SupabaseKey, key);
        ConsoleLog::Capture log;
        await(StartupSequence::initServices());
        // The bridge's service is created once per process (its line comes with the first start-up
        // only), after the cloud step, and does not start the server.
        QStringList lines = log.lines();
        const QString bridgeLine = QStringLiteral("--- [CONNECTIVITY] Service initialized ---");
        QVERIFY(lines.indexOf(bridgeLine) != 0);
        lines.removeAll(bridgeLine);
        // The mirror starts right after the store: off without a client, else its listener starts
        // while the catch-up reads the store in the background.
        const QStringList mirror =
            client ? QStringList{QStringLiteral("--- [CLOUD SYNC] Initializing Sync Service... ---"),
                                 QStringLiteral("--- [CLOUD SYNC] Starting Cloud Command Listener... ---")}
                   : QStringList{
                         QStringLiteral("--- [CLOUD SYNC] Initializing Sync Service... ---"),
                         QStringLiteral("--- [CLOUD SYNC] Supabase not initialized. Sync disabled. ---")};
        QCOMPARE(lines.mid(0, 3), QStringList{line} + mirror);
        QVERIFY(ConnectivityService::exists());
        QVERIFY(!ConnectivityService::instance().isRunning());
        for (const QString &l : log.lines())
            QVERIFY(!l.contains("secret"));
        QCOMPARE(SupabaseClient::instance() != nullptr, client);
        QVERIFY(GlobalConfig::isInitialized());
        QVERIFY(DatabaseService::instance().isInitialized());
        if (client)
            QCOMPARE(SupabaseClient::instance()->restUrl("memo_items").toString(),
                     QString("https://abc.supabase.co/rest/v1/memo_items"));
    }

    void versionStringJoinsNameAndBuild()
    {
        GlobalConfig::setForTesting("1.0.0", "3");
        QCOMPARE(GlobalConfig::fullVersionString(), QString("v1.0.0 (Build 3 - Release)"));
        // init() reads the installed build's own numbers in place of the stand-in ones: a dotted
        // version of three numbers and a positive build number, joined the same way.
        await(GlobalConfig::init());
        const QString version = GlobalConfig::appVersion();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch(),
                 qPrintable(version));
        QVERIFY(version != QLatin1String("1.0.0"));
        bool numeric = false;
        QVERIFY(GlobalConfig::appBuild().toInt(&numeric) > 0 && numeric);
        QCOMPARE(GlobalConfig::fullVersionString(),
                 QStringLiteral("v%1 (Build %2 - Release)").arg(version, GlobalConfig::appBuild()));
    }

    void themeStartsLightThenTakesStoredValue()
    {
        Preferences::setBool("is_dark_mode", true);
        ThemeProvider theme;
        QSignalSpy changed(&theme, &ThemeProvider::changed);
        QCOMPARE(theme.isDarkMode(), false);
        QTRY_VERIFY(theme.hasLoaded());
        QCOMPARE(theme.isDarkMode(), true);
        QCOMPARE(changed.count(), 1);
    }

    void quickDoubleToggleStoresWhatIsShown()
    {
        ThemeProvider theme;
        QTRY_VERIFY(theme.hasLoaded());
        QCOMPARE(theme.isDarkMode(), false);
        auto first = theme.toggleTheme();
        auto second = theme.toggleTheme();
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(theme.isDarkMode(), false);
        QCOMPARE(Preferences::getBool("is_dark_mode"), std::optional<bool>(false));
        await(theme.toggleTheme());
        QCOMPARE(Preferences::getBool("is_dark_mode"), std::optional<bool>(true));
    }

    void unreadablePreferencesLeaveLightTheme()
    {
        // A directory where the preference file should be: every read fails.
        QDir().mkpath(m_profile->path("preferences.ini"));
        ThemeProvider theme;
        QTRY_VERIFY(theme.hasLoaded());
        QCOMPARE(theme.isDarkMode(), false);
    }

    void appRootFollowsStoredDarkMode()
    {
        Preferences::setBool("is_dark_mode", true);
        DatabaseService::instance().init();
        MirelMemoApp app;
        QCOMPARE(app.windowTitle(), QString("Mirel Memo"));
        QVERIFY(app.navigator()->currentPage() != nullptr);
        QCOMPARE(app.showsDarkTheme(), false);
        QCOMPARE(app.palette().color(QPalette::Window), QColor(0xFA, 0xF9, 0xF6));
        QTRY_COMPARE(app.showsDarkTheme(), true);
        QTRY_COMPARE(app.palette().color(QPalette::Window), QColor(0x0D, 0x0D, 0x0D));
        await(app.themeProvider()->toggleTheme());
        QTRY_COMPARE(app.palette().color(QPalette::Window), QColor(0xFA, 0xF9, 0xF6));
    }

    void koreanLocaleAndStandardTexts()
    {
        StartupSequence::installLocale();
        QCOMPARE(QLocale().language(), QLocale::Korean);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("취소"));
    }

    void navigatorPushCompletesWithPopResult()
    {
        Navigator nav;
        nav.setHome(new QWidget);
        auto task = nav.push(new QWidget);
        QCOMPARE(nav.count(), 2);
        QTimer::singleShot(0, &nav, [&nav]() { nav.pop(QVariant(42)); });
        QCOMPARE(await(std::move(task)).toInt(), 42);
        QCOMPARE(nav.count(), 1);
        QVERIFY(!nav.pop());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
